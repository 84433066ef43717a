// The toolkit's own edit box and combo box, placed in a window of this program. They are what a
// person types into in forms and bars: the desktop's input methods, selection, clipboard, undo
// and accessibility come with them. As action targets (ActnList.h) they are the "plain edit
// box" whose clipboard commands the edit actions run instead of the document's.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"

class TCanvas;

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
  // The box's width (a tool bar places it at that width); 0 without a window system.
  void SetWidth(int Width);
  int GetWidth() const;
  void SetVisible(bool v);
  void SetFocus();
  bool Focused() const;
  // The box's rectangle on the screen; empty while it is not shown (a tool bar too narrow for it
  // hides it).
  TRect ScreenRect() const;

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
  friend struct TWidgetAccess;
  std::unique_ptr<TWidgetData> FData;
};

class TWidgetEdit : public TWidgetEditBase {
  TAVRELO_PERSISTENT(TWidgetEdit, TWidgetEditBase)
 public:
  explicit TWidgetEdit(TComponent* AOwner);
  bool HasEditField() const override { return true; }
};

// wcsOwnerDrawVariable: a list without an edit field whose entries its owner measures
// (OnMeasureItem) and draws (OnDrawItem), the closed box's face included.
enum TWidgetComboStyle { wcsDropDown, wcsDropDownList, wcsOwnerDrawVariable };

// How an owner-drawn entry is to be drawn: chosen, with the focus, or as the closed box's face.
enum TOwnerDrawStateItem { odSelected, odFocused, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateItem, 3>;

class TWidgetComboBox : public TWidgetEditBase {
  TAVRELO_PERSISTENT(TWidgetComboBox, TWidgetEditBase)
 public:
  explicit TWidgetComboBox(TComponent* AOwner, TWidgetComboStyle Style = wcsDropDown);
  ~TWidgetComboBox() override;
  bool HasEditField() const override;
  TWidgetComboStyle GetStyle() const { return FStyle; }

  // Entries carry an object of their owner's (not owned).
  int AddItem(const UnicodeString& Text, TObject* Object = nullptr);
  int ItemCount() const;
  UnicodeString ItemText(int Index) const;
  TObject* ItemObject(int Index) const;
  void ClearItems();
  // The chosen entry, -1 for none; setting it calls no handler.
  int GetItemIndex() const;
  void SetItemIndex(int Index);
  void SetDropDownCount(int Count);
  // Entries Items gives, added after those already there when the list is first needed: dropped
  // down, the box focused or turned with the wheel, or its entries asked for through the calls
  // above. The closed box shows its text meanwhile, so a long list costs the window's start nothing.
  void SetItemsOnDemand(std::function<std::vector<UnicodeString>()> Items);
  // What the closed box shows while no entry is chosen (a value the list does not hold, say),
  // drawn as an entry's text is.
  void SetPlaceholderText(const UnicodeString& Text);
  UnicodeString GetPlaceholderText() const;
  bool GetDroppedDown() const;
  void SetDroppedDown(bool Value);
  // Drops the list down once the events waiting now are handled.
  void PostDropDown();
  // Measures and draws the entries again (after their look changed).
  void InvalidateItems();
  // The width at which the box shows Text whole in its font, beside its drop arrow and within its
  // frame; 0 without a window system.
  int WidthToShow(const UnicodeString& Text) const;

  // The handlers run through RunDlgHandler (an error becomes a message).
  // An entry chosen by a person (a click or Enter in the list, the arrow keys on the closed box).
  std::function<void(TObject* Sender)> OnClick;
  // The list is about to drop down.
  std::function<void(TObject* Sender)> OnDropDown;
  // The height of entry Index of an owner-drawn list; Index -1 is the closed box's face. Height
  // comes in as one line of the box's font and a margin.
  std::function<void(int Index, int& Height)> OnMeasureItem;
  // Draws entry Index (-1: nothing chosen, on the face) in Rect; the canvas starts with the box's
  // font, and Rect is in the canvas's coordinates.
  std::function<void(TCanvas& Canvas, int Index, const TRect& Rect, TOwnerDrawState State)> OnDrawItem;

 private:
  TWidgetComboStyle FStyle;
};
