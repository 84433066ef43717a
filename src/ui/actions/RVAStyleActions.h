// Commands of the style templates that need no dialog of their own: clear all formatting, clear
// the text formatting, and the style inspector, a tool window describing the styles at the caret
// that follows the caret as it moves.
#pragma once

#include <functional>
#include <memory>

#include "ui/actions/RVActions.h"

class TCustomImageList;
class TFontInfo;
class TParaInfo;
class TfrmRVInfo;

class TrvActionClearFormat : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionClearFormat, TrvAction)
 public:
  explicit TrvActionClearFormat(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionClearTextFormat : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionClearTextFormat, TrvAction)
 public:
  explicit TrvActionClearTextFormat(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionCustomInfoWindow;
using TRVShowFormEvent = std::function<void(TrvActionCustomInfoWindow* Sender, TfrmRVInfo* Form)>;

// An action that shows or hides an information window (made on first use, owned by the action,
// only hidden afterwards); checked while the window is on the screen. Its first run binds it to
// the control it ran for.
class TrvActionCustomInfoWindow : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionCustomInfoWindow, TrvAction)
 public:
  explicit TrvActionCustomInfoWindow(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  void Localize() override;
  TfrmRVInfo* GetInfoForm() const { return FInfoFrm; }
  TRVShowFormEvent OnShowing;

 protected:
  virtual UnicodeString GetFormCaption() = 0;
  // Fills the window; nothing without one, or while it is hidden when OnlyIfVisible.
  virtual void UpdateInfo(bool OnlyIfVisible) = 0;
  TfrmRVInfo* FInfoFrm = nullptr;
};

class TrvActionStyleInspector : public TrvActionCustomInfoWindow {
  TAVRELO_PERSISTENT(TrvActionStyleInspector, TrvActionCustomInfoWindow)
 public:
  explicit TrvActionStyleInspector(TComponent* AOwner);
  ~TrvActionStyleInspector() override;
  void SetControl(TCustomRVControl* Value) override;
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The editor whose caret the window follows.
  TCustomViroZereEdit* GetViroZereEdit() const { return FViroZereEdit; }
  int FontImageIndex = -1;
  int ParaImageIndex = -1;
  // How many times the window's text was made (the window is filled only when it shows, and again
  // only when the caret's paragraph or text style says something else or the templates change).
  int FillCount() const { return FFillCount; }

 protected:
  UnicodeString GetFormCaption() override;
  void UpdateInfo(bool OnlyIfVisible) override;

 private:
  void ActiveEditorChanged();
  void AttachViroZereEdit(TCustomViroZereEdit* Edit);
  void CurStyleChanged();
  // Whether the window describes the caret's styles as they are (a caret move into the same
  // styles, or the second of the two events of one move, has nothing new to say).
  bool ShowsCaretStyles() const;
  TCustomViroZereEdit* FViroZereEdit = nullptr;
  // Copies of the styles the window describes; null until it is filled.
  std::unique_ptr<TParaInfo> FShownPara;
  std::unique_ptr<TFontInfo> FShownFont;
  TCustomImageList* FImages = nullptr;
  int FFillCount = 0;
};
