/*
 * Turns an editor's style templates into the entries of an owner-drawn list, and a picked entry
 * back into formatting of the selection. Handlers registered on the bound control and on its
 * active editor drive it: changed templates refill the list, changed current styles move the
 * selection. An entry is told apart by its object: null clears formatting, a marker address opens
 * the full list, and anything else is a template pointer that is checked against the live
 * collection before use. While FUpdating is set, selecting an entry does not count as a choice,
 * and FDestroying stops refills during destruction.
 */
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"

#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/FreeNotify.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/texts/RVALocalize.h"

namespace {

constexpr int ComboDropDownCount = 10;
constexpr int MaxShortListHeadingLevel = 3;
constexpr std::uint8_t ArabicCharset = 178;

// Gives 0 for anything but a standard heading, so callers can test the level alone.
int HeadingLevelOf(const TRVStyleTemplate* T) {
  TRVStandardStyle S;
  int Level;
  return ParseStandardStyleName(T->GetName(), S, Level) && S == rvssnHeadingN ? Level : 0;
}

// The quick-access templates; with SmartHeadings the standard headings count by their level.
void SelectQuickAccess(const TRVStyleTemplateCollection* Templates, bool SmartHeadings, int MaxLevel,
                       std::vector<bool>& Chosen) {
  // With SmartHeadings a heading's own QuickAccess flag is ignored: at MaxLevel 3 an unflagged
  // heading 2 is chosen and a flagged heading 4 is not. Marks are only added here, so a second
  // call with a higher limit widens the choice.
  for (int i = 0; i < Templates->Count(); ++i) {
    const TRVStyleTemplate* T = Templates->Items(i);
    const int Level = SmartHeadings ? HeadingLevelOf(T) : 0;
    if (Level > 0 ? Level <= MaxLevel : T->QuickAccess) Chosen[i] = true;
  }
}

// Marks the template of Id (ids repeat in runs: a run is looked up once).
void MarkUsed(const TRVStyleTemplateCollection* Templates, TRVStyleTemplateId Id, TRVStyleTemplateId& Last,
              std::vector<bool>& Chosen) {
  // Last belongs to the caller and starts at -1 for each scan. The ids 5, 5, 5, 7, 5 cost three
  // lookups, not five; ids of zero or less mark nothing.
  if (Id <= 0 || Id == Last) return;
  Last = Id;
  const int Index = Templates->FindById(Id);
  if (Index >= 0) Chosen[Index] = true;
}

bool AllChosen(const std::vector<bool>& Chosen) {
  return std::all_of(Chosen.begin(), Chosen.end(), [](bool b) { return b; });
}

// The perceived brightness of a colour, 0..255.
int Luminance(TColor Color) {
  // System colours such as clWindow must be resolved to RGB before their parts are read. The
  // weights add up to 100, so white gives 255 and pure red 7650 / 100 = 76.
  const COLORREF c = ColorToRGB(Color);
  return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
}

// Draws Text in one line, vertically centred in Rect, from its left (or right) edge.
void DrawLine(TCanvas& Canvas, const TRect& Rect, const UnicodeString& Text, bool RightToLeft) {
  const TSize Size = Canvas.TextExtent(Text);
  const int y = Rect.Top + (Rect.Height() - Size.cy) / 2;
  const int x = RightToLeft ? Rect.Right - Size.cx : Rect.Left;
  Canvas.TextRect(Rect, x, y, Text);
}

}  // namespace

