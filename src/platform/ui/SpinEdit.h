// The numeric input of the dialogs: a one-line edit box with spin arrows (the toolkit's spin box)
// whose text is the value. It shows a floating-point number with Digits decimals, or an integer,
// keeps it within MinValue..MaxValue when the focus leaves, steps it by Increment with the arrows,
// the arrow keys, Page Up/Down (ten steps) and the wheel, and may show no value at all
// (Indeterminate: an empty text, for a setting the selected parts of a document disagree on).
// Its decimal separator is the process locale's unless set (a dialog sets its interface
// language's); typed, "." and "," are both taken for it.
#pragma once

#include "platform/ui/DlgForms.h"

class TRVSpinEdit : public TDlgControl {
  TAVRELO_PERSISTENT(TRVSpinEdit, TDlgControl)
 public:
  // Form null: a spin edit in a window of its own (tests).
  explicit TRVSpinEdit(TDlgForm* Form);

  // The separator of the decimals shown (0: the process locale's). Setting it rewrites the text
  // shown in the new separator.
  char16_t GetDecimalSeparator() const;
  void SetDecimalSeparator(char16_t v);

  // Value read: the text as a number in the control's format (as typed: neither bounded nor
  // rounded); an empty text or one that is no number reads as the clamped zero. Value write: the
  // text becomes GetValueString(v). A value written keeps its full precision while the text shown
  // for it stays (so that a length shown rounded goes back unchanged when nobody edits it).
  long double GetValue() const;
  void SetValue(long double v);
  // The value rounded to the nearest integer, halves to even.
  std::int64_t AsInteger() const;
  // True when the text, without blanks around it, is empty. Setting true empties the text;
  // setting false writes the clamped zero only into an empty text.
  bool GetIndeterminate() const;
  void SetIndeterminate(bool v);

  long double GetMinValue() const { return FMinValue; }
  void SetMinValue(long double v);
  long double GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(long double v);
  long double GetIncrement() const { return FIncrement; }
  void SetIncrement(long double v) { FIncrement = v; }
  bool GetIntegerValue() const { return FIntegerValue; }
  void SetIntegerValue(bool v);
  int GetDigits() const { return FDigits; }
  void SetDigits(int v);
  // Typing allowed (the arrows and keys step in any case).
  bool GetEditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool v);
  bool GetReadOnly() const;
  void SetReadOnly(bool v);
  bool GetAutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool v) { FAutoSelect = v; }

  UnicodeString GetText() const;
  void SetText(const UnicodeString& v);
  UnicodeString GetCaption() const override { return GetText(); }
  void SetCaption(const UnicodeString& v) override { SetText(v); }

  // Text read as a number, Separator (0: none of its own), "." and "," all taken for the decimal
  // separator; false when it is no number.
  static bool ReadNumber(const UnicodeString& Text, char16_t Separator, long double& Value);
  // The number bounded (a reversed range bounds nothing) and, in integer mode, rounded.
  long double ClampValue(long double x) const;
  // GetValueStringNoCheck of the clamped number.
  UnicodeString GetValueString(long double v) const;
  // Integer mode or no digits: the general format; otherwise Digits decimals without trailing
  // zeros (1.50 shows 1.5, 2.00 shows 2).
  UnicodeString GetValueStringNoCheck(long double v) const;
  // The number of decimals of Increment (0..6; 7 for more).
  int GetIncrementDecimals() const;
  // Steps by Delta (snapped to the increment's decimals first when those are fewer than shown).
  void StepBy(long double Delta);
  // The key filter: true when the character may be typed; "." and "," become the control's decimal
  // separator (Ch is replaced).
  bool IsValidChar(char16_t& Ch) const;
  // What leaving the control does: an empty text stays empty, a value out of range or not whole
  // in integer mode is written back corrected, an in-range value keeps its text as typed.
  void CommitOnExit();

  // Input as from a person: a key (VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT), a typed character, a wheel
  // notch (+1 up, -1 down), an arrow click (+1 up, -1 down).
  void PressKey(WORD Key);
  void TypeChar(char16_t Ch);
  void Wheel(int Notches);
  void ArrowClick(int Delta);

  std::function<void(TObject*)> OnChange;
  std::function<void(TObject*)> OnExit;

 private:
  long double FMinValue = 0, FMaxValue = 1000, FIncrement = 1;
  bool FEditorEnabled = true;
  bool FIntegerValue = true;
  bool FAutoSelect = true;
  int FDigits = 2;
  char16_t FDecimalSeparator = 0;
  UnicodeString FExactText;
  long double FExactValue = 0;
};
