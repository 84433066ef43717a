// The bars of a program's main window, each the toolkit's own: the menu bar (TMainMenu), the
// strip of tool bars (TCoolBar of bands, each holding one TToolBar), the status bar with panels
// (TStatusBar) and a progress bar (TProgressBar). They are made first and placed in a form's main
// window with SetWindow; a form whose window is not a main window shows none of them.
//
// Menu entries and tool buttons are bound to actions (ActnList.h): they show the action's text,
// icon, shortcut, enabled and checked state and run it when chosen; entries of their own carry a
// fixed caption and an OnClick.
//
// The strip keeps the layout a person makes by dragging the bars: per band the tool bar in it,
// its width and its style bits (RBBS_BREAK: the band starts a new row). The bars stay in the
// strip at the top of the window; a mouse button released over a bar raises OnMouseUp, after
// which the bands tell the new order.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"

class TCustomAction;
class TWidgetEditBase;
class TPopupMenu;
class TMainMenu;
class TToolBar;

// ---- the main menu -----------------------------------------------------------------------------

struct TMenuEntryData;

class TMenuEntry {
 public:
  ~TMenuEntry();
  TMenuEntry(const TMenuEntry&) = delete;
  TMenuEntry& operator=(const TMenuEntry&) = delete;

  UnicodeString Name;
  int Tag = 0;
  // The caption with "&" before the accelerator letter; an entry bound to an action shows the
  // action's caption.
  UnicodeString GetCaption() const;
  void SetCaption(const UnicodeString& v);
  TCustomAction* GetAction() const { return FAction; }
  bool IsSeparator() const { return FSeparator; }
  // A submenu: an entry made by Add (entries may be added to it).
  bool IsSubmenu() const;
  bool GetEnabled() const;
  void SetEnabled(bool v);
  bool GetVisible() const;
  void SetVisible(bool v);
  // The icon of an entry of its own (an entry bound to an action shows the action's).
  void SetIcon(const struct TCommandIcon& Icon);
  bool HasIcon() const;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)".
  TMenuEntry& Items(int Index) const;
  TMenuEntry* GetParent() const { return FParent; }

  // A submenu, or (given OnClick) an entry of its own with a fixed caption.
  TMenuEntry& Add(const UnicodeString& Caption, std::function<void(TObject*)> OnClick = nullptr);
  TMenuEntry& AddAction(TCustomAction* Action);
  TMenuEntry& AddSeparator();
  // The entry of this name below this one (depth first); null when none.
  TMenuEntry* Find(const UnicodeString& EntryName);

  // Runs the entry as a person choosing it does (the action triggered, or OnClick).
  void Click();
  // Where the entry is on the screen: a menu of the bar always, an entry while its menu is open;
  // empty otherwise. Whether the entry's menu is open now.
  TRect ScreenRect() const;
  bool IsMenuOpen() const;
  std::function<void(TObject* Sender)> OnClick;

 private:
  friend class TMainMenu;
  friend struct TMenuEntryData;
  TMenuEntry(TMainMenu* Menu, TMenuEntry* Parent);
  TMainMenu* FMenu;
  TMenuEntry* FParent;
  TCustomAction* FAction = nullptr;
  bool FSeparator = false;
  std::vector<std::unique_ptr<TMenuEntry>> FItems;
  std::unique_ptr<TMenuEntryData> FData;
};

struct TMainMenuData;

class TMainMenu : public TComponent {
  TAVRELO_PERSISTENT(TMainMenu, TComponent)
 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  // The top level: its entries are the menus of the bar.
  TMenuEntry& Items() { return *FRoot; }
  // Shows the menu as the menu bar of Form's main window.
  void SetWindow(TWinControl* Form);

 private:
  friend class TMenuEntry;
  friend struct TMenuEntryData;
  std::unique_ptr<TMainMenuData> FData;
  std::unique_ptr<TMenuEntry> FRoot;
};

// ---- tool bars ---------------------------------------------------------------------------------

struct TToolButtonData;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown };

class TToolButton {
 public:
  ~TToolButton();
  TToolButton(const TToolButton&) = delete;
  TToolButton& operator=(const TToolButton&) = delete;

