// The toolkit's own edit box and combo box, placed in a window of this program. They are what a
// person types into in forms and bars: the desktop's input methods, selection, clipboard, undo
// and accessibility come with them. As action targets (ActnList.h) they are the "plain edit
// box" whose clipboard commands the edit actions run instead of the document's.
#pragma once

#include <memory>

#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"

struct TWidgetData;

// What the edit actions ask of a box with an edit field (the clipboard commands of the edit
// routine): a real edit box, or the edit field of an editable combo box.
class TWidgetEditBase : public TComponent {
  TAVRELO_PERSISTENT(TWidgetEditBase, TComponent)
 public:
  explicit TWidgetEditBase(TComponent* AOwner);
  ~TWidgetEditBase() override;

  // Places the box in Parent's client area at the given bounds (Parent's window is made).
  void SetParentWindow(TWinControl* Parent);
  void SetBounds(int Left, int Top, int Width, int Height);
  void SetVisible(bool v);
  void SetFocus();
  bool Focused() const;

  UnicodeString GetText() const;
  void SetText(const UnicodeString& v);
  // Selects Length units from Start of the edit field.
  void SetSelection(int Start, int Length);
  UnicodeString GetSelText() const;

  // Whether the box has an edit field (an uneditable combo box has none).
  virtual bool HasEditField() const = 0;
  bool HasSelectedText() const;
  bool CanUndo() const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();

 protected:
  std::unique_ptr<TWidgetData> FData;
};

class TWidgetEdit : public TWidgetEditBase {
  TAVRELO_PERSISTENT(TWidgetEdit, TWidgetEditBase)
 public:
  explicit TWidgetEdit(TComponent* AOwner);
  bool HasEditField() const override { return true; }
};

enum TWidgetComboStyle { wcsDropDown, wcsDropDownList };

class TWidgetComboBox : public TWidgetEditBase {
  TAVRELO_PERSISTENT(TWidgetComboBox, TWidgetEditBase)
 public:
  explicit TWidgetComboBox(TComponent* AOwner, TWidgetComboStyle Style = wcsDropDown);
  bool HasEditField() const override;
  void AddItem(const UnicodeString& Text);
  int ItemCount() const;
};
