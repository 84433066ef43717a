// What the page-layout editor's note commands share: the text style of a note reference and the
// paragraph and text styles of a new note's text. With style templates in the editor they come
// from the templates the note command names (RefStyleTemplateName, DocStyleTemplateName); without
// them a reference is superscript and a note's text takes the helper's font in paragraph style 0.
#pragma once

#include <memory>

#include "platform/base/Types.h"

class TCustomViroZereEdit;
class TFont;

class TrvActionNoteHelper {
 public:
  TrvActionNoteHelper();
  ~TrvActionNoteHelper();
  // The font of a new note's text without style templates ("Arial" 10 pt at first).
  const TFont& GetFont() const { return *FFont; }
  // Copies Value.
  void SetFont(const TFont& Value);

  UnicodeString RefStyleTemplateName;
  UnicodeString DocStyleTemplateName;

  // The text style of a reference made from text style StyleNo, found or added in the editor's sheet.
  int GetNoteRefStyleNo(TCustomViroZereEdit* Edit, int StyleNo);
  // The text and paragraph styles of a new note's text, found or added in the editor's sheet.
  void GetNoteTextStyles(TCustomViroZereEdit* Edit, int& StyleNo, int& ParaNo);

 private:
  std::unique_ptr<TFont> FFont;
};