  UnicodeString Name;
  TToolBar* GetToolBar() const { return FToolBar; }
  TCustomAction* GetAction() const { return FAction; }
  TToolButtonStyle GetStyle() const { return FStyle; }
  // A button of its own (no action): its caption and hint.
  UnicodeString GetCaption() const;
  void SetCaption(const UnicodeString& v);
  void SetHint(const UnicodeString& v);
  UnicodeString GetHint() const;
  // The icon of a button of its own: with one the button shows it alone, its caption as the
  // tooltip.
  void SetIcon(const struct TCommandIcon& Icon);
  bool HasIcon() const;
  // Shown pressed (while a picker it opened is up, say).
  bool GetDown() const;
  void SetDown(bool v);
  // The button's rectangle on the screen; empty while it is not shown.
  TRect ScreenRect() const;
  // A person's click on the button (the action triggered), and on its drop-down arrow.
  void Click();
  void DropDownClick();
  // A drop-down button: raised when its arrow is clicked, before DropDownMenu shows.
  std::function<void(TToolButton* Sender)> OnDropDown;
  // The menu shown below the button when its arrow is clicked (not owned; null: none).
  TPopupMenu* DropDownMenu = nullptr;
  // A button without an action: raised by a click.
  std::function<void(TObject* Sender)> OnClick;

 private:
  friend class TToolBar;
  friend struct TToolButtonData;
  TToolButton(TToolBar* Bar, TCustomAction* Action, TToolButtonStyle Style);
  TToolBar* FToolBar;
  TCustomAction* FAction;
  TToolButtonStyle FStyle;
  std::unique_ptr<TToolButtonData> FData;
};

enum TToolItemKind { tikButton, tikSeparator, tikControl };

struct TToolBarData;
class TCoolBar;

class TToolBar : public TComponent {
  TAVRELO_PERSISTENT(TToolBar, TComponent)
 public:
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;

  UnicodeString GetCaption() const;
  void SetCaption(const UnicodeString& v);

  // A button bound to Action: a check button when Action is checkable (or Style says so), a
  // drop-down button (with its arrow) for tbsDropDown.
  TToolButton& AddButton(TCustomAction* Action, TToolButtonStyle Style = tbsButton);
  // A button of its own with a caption.
  TToolButton& AddTextButton(const UnicodeString& Caption);
  void AddSeparator();
  // Places a box in the bar, Width pixels wide (0: the box's own width).
  void AddControl(TWidgetEditBase* Control, int Width = 0);

  int ItemCount() const { return static_cast<int>(FKinds.size()); }
  TToolItemKind ItemKind(int Index) const { return FKinds.at(static_cast<std::size_t>(Index)); }
  // The button of item Index; null for a separator or a box.
  TToolButton* ItemButton(int Index) const;
  TWidgetEditBase* ItemControl(int Index) const;
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  TToolButton& Buttons(int Index) const;
  // The button showing Action; null when none does.
  TToolButton* FindButton(TCustomAction* Action) const;
  // Pixels of the bar's icons (16 by default).
  void SetIconSize(int Pixels);

  bool GetVisible() const;
  TCoolBar* GetCoolBar() const { return FCoolBar; }
  // The bar's rectangle on the screen (its move handle at the left end); empty while hidden.
  TRect ScreenRect() const;

 private:
  friend class TCoolBar;
  friend struct TToolBarData;
  std::unique_ptr<TToolBarData> FData;
  std::vector<TToolItemKind> FKinds;
  std::vector<TToolButton*> FItemButtons;       // per item, null for the others
  std::vector<TWidgetEditBase*> FItemControls;  // per item, null for the others
  std::vector<std::unique_ptr<TToolButton>> FButtons;
  TCoolBar* FCoolBar = nullptr;
};

// A band's style bits: a new row before the band; the band hidden. Other bits are kept as given.
constexpr int RBBS_BREAK = 0x01, RBBS_FIXEDSIZE = 0x02, RBBS_CHILDEDGE = 0x04, RBBS_HIDDEN = 0x08, RBBS_FIXEDBMP = 0x20,
              RBBS_GRIPPERALWAYS = 0x80;

struct TCoolBarData;

class TCoolBar : public TComponent {
  TAVRELO_PERSISTENT(TCoolBar, TComponent)
 public:
  explicit TCoolBar(TComponent* AOwner);
  ~TCoolBar() override;