// Works by widening: quick access, then text styles, then paragraph styles, each scan being
// skipped once everything is chosen. Edit and its style sheet must not be null, as neither is
// tested here.
int SelectStyleTemplatesForCombo(TCustomViroZereEdit* Edit, bool SmartHeadings, std::vector<bool>& Chosen) {
  TRVStyle* Sheet = Edit->GetStyle();
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  Chosen.assign(Templates->Count(), false);
  SelectQuickAccess(Templates, SmartHeadings, MaxShortListHeadingLevel, Chosen);
  if (!AllChosen(Chosen)) {
    TRVStyleTemplateId Last = -1;
    TFontInfos* Text = Sheet->TextStyles();
    for (int i = 0; i < Text->Count(); ++i) MarkUsed(Templates, Text->Items(i)->StyleTemplateId, Last, Chosen);
  }
  if (!AllChosen(Chosen)) {
    TRVStyleTemplateId Last = -1;
    // The highest heading level in use. Only a level above 2 needs another pass: heading 3 brings
    // in heading 4, while heading 2 would bring in heading 3, which the first pass has already
    // taken.
    int MaxLevel = 0;
    TParaInfos* Paras = Sheet->ParaStyles();
    for (int i = 0; i < Paras->Count(); ++i) {
      const TRVStyleTemplateId Id = Paras->Items(i)->StyleTemplateId;
      MarkUsed(Templates, Id, Last, Chosen);
      if (SmartHeadings && Id > 0)
        if (const TRVStyleTemplate* T = Templates->FindItemById(Id)) MaxLevel = std::max(MaxLevel, HeadingLevelOf(T));
    }
    // A document using heading N offers heading N + 1 as well.
    if (MaxLevel > 2) SelectQuickAccess(Templates, SmartHeadings, MaxLevel + 1, Chosen);
  }
  return static_cast<int>(std::count(Chosen.begin(), Chosen.end(), true));
}

// Items is cleared before anything is tested, so a null editor, a missing sheet or an empty
// collection leaves no entries at all, not even the one that clears formatting.
void FillStyleTemplateComboItems(TStrings* Items, TCustomViroZereEdit* Edit, bool ShowAllStyles,
                                 TRVAControlPanel* Panel, bool SmartHeadings, bool ShowClearFormat) {
  Items->Clear();
  TRVStyle* Sheet = Edit ? Edit->GetStyle() : nullptr;
  TRVStyleTemplateCollection* Templates = Sheet ? Sheet->StyleTemplates() : nullptr;
  if (!Templates || Templates->Count() == 0) return;
  std::vector<bool> Chosen;
  // With ShowAllStyles the Chosen vector stays empty, so the loop below must test that flag before
  // it indexes the vector.
  const int ChosenCount =
      ShowAllStyles ? Templates->Count() : SelectStyleTemplatesForCombo(Edit, SmartHeadings, Chosen);
  Items->BeginUpdate();
  try {
    if (ShowClearFormat) Items->AddObject(GetRVAMessage(rvam_scb_ClearFormat, GetRVAControlPanel(Panel)), nullptr);
    // The templates are sorted in a list of their own, by displayed name, so that the two fixed
    // entries keep their places at the top and the bottom.
    TStringList Listed;
    for (int i = 0; i < Templates->Count(); ++i)
      if (ShowAllStyles || Chosen[i])
        Listed.AddObject(GetStyleTemplateDisplayName(Templates->Items(i)->GetName(), false, Panel),
                         Templates->Items(i));
    Listed.Sort();
    for (int i = 0; i < Listed.Count(); ++i) Items->AddObject(Listed[i], Listed.GetObject(i));
    // With 12 templates of which 7 are chosen the entry ends in "(+5)". The full list leaves
    // nothing over and gets no such entry.
    if (ChosenCount < Templates->Count())
      Items->AddObject(GetRVAMessage(rvam_scb_MoreStyles, GetRVAControlPanel(Panel)) + u" (+" +
                           IntToStr(Templates->Count() - ChosenCount) + u")",
                       TRVStyleTemplateComboBox::AllStylesMarker());
  } catch (...) {
    Items->EndUpdate();
    throw;
  }
  Items->EndUpdate();
}

TAVRELO_CLASS_INFO(TRVStyleTemplateComboBox, TWidgetComboBox)

TObject* TRVStyleTemplateComboBox::AllStylesMarker() {
  // An address no template has; the entry's object only tells the entry apart.
  static TObject Marker;
  return &Marker;
}

TRVStyleTemplateComboBox::TRVStyleTemplateComboBox(TComponent* AOwner) : TWidgetComboBox(AOwner, wcsOwnerDrawVariable) {
  SetDropDownCount(ComboDropDownCount);
  OnMeasureItem = [this](int Index, int& Height) { MeasureItem(Index, Height); };
  OnDrawItem = [this](TCanvas& Canvas, int Index, const TRect& Rect, TOwnerDrawState State) {
    DrawItem(Canvas, Index, Rect, State);
  };
  OnDropDown = [this](TObject*) { DropDown(); };
  OnClick = [this](TObject*) { ChooseItem(GetItemIndex()); };
}

