// The font combo boxes of the dialogs: the installed font names, each drawn in its own face (the
// previews drawn only for the rows the open list shows), the sizes a font offers, and the
// character sets a font covers, shown as the writing systems they stand for.
#pragma once

#include <vector>

#include "platform/ui/DlgForms.h"

class TRVFontComboBox : public TDlgComboBox {
  TAVRELO_PERSISTENT(TRVFontComboBox, TDlgComboBox)
 public:
  explicit TRVFontComboBox(TDlgForm* Form);
  // The installed font families, less empty ones and vertical faces ("@"), in the system's order,
  // each once by its family name (without the foundry a family of several foundries comes with).
  void Build();
  // Each name drawn in its own face in the open list (a symbol font's name in the dialog's font,
  // followed by SymbolPreviewString in the symbol face).
  bool GetPreview() const { return FPreview; }
  void SetPreview(bool v);
  int DropDownWidth = 300;
  int ItemHeight = 22;
  UnicodeString SymbolPreviewString = u"Abc";
  // The names the list drew previews of (since the last Build), for tests and benchmarks.
  int PreviewsDrawn() const { return FPreviewsDrawn; }
  void CountPreview() { ++FPreviewsDrawn; }
  // Opens (or closes) the list as the user does.
  void ShowList(bool v);

 private:
  bool FPreview = true;
  int FPreviewsDrawn = 0;
};

class TRVFontSizeComboBox : public TDlgComboBox {
  TAVRELO_PERSISTENT(TRVFontSizeComboBox, TDlgComboBox)
 public:
  explicit TRVFontSizeComboBox(TDlgForm* Form);
  const UnicodeString& GetFontName() const { return FFontName; }
  // Rebuilds the list: a scalable font the sixteen usual sizes, another its sizes in points.
  void SetFontName(const UnicodeString& v);
  // The separator of the halves shown (0: the process locale's). Setting it rewrites the text
  // shown in the new separator.
  char16_t GetDecimalSeparator() const;
  void SetDecimalSeparator(char16_t v);
  // A size in half points as shown: 21 gives "10.5" in Separator (0: the process locale's), 24
  // gives "12".
  static UnicodeString GetFontSizeText(int HalfPoints, char16_t Separator = 0);
  // A size as typed, "." or "," before its decimals, as half points; false when it is no number.
  static bool TextToHalfPoints(const UnicodeString& Text, int& HalfPoints);
  // The typed text as half points; false when it is no number.
  bool GetHalfPoints(int& HalfPoints) const;
  // The typed-character filter: "." and "," become the box's decimal separator.
  bool IsValidSizeChar(char16_t& Ch) const;
  void TypeChar(char16_t Ch);

 private:
  UnicodeString FFontName;
  char16_t FDecimalSeparator = 0;
};

class TRVFontCharsetComboBox : public TDlgComboBox {
  TAVRELO_PERSISTENT(TRVFontCharsetComboBox, TDlgComboBox)
 public:
  explicit TRVFontCharsetComboBox(TDlgForm* Form);
  const UnicodeString& GetFontName() const { return FFontName; }
  void SetFontName(const UnicodeString& v);
  bool GetAddDefaultCharset() const { return FAddDefaultCharset; }
  void SetAddDefaultCharset(bool v);
  // The entry of the default character set, last in the list; a new caption shows at once.
  const UnicodeString& GetDefaultCharsetCaption() const { return FDefaultCharsetCaption; }
  void SetDefaultCharsetCaption(const UnicodeString& v);
  int GetCharsets(int Index) const { return static_cast<int>(ItemValue(Index)); }
  int IndexOfCharset(int Charset) const;
  // The writing system a character set stands for, in lower case ("cyrillic"); empty for none.
  static UnicodeString CharsetScriptName(int Charset);

 private:
  void BuildCharsetList();
  UnicodeString FFontName;
  bool FAddDefaultCharset = false;
  UnicodeString FDefaultCharsetCaption = u"(Default)";
};