  // Adds a band at the end holding Bar (style: a new row, width 1000).
  void AddBand(TToolBar* Bar);
  int BandCount() const { return static_cast<int>(FBands.size()); }
  // The layout as it stands on the screen now (a person may have moved the bars).
  TToolBar* BandToolBar(int Band) const;
  int BandWidth(int Band) const;
  int BandStyle(int Band) const;
  // Puts Bar into band Band; the bar that was there goes to Bar's old band, so no bar is lost.
  void SetBandToolBar(int Band, TToolBar* Bar);
  void SetBandWidth(int Band, int Width);
  void SetBandStyle(int Band, int Style);
  // The tool bar of this name among the bands; null when none.
  TToolBar* FindToolBar(const UnicodeString& BarName) const;
  // The entries of the menu the window opens on a right click on a bar, as a person reads them:
  // one per bar, each showing or hiding its bar, captioned with the bar's caption ("&" marks the
  // entry's key). Empty before SetWindow.
  std::vector<UnicodeString> BarsMenuCaptions() const;

  // Shows the bands at the top of Form's main window.
  void SetWindow(TWinControl* Form);
  // Raised when a mouse button is released over a bar or its handle (after a move, say).
  std::function<void(TObject* Sender, TMouseButton Button)> OnMouseUp;

  // Moves band From's bar into row position To as a drag does (tests of the layout).
  void MoveBand(int From, int To, bool NewRow);
  // How many times the bars were placed in the window again (tests: a change that leaves them
  // where they stand places nothing).
  int Placements() const;

 private:
  friend struct TCoolBarData;
  // Takes the order and rows from the window (after a person moved a bar).
  void ReadBack() const;
  // Places the bars in the window in band order, rows broken where the styles say.
  void Apply();
  struct TBand {
    TToolBar* Bar;
    int Width = 1000;
    int Style = RBBS_BREAK | RBBS_FIXEDBMP | RBBS_GRIPPERALWAYS;
  };
  mutable std::vector<TBand> FBands;
  std::unique_ptr<TCoolBarData> FData;
};

// ---- status bar and progress -------------------------------------------------------------------

struct TStatusBarData;

class TStatusBar : public TComponent {
  TAVRELO_PERSISTENT(TStatusBar, TComponent)
 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  void SetWindow(TWinControl* Form);

  // A panel Width pixels wide; taRightJustify right-aligns its text.
  void AddPanel(int Width, TAlignment Alignment = taLeftJustify);
  int PanelCount() const;
  int PanelWidth(int Index) const;
  UnicodeString PanelText(int Index) const;
  void SetPanelText(int Index, const UnicodeString& v);
  // The simple panel: one text over the whole bar instead of the panels.
  bool GetSimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool v);
  UnicodeString GetSimpleText() const;
  void SetSimpleText(const UnicodeString& v);
  void Repaint();
  // What the bar shows now (tests): the simple text in simple mode, else the panels' texts.
  bool SimpleTextShown() const;
  // The paints of panel Index, and the bar's own paints and layouts, so far (tests).
  int PanelPaintCount(int Index) const;
  // The name assistive technology reads for panel Index.
  UnicodeString PanelAccessibleName(int Index) const;
  int BarPaintCount() const;
  int BarLayoutCount() const;
  // The long hint of the command or control under the pointer (empty when it leaves), as the
  // window's bars and menus announce it; the bar shows nothing by itself.
  std::function<void(const UnicodeString& LongHint)> OnHint;

 private:
  friend class TProgressBar;
  std::unique_ptr<TStatusBarData> FData;
  bool FSimplePanel = false;
};

struct TProgressBarData;

class TProgressBar : public TComponent {
  TAVRELO_PERSISTENT(TProgressBar, TComponent)
 public:
  explicit TProgressBar(TComponent* AOwner);
  ~TProgressBar() override;
  // Placed at the left end of the status bar's line, hidden until shown.
  void SetStatusBar(TStatusBar* Bar);
  int GetPosition() const;
  void SetPosition(int v);
  bool GetVisible() const;
  void SetVisible(bool v);
  void Repaint();

 private:
  std::unique_ptr<TProgressBarData> FData;
};