// FDestroying must be set first: SetEditor(nullptr) goes through AttachViroZereEdit, which would
// otherwise refill a box that is being destroyed. SetEditor also takes back the handlers that
// captured this.
TRVStyleTemplateComboBox::~TRVStyleTemplateComboBox() {
  FDestroying = true;
  SetEditor(nullptr);
  RemoveFreeNotifyHandlers(this);
}

TRVStyleTemplateCollection* TRVStyleTemplateComboBox::Templates() const {
  TRVStyle* Sheet = FViroZereEdit ? FViroZereEdit->GetStyle() : nullptr;
  return Sheet ? Sheet->StyleTemplates() : nullptr;
}

// Only addresses are compared. The entry's object may already have been freed, so it must not be
// dereferenced before it is found in the live collection.
TRVStyleTemplate* TRVStyleTemplateComboBox::TemplateOfItem(int Index) const {
  TObject* Object = ItemObject(Index);
  if (!Object || Object == AllStylesMarker()) return nullptr;
  // The list holds the templates the editor had when it was filled; a document read or reset
  // since may have replaced them (the window paints while a converter reads a file), so an entry
  // is taken only while its template is still the editor's.
  if (TRVStyleTemplateCollection* All = Templates())
    for (int i = 0; i < All->Count(); ++i)
      if (All->Items(i) == Object) return All->Items(i);
  return nullptr;
}

// The control is tested before anything changes, so the exception leaves the old binding whole.
void TRVStyleTemplateComboBox::SetEditor(TCustomRVControl* Value) {
  if (Value && !RVAGetActiveEditor(Value, false))
    throw EViroZereError(u"This control type is not supported by ViroZereActions");
  if (Value == FEditor) return;
  if (FEditor) {
    RemoveFreeNotifyHandler(FEditor, this);
    FEditor->UnregisterStyleTemplatesChangeHandler(this);
    FEditor->UnregisterSRVChangeActiveEditorHandler(this);
  }
  FEditor = nullptr;
  if (Value) {
    // Told of the control's end before the box holds it (the memory may run out on the way).
    AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
      if (static_cast<TComponent*>(FEditor) != Gone) return;
      // The control's editors go with it: nothing of theirs may be touched any more.
      FEditor = nullptr;
      FViroZereEdit = nullptr;
      if (!FDestroying) ClearItems();
    });
    FEditor = Value;
    FEditor->RegisterStyleTemplatesChangeHandler(this, [this](TObject*) { Fill(); });
    FEditor->RegisterSRVChangeActiveEditorHandler(this, [this](TObject*) { ActiveEditorChanged(); });
    // FViroZereEdit is still the old editor up to this point, and AttachViroZereEdit needs it to
    // take the two caret handlers off before it follows the new one.
    AttachViroZereEdit(RVAGetActiveEditor(FEditor, false));
  } else {
    AttachViroZereEdit(nullptr);
  }
}

void TRVStyleTemplateComboBox::SetControlPanel(TRVAControlPanel* Value) {
  if (Value == FControlPanel) return;
  if (FControlPanel) RemoveFreeNotifyHandler(FControlPanel, this);
  FControlPanel = Value;
  if (FControlPanel)
    AddFreeNotifyHandler(FControlPanel, this, [this](TComponent* Gone) {
      if (static_cast<TComponent*>(FControlPanel) == Gone) FControlPanel = nullptr;
    });
}

// The image list is borrowed and has no free notification here, so it has to outlive its use by
// the box.
void TRVStyleTemplateComboBox::SetImages(TCustomImageList* Value) {
  FImages = Value;
  InvalidateItems();
}

