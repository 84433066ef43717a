// The dialog base, its texts and the spin edit and radio group of the page-layout dialogs.
#include "pagelayout/SRVDialogBase.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Input.h"
#include "platform/ui/UserDraw.h"

// ---- spin edit ----------------------------------------------------------------------------------

TRVSpinEdit::TRVSpinEdit(TComponent* AOwner) : TEdit(AOwner) { SetValue(0); }

// While the text is still the one SetValue wrote, the stored number is returned: 1.23456 shown as
// 1.23 still reads as 1.23456.
double TRVSpinEdit::GetValue() const {
  if (GetText() == FValueText) return FValue;
  std::string s;
  // A comma counts as the decimal point, and a character outside ASCII becomes one that ends the
  // number. Text after the number is ignored, so "12,5 cm" gives 12.5.
  for (char16_t c : GetText()) s += c == u',' ? '.' : static_cast<char>(c < 0x80 ? c : '?');
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() ? 0 : v;
}

void TRVSpinEdit::SetValue(double Value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::max(Digits, 0), Value);
  std::string s = buf;
  // Zeros are cut only after a decimal point: 1.50 becomes 1.5 and 2.00 becomes 2, but 100 without
  // digits stays 100.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value such as -0.001 with two digits is trimmed to "-0"; FValue still keeps
  // it.
  if (s == "-0") s = "0";
  FValueText = UnicodeString(s.begin(), s.end());
  FValue = Value;
  SetText(FValueText);
}

// Clearing the state puts 0 into an empty box and leaves a number already there alone.
void TRVSpinEdit::SetIndeterminate(bool Value) {
  if (Value)
    SetText(u"");
  else if (GetIndeterminate())
    SetValue(0);
}

void TRVSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_UP || Key == VK_DOWN) {
    // An empty box starts at MinValue, without a step. The limits bind stepping only; SetValue and
    // GetValue don't apply them.
    const double v = GetIndeterminate() ? MinValue : GetValue() + (Key == VK_UP ? Increment : -Increment);
    SetValue(std::min(std::max(v, MinValue), MaxValue));
    Key = 0;
    return;
  }
  TEdit::KeyDown(Key, Shift);
}

// ---- radio group --------------------------------------------------------------------------------

TRVOfficeRadioGroup::TRVOfficeRadioGroup(TComponent* AOwner) : TGroupBox(AOwner) {}

void TRVOfficeRadioGroup::SetItemIndex(int Value) {
  // An index out of range clears the selection. OnClick also runs when code changes the index, but
  // not when it stays the same.
  if (Value < -1 || Value >= FItems.Count()) Value = -1;
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  Invalidate();
  if (OnClick) OnClick(this);
}

void TRVOfficeRadioGroup::PaintWindow(HDC DC) {
  TGroupBox::PaintWindow(DC);
  for (int i = 0; i < FItems.Count(); ++i) {
    const int top = ItemTop + i * ItemHeight;
    RECT r(10, top + 4, 23, top + 17);
    DrawFrameControl(DC, &r, DFC_BUTTON, DFCS_BUTTONRADIO | (i == FItemIndex ? DFCS_CHECKED : 0));
    // The saved state keeps the font and background mode set for a caption from leaking into later
    // drawing.
    const int saved = SaveDC(DC);
    SelectObject(DC, Font().GetHandle());
    SetBkMode(DC, TRANSPARENT);
    RECT t(28, top, GetWidth() - 4, top + ItemHeight);
    DrawTextW(DC, FItems.Items(i).Caption.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    RestoreDC(DC, saved);
  }
}

void TRVOfficeRadioGroup::MouseUp(TMouseButton Button, TShiftState, int, int Y) {
  // Division rounds towards zero, so without the Y test a click just above the first row would
  // select item 0. X isn't looked at: the whole row responds.
  if (Button != mbLeft || !GetEnabled() || Y < ItemTop) return;
  const int i = (Y - ItemTop) / ItemHeight;
  if (i < FItems.Count()) SetItemIndex(i);
}

// ---- dialog base --------------------------------------------------------------------------------

TfrmRVBase::TfrmRVBase(TComponent* AOwner, TRVAControlPanel* AControlPanel)
    : TForm(AOwner), FControlPanel(AControlPanel ? AControlPanel : MainRVAControlPanel()) {
  SetFormBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
}

void TfrmRVBase::FormCreate() {
  // The texts are set before the size is asked for, so an override of GetMyClientSize can measure
  // them.
  Localize();
  int w = 0, h = 0;
  if (GetMyClientSize(w, h)) {
    SetClientWidth(w);
    SetClientHeight(h);
  }
}

// Digits takes effect at the next SetValue, so this belongs before the value is set.
void TfrmRVBase::UpdateLengthSpinEdit(TRVSpinEdit* Edit) {
  switch (FControlPanel->UnitsDisplay) {
    case rvuInches:
    case rvuCentimeters:
      Edit->Increment = 0.1;
      Edit->Digits = 2;
      break;
    case rvuPixels:
      Edit->Increment = 1;
      Edit->Digits = 0;
      break;
    default:
      Edit->Increment = 1;
      Edit->Digits = 1;
      break;
  }
}

void TfrmRVBase::ScaleImageList(TCustomImageList*, double) {}
