// What the page-layout editor's dialogs stand on: the settings panel they read their language and
// display units from, the interface texts they show, the dialog base form and the two controls
// the dialogs are built from beside the platform's (a length spin edit and a radio group).
#pragma once

#include <functional>
#include <vector>

#include "engine/foundation/RVFuncs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVALocalize.h"

class TCustomImageList;

// The dialogs follow the actions library's control panel (ui/actions/RVAControlPanel.h: the
// language and the display units; a null panel is the default one) and show the catalogue's texts
// (GetRVAMessage, GetSRVAMessage, GetSRVAMessageWithUnits of ui/texts).

// An edit box for a number: Up and Down step it by Increment within MinValue..MaxValue. An empty
// box is indeterminate (no value to apply). A value set keeps its full precision until the text
// shown for it is changed.
class TRVSpinEdit : public TEdit {
 public:
  explicit TRVSpinEdit(TComponent* AOwner);
  // The number typed (0 when the text is no number).
  double GetValue() const;
  void SetValue(double Value);
  bool GetIndeterminate() const { return GetText().empty(); }
  void SetIndeterminate(bool Value);
  double Increment = 1, MinValue = 0, MaxValue = 100;
  int Digits = 2;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  double FValue = 0;
  UnicodeString FValueText;
};

// Radio items in a frame, one below the other; ItemIndex -1 selects none.
class TOfficeGroupItem {
 public:
  UnicodeString Caption;
  int ImageIndex = -1;
};
class TOfficeGroupItems {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TOfficeGroupItem& Items(int Index) { return FItems.at(static_cast<std::size_t>(Index)); }
  TOfficeGroupItem& Add() { return FItems.emplace_back(); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<TOfficeGroupItem> FItems;
};

class TRVOfficeRadioGroup : public TGroupBox {
 public:
  explicit TRVOfficeRadioGroup(TComponent* AOwner);
  TOfficeGroupItems& Items() { return FItems; }
  int GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  TCustomImageList* Images = nullptr;  // not owned
  std::function<void(TObject*)> OnClick;

 protected:
  void PaintWindow(HDC DC) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  static constexpr int ItemTop = 20, ItemHeight = 22;
  TOfficeGroupItems FItems;
  int FItemIndex = -1;
};

// The dialog base: a fixed dialog centred on the screen that follows a control panel. A dialog
// builds its controls in its constructor and then calls FormCreate, which localizes it.
class TfrmRVBase : public TForm {
 public:
  explicit TfrmRVBase(TComponent* AOwner, TRVAControlPanel* AControlPanel = nullptr);
  TRVAControlPanel* ControlPanel() const { return FControlPanel; }

  virtual void FormCreate();
  // Sets every text of the dialog in the panel's language.
  virtual void Localize() {}
  // The client size the dialog wants; false to keep the designed one.
  virtual bool GetMyClientSize(int& /*AWidth*/, int& /*AHeight*/) { return false; }

  static bool GetCheckBoxChecked(TCheckBox* CheckBox) { return CheckBox->GetChecked(); }
  static void SetCheckBoxChecked(TCheckBox* CheckBox, bool Value) { CheckBox->SetChecked(Value); }
  static int GetXBoxItemIndex(TComboBox* Box) { return Box->GetItemIndex(); }
  static void SetXBoxItemIndex(TComboBox* Box, int Value) { Box->SetItemIndex(Value); }
  static int GetXBoxItemCount(TComboBox* Box) { return Box->Items().Count(); }
  static TObject* GetXBoxObject(TComboBox* Box, int Index) { return Box->Items().GetObject(Index); }
  static void XBoxItemsAddObject(TComboBox* Box, const UnicodeString& Text, TObject* Object) {
    Box->Items().AddObject(Text, Object);
  }
  // Steps and digits of a length spin edit for the panel's display units.
  void UpdateLengthSpinEdit(TRVSpinEdit* Edit);
  // Rescales the images of a list for a form of at least twice 96 pixels per inch (nothing else
  // here: forms are laid out at 96).
  static void ScaleImageList(TCustomImageList* ImageList, double BaseFactor);

 private:
  TRVAControlPanel* FControlPanel;
};