void TRVStyleTemplateComboBox::AttachViroZereEdit(TCustomViroZereEdit* Edit) {
  if (FViroZereEdit) {
    FViroZereEdit->UnregisterCurTextStyleChangeHandler(this);
    FViroZereEdit->UnregisterCurParaStyleChangeHandler(this);
  }
  FViroZereEdit = Edit;
  if (FViroZereEdit) {
    FViroZereEdit->RegisterCurTextStyleChangeHandler(this, [this](TObject*) { UpdateSelection(); });
    FViroZereEdit->RegisterCurParaStyleChangeHandler(this, [this](TObject*) { UpdateSelection(); });
  }
  if (!FDestroying) {
    Fill();
    UpdateSelection();
  }
}

// Does nothing when the active editor is the same, which spares a refill and a second registration
// of the handlers.
void TRVStyleTemplateComboBox::ActiveEditorChanged() {
  if (!FEditor) return;
  TCustomViroZereEdit* Active = RVAGetActiveEditor(FEditor, false);
  if (Active == FViroZereEdit) return;
  AttachViroZereEdit(Active);
}

// FUpdating goes back to its former value, not to false, because UpdateSelection calls this while
// it holds the flag itself.
void TRVStyleTemplateComboBox::Fill() {
  if (FDestroying) return;
  const bool WasUpdating = FUpdating;
  FUpdating = true;
  try {
    TStringList Items;
    FillStyleTemplateComboItems(&Items, FViroZereEdit, ShowAllStyles, FControlPanel, SmartHeadings, ShowClearFormat);
    // The old entries go only once the new list is complete, so an exception while it is being
    // built leaves the box as it was.
    ClearItems();
    for (int i = 0; i < Items.Count(); ++i) AddItem(Items[i], Items.GetObject(i));
  } catch (...) {
    FUpdating = WasUpdating;
    throw;
  }
  FUpdating = WasUpdating;
}

void TRVStyleTemplateComboBox::UpdateSelection() {
  if (FDestroying) return;
  const bool WasUpdating = FUpdating;
  FUpdating = true;
  int Index = -1;
  if (FViroZereEdit && Templates()) {
    TRVStyle* Sheet = FViroZereEdit->GetStyle();
    TRVStyleTemplateId Id = Sheet->TextStyles()->Items(FViroZereEdit->GetCurTextStyleNo())->StyleTemplateId;
    // The template of the current text style wins; the paragraph's is shown only when the text
    // style has none.
    if (Id < 0) Id = Sheet->ParaStyles()->Items(FViroZereEdit->GetCurParaStyleNo())->StyleTemplateId;
    if (Id >= 0) {
      TRVStyleTemplate* T = Templates()->FindItemById(Id);
      auto Find = [&] {
        for (int i = 0; i < ItemCount(); ++i)
          if (T && ItemObject(i) == T) return i;
        return -1;
      };
      Index = Find();
      // A template that came into use after the last fill may be missing from the short list.
      // Filling again picks it up as one in use; if it is still not found, the index stays -1 and
      // nothing is selected.
      if (Index < 0 && T) {
        Fill();
        Index = Find();
      }
    }
  }
  // Set while FUpdating is still true, so ChooseItem ignores a click event raised by this change
  // and does not apply the template again.
  SetItemIndex(Index);
  FUpdating = WasUpdating;
}

void TRVStyleTemplateComboBox::Localize() {
  Fill();
  UpdateSelection();
}

void TRVStyleTemplateComboBox::ChooseItem(int Index) {
  if (FUpdating || !FViroZereEdit || Index < 0 || Index >= ItemCount()) return;
  TObject* Object = ItemObject(Index);
  if (Object == AllStylesMarker()) {
    if (OnClickAllStyles) {
      OnClickAllStyles(this);
      return;
    }
    // The full list for one opening of the list, dropped down again at once.
    SetDroppedDown(/*Value=*/false);
    // The flag stays up through UpdateSelection, which may fill the list again, and drops right
    // after, so that later fills give the short list. State 1 has to be set before the list opens,
    // because DropDown reads it then.
    ShowAllStyles = true;
    Fill();
    UpdateSelection();
    ShowAllStyles = false;
    FTemporaryShowAllState = 1;
    PostDropDown();
    return;
  }
  ApplyChoice(Index);
  UpdateSelection();
  if (OnChosen) OnChosen(this);
  // FEditor is tested again because OnChosen may have changed the binding.
  if (FEditor) FEditor->SetFocus();
}

void TRVStyleTemplateComboBox::ApplyChoice(int Index) {
  if (!ItemObject(Index)) {
    FViroZereEdit->ApplyStyleTemplate(-1, /*Recursive=*/true);
    return;
  }
  TRVStyleTemplate* T = TemplateOfItem(Index);
  if (!T) return;
  TRVStyleTemplateCollection* All = Templates();
  // ApplyStyleTemplate takes a position in the collection, not an id; -1 stands for clearing, so a
  // template that is not found must not get that far.
  const int TemplateNo = All ? All->FindById(T->GetId()) : -1;
  if (TemplateNo < 0) return;
  FViroZereEdit->ApplyStyleTemplate(TemplateNo, /*Recursive=*/true);
  // A deeper heading level may now be offered.
  if (SmartHeadings && HeadingLevelOf(T) > 2) Fill();
}

// Runs at each opening of the list. After "All Styles" the state is 1 and this opening turns it to
// 2, keeping the full list; the next opening finds 2, returns to 0 and fills the short list again.
void TRVStyleTemplateComboBox::DropDown() {
  if (FTemporaryShowAllState == 1) {
    FTemporaryShowAllState = 2;
  } else if (FTemporaryShowAllState == 2) {
    FTemporaryShowAllState = 0;
    if (!FDestroying && FViroZereEdit) {
      Fill();
      UpdateSelection();
    }
  }
}

void TRVStyleTemplateComboBox::MeasureItem(int Index, int& Height) {
  if (Index >= 0) {
    Height = ItemHeight;
    return;
  }
  // The closed box: one line of the box's font (what the box offers), at least an icon's height.
  if (FImages) Height = std::max(Height, FImages->GetHeight());
}

void TRVStyleTemplateComboBox::DrawItem(TCanvas& Canvas, int Index, const TRect& Rect, TOwnerDrawState State) {
  const bool Selected = State.Contains(odSelected);
  const bool Focused = State.Contains(odFocused);
  const bool RightToLeft = GetRVALanguageCharset(GetRVAControlPanel(FControlPanel)) == ArabicCharset;
  TColor Back = clWindow, Fore = clWindowText;
  if (Selected) {
    Back = Focused ? clHighlight : clBtnFace;
    Fore = Focused ? clHighlightText : clWindowText;
  }
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Back);
  Canvas.FillRect(Rect);
  // Tested only after the background is filled, so a closed box with nothing selected is still
  // painted, as a blank.
  if (Index < 0 || Index >= ItemCount()) return;

  TObject* Object = ItemObject(Index);
  TRVStyleTemplate* T = TemplateOfItem(Index);
  const bool IsAllStyles = Object == AllStylesMarker();
  const bool IsClearFormat = !Object;
  if (!IsAllStyles && !IsClearFormat && !T) return;  // an entry of templates gone since the fill
  int ImageIndex = IsClearFormat ? ClearFormatImageIndex : IsAllStyles ? AllStylesImageIndex : -1;
  if (T)
    ImageIndex = T->GetKind() == rvstkPara   ? ParaStyleImageIndex
                 : T->GetKind() == rvstkText ? TextStyleImageIndex
                                             : ParaTextStyleImageIndex;
  TRect TextRect = Rect;
  if (FImages && ImageIndex >= 0) {
    // The margin is half the spare height kept within 2 to 5 pixels. A 16-pixel icon in a 40-pixel
    // entry has 12 to spare on each side, so it gets 5, and the text starts 2 * 5 + 16 = 26 pixels
    // in.
    const int m = std::clamp((Rect.Height() - FImages->GetHeight()) / 2, 2, 5);
    const int y = Rect.Top + (Rect.Height() - FImages->GetHeight()) / 2;
    if (RightToLeft) {
      FImages->Draw(Canvas, Rect.Right - m - FImages->GetWidth(), y, ImageIndex);
      TextRect.Right -= 2 * m + FImages->GetWidth();
    } else {
      FImages->Draw(Canvas, Rect.Left + m, y, ImageIndex);
      TextRect.Left += 2 * m + FImages->GetWidth();
    }
  } else if (RightToLeft) {
    TextRect.Right -= 2;
  } else {
    TextRect.Left += 2;
  }

  // Entries lower than ItemHeight, such as a closed box of one text line, are drawn plainly, as
  // the template's spacing and font need the room.
  const bool Preview = T && Rect.Height() >= ItemHeight && FViroZereEdit;
  bool OwnBackground = false;
  if (Preview) {
    TRVStyle* Sheet = FViroZereEdit->GetStyle();
    // Templates are applied to styles of their own, outside the document's lists.
    TParaInfo Para(nullptr);
    TFontInfo Font(nullptr);
    T->ApplyToParaStyle(&Para);
    const int MaxIndent = 24;
    TextRect.Left += std::min<int>(Sheet->GetAsPixels(Para.LeftIndent), MaxIndent);
    TextRect.Right -= std::min<int>(Sheet->GetAsPixels(Para.RightIndent), MaxIndent);
    TextRect.Top += Sheet->GetAsPixels(Para.GetSpaceBefore());
    TextRect.Bottom -= Sheet->GetAsPixels(Para.GetSpaceAfter());
    // Large spacing can use up the whole entry: 24 pixels before and 24 after in a 40-pixel row
    // give top 24 and bottom 16, so the bottom is moved to 28.
    if (TextRect.Bottom < TextRect.Top + 4) TextRect.Bottom = TextRect.Top + 4;
    if (!Selected && Para.Background()->Color != clNone) {
      Canvas.Brush().SetColor(Para.Background()->Color);
      Canvas.FillRect(TextRect);
      OwnBackground = true;
    }
    TRVBorder* Border = Para.Border();
    if (Border->Style != rvbNone && Border->Width > 0) {
      // On a selected entry the border takes the text colour, so that it shows against the
      // highlight.
      const TColor BorderColor = Selected ? Fore : Border->Color;
      Canvas.Pen().SetColor(BorderColor);
      Canvas.Pen().SetWidth(std::max(1, static_cast<int>(Sheet->GetAsPixels(Border->Width))));
      Canvas.Brush().SetStyle(bsClear);
      Canvas.Rectangle(TextRect.Left, TextRect.Top, TextRect.Right, TextRect.Bottom);
    }
    T->ApplyToTextStyle(&Font, nullptr);
    Font.AssignTo(Canvas.Font());
    if (Font.BackColor != clNone) OwnBackground = true;
    if (!Selected && Font.BackColor != clNone) {
      Canvas.Brush().SetStyle(bsSolid);
      Canvas.Brush().SetColor(Font.BackColor);
    }
  }
  // The separators of the two fixed entries.
  if (!Selected && (IsClearFormat || IsAllStyles) && Rect.Height() >= ItemHeight) {
    Canvas.Pen().SetColor(clBtnShadow);
    Canvas.Pen().SetWidth(1);
    const int y = IsAllStyles ? Rect.Top : Rect.Bottom - 1;
    Canvas.MoveTo(Rect.Left, y);
    Canvas.LineTo(Rect.Right, y);
  }
  if (Selected || !Preview) {
    Canvas.Font().SetColor(Fore);
    Canvas.Brush().SetStyle(bsClear);
  } else {
    // Text too close in brightness to the window would vanish: on white (255) a grey of 235 is
    // replaced by the window text colour and one of 200 is kept. With a background of its own the
    // comparison with Back would mean nothing.
    if (!OwnBackground && std::abs(Luminance(Canvas.Font().GetColor()) - Luminance(Back)) <= 26)
      Canvas.Font().SetColor(clWindowText);
    if (!OwnBackground) Canvas.Brush().SetStyle(bsClear);
  }
  if (Canvas.Font().GetCharset() == DEFAULT_CHARSET)
    Canvas.Font().SetCharset(GetRVALanguageCharset(GetRVAControlPanel(FControlPanel)));
  // A font taller than the entry is cut down: a 20-pixel row gives height -16, the negative sign
  // asking for character height without internal leading.
  if (Canvas.TextHeight(u"Wg") > Rect.Height()) Canvas.Font().SetHeight(-(std::max(Rect.Height() - 4, 1)));
  DrawLine(Canvas, TextRect, ItemText(Index), RightToLeft);
  if (Focused && !State.Contains(odComboBoxEdit)) Canvas.DrawFocusRect(Rect);
}
