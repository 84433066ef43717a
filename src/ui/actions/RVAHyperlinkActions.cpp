/*
 * Turns text and pictures into hyperlinks, turns them back, follows link targets, and picks up
 * addresses as they are typed. A link is a text style with Jump set, or a hot picture, plus the
 * item's tag, which holds the target. The insert command first reads the selection (selecting a
 * link at the caret if nothing is selected), then shows the form, which stores the chosen look in
 * the action, and then converts styles before writing tags. The remove command borrows the insert
 * action and runs the same conversion with an empty target. Edits go to the top-level editor,
 * while following a bookmark starts from the root editor.
 */
#include "ui/actions/RVAHyperlinkActions.h"

#include <memory>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SclRView.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAInsertActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVHypDlg.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TrvActionInsertHyperlink, TrvAction)
TAVRELO_CLASS_INFO(TrvActionRemoveHyperlinks, TrvAction)

bool RVAHasPartialSelection(TCustomViroZereEdit* Editor) {
  // Looks at the top-level editor, since the selection being edited may be inside a table cell.
  // Data of another kind than formatted data counts as having no partial selection.
  auto* D = dynamic_cast<TCustomRVFormattedData*>(Editor->GetTopLevelEditor()->GetRVData());
  return D && D->FPartialSelectedItem;
}

namespace {

std::unique_ptr<TFontInfo> CopyOfStyle(TRVStyle* Sheet, int StyleNo) {
  // Callers change this copy rather than the sheet's entry, so that other text using StyleNo keeps
  // its look.
  auto Copy = std::make_unique<TFontInfo>(nullptr);
  Copy->Assign(Sheet->TextStyles()->Items(StyleNo));
  return Copy;
}

bool IsLinkStyle(TRVStyle* Sheet, int StyleNo) {
  // The range check lets callers pass -1, as EffectiveTextStyle gives for an item without a text
  // style; it simply isn't a link.
  return StyleNo >= 0 && StyleNo < Sheet->TextStyles()->Count() && Sheet->TextStyles()->Items(StyleNo)->Jump;
}

// The text style an item shows: its own, or the one a non-text item is associated with; -1 when none.
int EffectiveTextStyle(TCustomRVData* Data, int ItemNo) { return Data->GetItem(ItemNo)->GetActualTextStyleNo(); }

bool IsPicture(TCustomRVData* Data, int ItemNo) {
  return dynamic_cast<TRVGraphicItemInfo*>(Data->GetItem(ItemNo)) != nullptr;
}
bool IsHotPicture(TCustomRVData* Data, int ItemNo) {
  return dynamic_cast<TRVHotGraphicItemInfo*>(Data->GetItem(ItemNo)) != nullptr;
}

bool StartsWithNoCase(const UnicodeString& s, std::u16string_view Prefix) {
  // Only s is lowered, so Prefix must be given in lower case. A shorter s never matches.
  return s.size() >= Prefix.size() && RVALowerCase(s.substr(0, Prefix.size())) == UnicodeString(Prefix);
}

// The two sets differ on purpose: a full stop counts only at the end of a word, and ) and ] only
// at its start. Closing brackets at the end are judged by DetectURL, because they may belong to
// the address.
constexpr char16_t LeadingPunctuation[] = u"\"'(),:;<>[]{\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E";
constexpr char16_t TrailingPunctuation[] = u"\"'(,.:;<>[{\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E";

bool In(const char16_t* Set, char16_t c) {
  // The scan stops at the terminating zero, so Set has to be a null-terminated array.
  for (; *Set; ++Set)
    if (*Set == c) return true;
  return false;
}

// A bookmark's place: the tables and cells on the way to it, then the item.
struct TCellStep {
  TRVTableItemInfo* Table;
  int Row, Col;
};

// Searches depth first in document order and stops at the first match. Name must already be in
// lower case. On success Path lists the cells from the outermost table inwards and ItemNo counts
// within Found, not within the document; on failure Path is as it was on entry.
bool FindBookmark(TCustomRVData* Data, const UnicodeString& Name, std::vector<TCellStep>& Path, TCustomRVData*& Found,
                  int& ItemNo) {
  for (int i = 0; i < Data->ItemCount(); ++i) {
    // An item's own checkpoint is tested before the cells inside it, so a bookmark on a table wins
    // over one of the same name in its cells.
    if (TRVCPInfo* CP = Data->GetItemCheckpoint(i); CP && RVALowerCase(CP->Name) == Name) {
      Found = Data;
      ItemNo = i;
      return true;
    }
    if (auto* Table = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i)))
      for (int r = 0; r < Table->RowCount(); ++r)
        for (int c = 0; c < Table->ColCount(); ++c)
          if (TRVTableCellData* Cell = Table->GetCells(r, c)) {
            // The step is pushed before the recursion and popped only after a miss, which leaves
            // exactly the successful route in Path.
            Path.push_back({Table, r, c});
            if (FindBookmark(Cell->GetRVData(), Name, Path, Found, ItemNo)) return true;
            Path.pop_back();
          }
  }
  return false;
}

}  // namespace

// Sorts a target by its form and puts the part to act on into What: the bookmark name, the full
// address or the file path. Anything that matches no known form is refused and leaves What empty,
// so a new scheme has to be added here before GoToLink will follow it.
TRVLinkKind ClassifyLinkTarget(const UnicodeString& Target, UnicodeString& What) {
  What.clear();
  const UnicodeString T = Trim(Target);
  if (T.empty()) return rvlkNone;
  if (T[0] == u'#') {
    What = T.substr(1);
    return rvlkBookmark;
  }
  // Addresses typed without their scheme (as links detected while typing are) are followed as
  // every writer writes them.
  const UnicodeString Address = AbsoluteLinkTarget(T);
  for (std::u16string_view Scheme : {u"http://", u"https://", u"mailto:", u"ftp://"})
    if (StartsWithNoCase(Address, Scheme) && Address.size() > Scheme.size()) {
      What = Address;
      return rvlkAddress;
    }
  if (StartsWithNoCase(T, u"file://")) {
    // file:///path or file://localhost/path, percent-decoded.
    UnicodeString Rest = T.substr(7);
    // Cuts 9 characters, not 10, to keep the slash: "localhost/a%20b" becomes "/a%20b", which
    // decodes to "/a b".
    if (StartsWithNoCase(Rest, u"localhost/")) Rest = Rest.substr(9);
    if (Rest.empty() || Rest[0] != u'/') return rvlkRefused;
    std::string Bytes;
    const std::string Utf8 = UnicodeToUtf8(Rest);
    for (std::size_t i = 0; i < Utf8.size(); ++i) {
      // A percent sign without two hex digits after it is copied as it stands. The digits are
      // checked first because stoi throws on text that is not a number.
      if (Utf8[i] == '%' && i + 2 < Utf8.size() && isxdigit(static_cast<unsigned char>(Utf8[i + 1])) &&
          isxdigit(static_cast<unsigned char>(Utf8[i + 2]))) {
        Bytes += static_cast<char>(std::stoi(Utf8.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        Bytes += Utf8[i];
      }
    }
    // Decoding works on bytes and converts back only at the end, because one character may span
    // several escapes: %C3%A9 is a single letter.
    What = Utf8ToUnicode(Bytes);
    return rvlkFile;
  }
  if (T[0] == u'/') {
    What = T;
    return rvlkFile;
  }
  return rvlkRefused;
}

// ---- TrvActionInsertHyperlink ---------------------------------------------------------------------

TrvActionInsertHyperlink::TrvActionInsertHyperlink(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_Hyperlink;
}

// The registered handlers capture this, so they must go before the action does.
TrvActionInsertHyperlink::~TrvActionInsertHyperlink() { RemoveFreeNotifyHandlers(this); }

void TrvActionInsertHyperlink::SetActionStyleTemplates(TComponent* Value) {
  // The old component is unregistered before the field changes; otherwise its handler would stay
  // registered for a component the action no longer refers to.
  if (FActionStyleTemplates) RemoveFreeNotifyHandler(FActionStyleTemplates, this);
  FActionStyleTemplates = Value;
  if (Value)
    AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
      // Clears the pointer when the component is destroyed, so StandardTemplatesSource does not
      // read a dangling one.
      if (FActionStyleTemplates == Gone) FActionStyleTemplates = nullptr;
    });
}

TRVStyleTemplateCollection* TrvActionInsertHyperlink::StandardTemplatesSource() {
  // The assigned component comes first; without a usable one, the first component of the same
  // owner that offers standard templates is taken. Null means there is no source.
  if (auto* Own = dynamic_cast<IRVAStandardStyleTemplates*>(FActionStyleTemplates))
    return Own->GetStandardStyleTemplates();
  if (TComponent* O = Owner())
    for (int i = 0; i < O->ComponentCount(); ++i)
      if (auto* Source = dynamic_cast<IRVAStandardStyleTemplates*>(O->GetComponent(i)))
        return Source->GetStandardStyleTemplates();
  return nullptr;
}

// Finds the template that gives links their look: first by the action's StyleTemplateName, then by
// the standard hyperlink name, and last by adding one if AutoAddHyperlinkStyleTemplate allows it.
// Returns null if the editor has no style sheet, does not use templates, or nothing was found and
// adding is off. A call can therefore grow the collection, which ShowHyperlinkForm watches for.
TRVStyleTemplate* TrvActionInsertHyperlink::GetHyperlinkStyleTemplate(TCustomViroZereEdit* Editor) {
  if (!Editor || !Editor->GetUseStyleTemplates() || !Editor->GetStyle()) return nullptr;
  TRVStyle* Sheet = Editor->GetStyle();
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  const UnicodeString Standard = GetStandardStyleStoredName(rvssnHyperlink);
  TRVStyleTemplate* T = Templates->FindItemByName(StyleTemplateName);
  if (!T && StyleTemplateName != Standard) T = Templates->FindItemByName(Standard);
  if (T || !AutoAddHyperlinkStyleTemplate) return T;
  T = Templates->Add();
  T->QuickAccess = false;
  InitStandardStyleTemplate(rvssnHyperlink, 0, T, GetControlPanel(), StandardTemplatesSource(), Templates, Sheet);
  T->QuickAccess = false;
  return T;
}

void TrvActionInsertHyperlink::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(IsAvailable() && E && !RVAHasPartialSelection(E));
}

// Edits Info in place, towards a link for Command 1 and towards plain text for 0; other commands
// leave it alone. StyleNo is the style Info was copied from and is needed only to work out the way
// back. ValidProperties limits which properties are touched when templates are not in use, and
// whether Jump is touched in either mode.
void TrvActionInsertHyperlink::ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* Info, int StyleNo, int Command) {
  TRVStyle* Sheet = Editor->GetStyle();
  if (Command != 0 && Command != 1) return;
  if (ValidProperties.Contains(rvhlJump)) Info->Jump = Command == 1;
  if (Editor->GetUseStyleTemplates()) {
    // The link's look is its template's; what the text had on top of its own template stays.
    TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
    TRVStyleTemplate* TextTemplate = Templates->FindItemById(Info->StyleTemplateId);
    TRVStyleTemplate* ParaTemplate = Templates->FindItemById(Info->ParaStyleTemplateId);
    // Without a text template there is nothing to separate the link's look from, so only Jump has
    // been cleared at this point.
    if (Command == 0 && !TextTemplate) return;
    // Must run before the link template is applied, as it works out what the text has beyond its
    // current template, and that is the part to be kept.
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(TextTemplate, Info, ParaTemplate);
    if (Command == 1) TRVStyleTemplate::ApplyToTextStyle(GetHyperlinkStyleTemplate(Editor), Info, ParaTemplate);
    return;
  }
  // The look comes from the action (a link) or from text style 0 (plain text again).
  const TFontInfo* From = Command == 0 ? Sheet->TextStyles()->Items(0) : nullptr;
  auto Pick = [&](TRVHyperlinkProperty P, TColor& Field, TColor Own, TColor Plain) {
    if (ValidProperties.Contains(P)) Field = From ? Plain : Own;
  };
  Pick(rvhlColor, Info->Color, Color, From ? From->Color : 0);
  Pick(rvhlHoverColor, Info->HoverColor, HoverColor, From ? From->HoverColor : 0);
  Pick(rvhlBackColor, Info->BackColor, BackColor, From ? From->BackColor : 0);
  Pick(rvhlHoverBackColor, Info->HoverBackColor, HoverBackColor, From ? From->HoverBackColor : 0);
  Pick(rvhlUnderlineColor, Info->UnderlineColor, UnderlineColor, From ? From->UnderlineColor : 0);
  Pick(rvhlHoverUnderlineColor, Info->HoverUnderlineColor, HoverUnderlineColor, From ? From->HoverUnderlineColor : 0);
  if (ValidProperties.Contains(rvhlHoverUnderline)) {
    const bool On = From ? From->HoverEffects.Contains(rvheUnderline) : HoverEffects.Contains(rvheUnderline);
    if (On)
      Info->HoverEffects.Include(rvheUnderline);
    else
      Info->HoverEffects.Exclude(rvheUnderline);
  }
  if (ValidProperties.Contains(rvhlCursor)) Info->JumpCursor = From ? From->JumpCursor : Cursor;
  const TFontStyles Source = From ? From->Style : Style;
  for (auto [P, F] : {std::pair{rvhlBold, fsBold}, std::pair{rvhlItalic, fsItalic},
                      std::pair{rvhlUnderline, fsUnderline}, std::pair{rvhlStrikeout, fsStrikeOut}})
    if (ValidProperties.Contains(P)) {
      if (Source.Contains(F))
        Info->Style.Include(F);
      else
        Info->Style.Exclude(F);
    }
  // NextStyleNo is the way back from a link to its plain style. Linking plain style 0 stores 0; if
  // that link, say style 5, is restyled, the new link copies 0 from it rather than storing 5.
  // Storing 5 would make GetNormalStyleNo return another link style.
  if (Command == 1)
    Info->NextStyleNo = IsLinkStyle(Sheet, StyleNo) ? Sheet->TextStyles()->Items(StyleNo)->NextStyleNo : StyleNo;
  else
    Info->NextStyleNo = -1;
}

// Gives the number of a link version of StyleNo, reusing a style or adding one to the sheet
// through FindOrAddStyle. A negative StyleNo means the current text style.
int TrvActionInsertHyperlink::GetHyperlinkStyleNo(TCustomViroZereEdit* Editor, int StyleNo) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  if (StyleNo < 0) StyleNo = T->GetCurTextStyleNo();
  auto Copy = CopyOfStyle(Editor->GetStyle(), StyleNo);
  ApplyConversion(Editor, Copy.get(), StyleNo, 1);
  return TrvInsertAction::FindOrAddStyle(this, Editor, Copy.get(), StyleNo, /*AskPanel=*/true);
}

int TrvActionInsertHyperlink::GetNormalStyleNo(TCustomViroZereEdit* Editor, int StyleNo) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  if (StyleNo < 0) StyleNo = T->GetCurTextStyleNo();
  TRVStyle* Sheet = Editor->GetStyle();
  const int Next = Sheet->TextStyles()->Items(StyleNo)->NextStyleNo;
  // A recorded way back is used as it is, which restores the exact style the text had. Only when
  // there is none, or it lies outside the sheet, is a plain style worked out from the link.
  if (Next >= 0 && Next < Sheet->TextStyles()->Count()) return Next;
  auto Copy = CopyOfStyle(Sheet, StyleNo);
  ApplyConversion(Editor, Copy.get(), StyleNo, 0);
  return TrvInsertAction::FindOrAddStyle(this, Editor, Copy.get(), StyleNo, /*AskPanel=*/true);
}

// Makes a target fit for a tag by dropping line breaks and replacing each space with SpaceFiller.
// With a filler of "%20", "a b" becomes "a%20b". A filler that itself contains a space turns the
// replacing off.
UnicodeString TrvActionInsertHyperlink::EncodeTarget(const UnicodeString& Target) const {
  // A target without line breaks, and without spaces where they are filled, stays as it is.
  const bool fillSpaces = SpaceFiller.find(u' ') == UnicodeString::npos;
  if (Target.find_first_of(fillSpaces ? u"\r\n " : u"\r\n") == UnicodeString::npos) return Target;
  UnicodeString r;
  for (char16_t c : Target)
    if (c != u'\r' && c != u'\n') r += c;
  if (!fillSpaces) return r;
  UnicodeString out;
  for (char16_t c : r)
    if (c == u' ')
      out += SpaceFiller;
    else
      out += c;
  return out;
}

// Reports what the selection links to, and may change the selection: with nothing selected, it
// selects the whole link at the caret. The result only says whether something is selected in the
// end, not whether it is a link; Target is empty for plain text and for mixed targets.
bool TrvActionInsertHyperlink::GetSelectedHyperlinkInfo(TCustomViroZereEdit* Editor, UnicodeString& Target,
                                                        int& StyleTemplateId) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  TCustomRVData* Data = T->GetRVData();
  TRVStyle* Sheet = T->GetStyle();
  if (!T->SelectionExists() && Data->ItemCount() > 0) {
    const int Item = T->GetCurItemNo();
    const int Offs = T->GetOffsetInCurItem();
    auto IsLink = [&](int i) { return IsLinkStyle(Sheet, EffectiveTextStyle(Data, i)); };
    int Chosen = -1;
    // The caret can stand on the border of two items and be counted in the plain one, so the
    // neighbour on that side is tried too. IsFromNewLine keeps the search from reaching a link on
    // the line before or after.
    if (IsLink(Item))
      Chosen = Item;
    else if (Offs <= T->GetOffsBeforeItem(Item) && Item > 0 && !Data->IsFromNewLine(Item) && IsLink(Item - 1))
      Chosen = Item - 1;
    else if (Offs >= T->GetOffsAfterItem(Item) && Item + 1 < Data->ItemCount() && !Data->IsFromNewLine(Item + 1) &&
             IsLink(Item + 1))
      Chosen = Item + 1;
    else if (Data->GetItemStyle(Item) < 0) {
      UnicodeString Own;
      if (IsPicture(Data, Item) && SetToPictures)
        Chosen = Item;
      else if (OnGetHyperlinkTargetFromItem) {
        OnGetHyperlinkTargetFromItem(this, T, Data, Item, Own);
        if (!Own.empty()) Chosen = Item;
      }
    }
    if (Chosen >= 0) {
      T->SetSelectionBounds(Chosen, T->GetOffsBeforeItem(Chosen), Chosen, T->GetOffsAfterItem(Chosen));
      T->Invalidate();
    }
  }
  Target.clear();
  StyleTemplateId = -1;
  if (!T->SelectionExists()) return false;
  int First = 0, Last = -1;
  GetSelectedItemRange(T, First, Last);
  bool Any = false;
  for (int i = First; i <= Last; ++i) {
    UnicodeString ItemTarget;
    if (EffectiveTextStyle(Data, i) < 0) {
      if (IsPicture(Data, i) && SetToPictures)
        ItemTarget = Data->GetItemTag(i);
      else if (OnGetHyperlinkTargetFromItem) {
        OnGetHyperlinkTargetFromItem(this, T, Data, i, ItemTarget);
        // An item the event gives no target for is passed over, so it does not spoil the agreement
        // of the others. Plain text is different: its empty tag counts as a target.
        if (ItemTarget.empty()) continue;
      } else
        continue;
    } else {
      ItemTarget = Data->GetItemTag(i);
    }
    // The first item that counts sets Target and the template, and later ones can only confirm or
    // clear Target. Tags "a", "a", "b" end as empty, and the loop stops there because no later
    // item can restore agreement.
    if (!Any) {
      Target = ItemTarget;
      Any = true;
      const int Eff = EffectiveTextStyle(Data, i);
      if (T->GetUseStyleTemplates() && Eff >= 0 && Eff < Sheet->TextStyles()->Count())
        StyleTemplateId = Sheet->TextStyles()->Items(Eff)->StyleTemplateId;
    } else if (ItemTarget != Target) {
      Target.clear();
      break;
    }
  }
  return true;
}

// Makes the selection a link to Target, or plain again if Target is empty. Styles are converted
// first and tags written second, because the new style or picture kind decides which items may
// receive the tag. Target is stored as given, so callers encode it beforehand.
void TrvActionInsertHyperlink::SetTags(TCustomViroZereEdit* Editor, const UnicodeString& Target,
                                       bool AllowChangingText) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  TCustomRVData* Data = T->GetRVData();
  TRVStyle* Sheet = T->GetStyle();
  const bool Make = !Target.empty();
  T->BeginUndoGroup(Make ? rvutToHypertext : rvutFromHypertext);
  T->SetUndoGroupMode(/*GroupUndo=*/true);
  // Closes the undo group in its destructor, so it also ends when the conversion below throws.
  struct TGroupEnd {
    TCustomViroZereEdit* T;
    ~TGroupEnd() { T->SetUndoGroupMode(/*GroupUndo=*/false); }
  } GroupEnd{T};
  // The editor's conversion event is borrowed for a single call. It has to be put back on both the
  // normal and the failing path, or later conversions would end up in this action.
  const TRVStyleConversionEvent Previous = T->OnStyleConversion;
  SetStyleConversionHandler(T, [this, Make](TCustomViroZereEdit* Sender, int StyleNo, int, bool, int& NewStyleNo) {
    NewStyleNo = Make ? GetHyperlinkStyleNo(Sender, StyleNo) : GetNormalStyleNo(Sender, StyleNo);
  });
  try {
    T->ApplyStyleConversion(Make ? 1 : 0, /*Recursive=*/false);
  } catch (...) {
    SetStyleConversionHandler(T, Previous);
    throw;
  }
  SetStyleConversionHandler(T, Previous);
  // The range is read after the conversion, so the loop works with the items and styles the
  // conversion left.
  int First = 0, Last = -1;
  GetSelectedItemRange(T, First, Last);
  for (int i = First; i <= Last; ++i) {
    // Pictures have no Jump style to set, so being a link means being a hot picture. They are
    // converted before the test below, which looks at the resulting kind.
    if (SetToPictures && ValidProperties.Contains(rvhlJump)) {
      if (Make && IsPicture(Data, i) && !IsHotPicture(Data, i))
        T->ConvertToHotPicture(i);
      else if (!Make && IsHotPicture(Data, i))
        T->ConvertToPicture(i);
    }
    const int Eff = EffectiveTextStyle(Data, i);
    bool Qualifies;
    // A text item gets the tag only if its style ended up on the wanted side. If ValidProperties
    // leaves Jump out, plain text stays plain and goes to the event instead.
    if (Eff >= 0)
      Qualifies = IsLinkStyle(Sheet, Eff) == Make;
    else
      Qualifies = SetToPictures && (Make ? IsHotPicture(Data, i) : (IsPicture(Data, i) && !IsHotPicture(Data, i)));
    if (!Qualifies) {
      if (OnApplyHyperlinkToItem) OnApplyHyperlinkToItem(this, T, Data, i, Target);
      continue;
    }
    // A link whose text is its target follows a new target with its text.
    if (AllowChangingText && First == Last && Data->GetItemStyle(i) >= 0 && Make &&
        Data->GetItemTag(i) == Data->GetItemTextW(i) && !Data->GetItemTag(i).empty()) {
      T->SetItemTextEd(i, Target);
      T->SetSelectionBounds(i, T->GetOffsBeforeItem(i), i, T->GetOffsAfterItem(i));
    }
    T->SetItemTagEd(i, Target);
  }
  T->Invalidate();
}

bool TrvActionInsertHyperlink::ShowHyperlinkForm(TCustomViroZereEdit* Editor, bool InsertNew, int StyleTemplateId,
                                                 UnicodeString& Target, UnicodeString& Text) {
  // A handler replaces the built-in dialog altogether. It can change the text and target and
  // cancel, but the look stored in the action stays as it was.
  if (OnHyperlinkForm) {
    bool Proceed = true;
    OnHyperlinkForm(this, InsertNew, Text, Target, Proceed);
    return Proceed;
  }
  TfrmRVHyp F(GetDialogOwner(Editor), GetControlPanelProperty(), Editor->GetUseVCLThemes());
  const bool Templates = Editor->GetUseStyleTemplates() && Editor->GetStyle();
  TRVStyleTemplateCollection* All = Templates ? Editor->GetStyle()->StyleTemplates() : nullptr;
  // Counted before GetHyperlinkStyleTemplate runs, since that call may add a template; a higher
  // count afterwards means the last entry is the new one.
  const int CountBefore = All ? All->Count() : 0;
  TRVStyleTemplate* Shown = nullptr;
  if (Templates) Shown = StyleTemplateId < 0 ? GetHyperlinkStyleTemplate(Editor) : All->FindItemById(StyleTemplateId);
  // A link template made only for this dialog goes again unless the dialog is confirmed.
  TRVStyleTemplate* Made = All && All->Count() > CountBefore ? All->Items(All->Count() - 1) : nullptr;
  F.Init(Editor, Shown);
  if (!Templates) {
    F.TextColor = Color;
    F.BackColor = BackColor;
    F.HoverColor = HoverColor;
    F.UnderlineColor = UnderlineColor;
    F.HoverBackColor = HoverBackColor;
    F.HoverUnderlineColor = HoverUnderlineColor;
    F.Effects = HoverEffects;
    F.Underline = Style.Contains(fsUnderline);
  }
  if (!InsertNew) {
    // The text of a selection is shown but cannot be edited, and Text is read back only for a new
    // link. An empty Text gets a general caption.
    F.txtText->SetEnabled(false);
    F.txtText->SetText(Text.empty() ? GetRVAMessage(rvam_hl_Selection, GetControlPanel()) : Text);
  } else {
    F.txtText->SetText(Text);
  }
  F.cmbTarget->SetCaption(Target);
  F.SelectionIsLink = !InsertNew && !Trim(Target).empty();
  F.UpdateOk();
  if (F.ShowModal() != mrOk) {
    delete Made;
    return false;
  }
  if (Made) Editor->GetTopLevelEditor()->GetRVData()->DoStyleTemplatesChange();
  // The choice is kept in the action rather than returned. GetHyperlinkStyleNo reads it from there
  // right after the dialog, and later links start from it.
  if (TRVStyleTemplate* Chosen = F.ChosenStyleTemplate()) {
    StyleTemplateName = Chosen->GetName();
  } else {
    Color = F.TextColor;
    BackColor = F.BackColor;
    UnderlineColor = F.UnderlineColor;
    HoverColor = F.HoverColor;
    HoverBackColor = F.HoverBackColor;
    HoverUnderlineColor = F.HoverUnderlineColor;
    HoverEffects = F.Effects;
    if (F.Underline)
      Style.Include(fsUnderline);
    else
      Style.Exclude(fsUnderline);
  }
  if (InsertNew) Text = F.txtText->GetText();
  Target = F.cmbTarget->GetCaption();
  return true;
}

void TrvActionInsertHyperlink::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  UnicodeString LinkTarget;
  int TemplateId = -1;
  // This comes before GetSelTextW because it may select the link at the caret, and that link's
  // text is what the form should show.
  const bool HasSelection = GetSelectedHyperlinkInfo(E, LinkTarget, TemplateId);
  UnicodeString Text = T->GetSelTextW();
  // The form gets no text that runs over several lines; the general caption stands in for it.
  if (Text.find(u'\r') != UnicodeString::npos || Text.find(u'\n') != UnicodeString::npos) Text.clear();
  if (!ShowHyperlinkForm(E, !HasSelection, TemplateId, LinkTarget, Text)) return;
  const int Saved = T->GetCurTextStyleNo();
  if (HasSelection) {
    SetTags(E, EncodeTarget(LinkTarget), /*AllowChangingText=*/true);
  } else {
    // The link style is set just for the insertion, and the saved one is put back below so that
    // typing goes on in the earlier style.
    T->SetCurTextStyleNo(GetHyperlinkStyleNo(E, Saved));
    T->InsertStringWTag(Text, EncodeTarget(LinkTarget));
  }
  T->SetCurTextStyleNo(Saved);
}

// Looks at the word that ends at the caret and makes it a link if it is a web or mail address.
// Does nothing with a selection, in a non-text item or in text that is already a link. The change
// forms one undo group, and the caret and current style are put back afterwards.
void TrvActionInsertHyperlink::DetectURL(TCustomViroZereEdit* Editor) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  TCustomRVData* Data = T->GetRVData();
  if (T->SelectionExists() || Data->ItemCount() == 0) return;
  const int Item = T->GetCurItemNo();
  const int Style = Data->GetItemStyle(Item);
  if (Style < 0 || IsLinkStyle(T->GetStyle(), Style)) return;
  const int o = T->GetOffsetInCurItem();
  if (o <= 1) return;
  const UnicodeString& s = Data->GetItemTextW(Item);
  // 1-based positions as the caret offsets count them: the word is s[p .. e].
  int p = o - 1;
  while (p > 1 && s[p - 2] != u' ') --p;
  int e = o - 1;
  if (e < p) return;
  if (In(LeadingPunctuation, s[p - 1])) ++p;
  if (e < p) return;
  bool Dropped = false;
  {
    const UnicodeString Word = s.substr(p - 1, e - p + 1);
    const char16_t Last = s[e - 1];
    auto Has = [&](char16_t c) { return Word.find(c) != UnicodeString::npos; };
    // A closing bracket is dropped only when the word does not open it: "a.com/x_(y)" keeps its
    // bracket, while "(a.com)" has already lost the opening one above and loses the closing one
    // here. At most one character goes from each end.
    if (In(TrailingPunctuation, Last) || (Last == u')' && !Has(u'(')) || (Last == u'}' && !Has(u'{')) ||
        (Last == u']' && !Has(u'['))) {
      --e;
      Dropped = true;
    }
  }
  if (e < p) return;
  const UnicodeString Word = s.substr(p - 1, e - p + 1);
  const bool Url = IsUrl(Word);
  if (!Url && !IsEmailAddress(Word)) return;
  const int Saved = T->GetCurTextStyleNo();
  // The end is a caret position, one past the last character, hence e + 1.
  T->SetSelectionBounds(Item, p, Item, e + 1);
  T->BeginUndoGroup(rvutToHypertext);
  T->SetUndoGroupMode(/*GroupUndo=*/true);
  try {
    T->ApplyTextStyle(GetHyperlinkStyleNo(T, Style));
    // A mail address gets its scheme here, since the bare word is all the text shows.
    T->SetCurrentTag(EncodeTarget(Url ? Word : u"mailto:" + Word));
  } catch (...) {
    T->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  T->SetUndoGroupMode(/*GroupUndo=*/false);
  int SI = 0, SO = 0, EI = 0, EO = 0;
  T->GetSelectionBounds(SI, SO, EI, EO, /*Normalize=*/true);
  // Collapses the selection to its end, read back from the editor because the item numbers may
  // have changed with the new style.
  T->SetSelectionBounds(EI, EO, EI, EO);
  if (Dropped) {
    // The caret stood after the dropped punctuation mark, so it has to move one place further than
    // the end of the link.
    WORD Key = VK_RIGHT;
    T->ProcessKeyDown(Key, {});
  }
  T->SetCurTextStyleNo(Saved);
}

// Lets typing after a link go on as plain text. It changes just the current style, not the
// document, and only if the caret is at the end of a link item whose style is also the current
// one. Inside a link, typed text stays part of it.
void TrvActionInsertHyperlink::TerminateHyperlink(TCustomViroZereEdit* Editor) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  TCustomRVData* Data = T->GetRVData();
  if (T->SelectionExists() || Data->ItemCount() == 0) return;
  const int Item = T->GetCurItemNo();
  const int Style = T->GetCurTextStyleNo();
  if (Style != Data->GetItemStyle(Item) || !IsLinkStyle(T->GetStyle(), Style)) return;
  if (T->GetOffsetInCurItem() >= T->GetOffsAfterItem(Item)) T->SetCurTextStyleNo(GetNormalStyleNo(T, Style));
}

namespace {

// Scrolls the window that shows Root's document: the pages of the page-layout editor holding it
// (its own window is not shown then), which place a table cell's lines too; else Root itself, for
// a draw item of its own document (an open cell's editor keeps its caret in view).
void ScrollShownToDrawItem(TCustomViroZereEdit* Root, TCustomRVFormattedData* Data, int DrawItemNo, bool InCell,
                           bool ToCenter) {
  std::shared_ptr<IRVScaleViroZereInterface> Scale = Root->GetRVData()->GetScaleViroZereInterface();
  if (auto* Pages = Scale ? dynamic_cast<TSViroZereEdit*>(Scale->GetSViroZereEdit()) : nullptr)
    Pages->ScrollToDrawItem(Data, DrawItemNo, ToCenter);
  else if (!InCell)
    Root->ScrollToDrawItem(Data, DrawItemNo, ToCenter);
}

}  // namespace

void TrvActionInsertHyperlink::GoToLink(TCustomViroZereEdit* Editor, int JumpId) {
  TCustomRVFormattedData* Data = nullptr;
  int ItemNo = -1;
  Editor->GetJumpPointLocation(JumpId, Data, ItemNo);
  // The tag is the target, so a jump inside the document follows the same path as a typed address.
  // A jump id that cannot be located does nothing.
  if (Data && ItemNo >= 0) GoToLink(Editor, Data->GetItemTag(ItemNo));
}

void TrvActionInsertHyperlink::GoToLink(TCustomViroZereEdit* Editor, const UnicodeString& Target) {
  UnicodeString What;
  bool Ok = false;
  switch (ClassifyLinkTarget(Target, What)) {
    // An empty target ends silently, as does a file the user declines to open; other failures
    // reach the warning at the end.
    case rvlkNone: return;
    case rvlkBookmark: {
      TCustomViroZereEdit* Root = Editor->GetRootEditor() ? Editor->GetRootEditor() : Editor;
      std::vector<TCellStep> Path;
      TCustomRVData* Found = nullptr;
      int ItemNo = -1;
      if (FindBookmark(Root->GetRVData(), RVALowerCase(What), Path, Found, ItemNo)) {
        TCustomViroZereEdit* At = Root;
        // Opens the cells from the outermost table inwards, as each nested table is reached
        // through the cell that holds it. An empty Path leaves the root editor in charge.
        for (const TCellStep& Step : Path) {
          Step.Table->EditCell(Step.Row, Step.Col);
          auto* Cell = dynamic_cast<TCustomViroZereEdit*>(Step.Table->GetInplaceEdit());
          if (!Cell) break;
          At = Cell;
        }
        // Start and end are the same offset, so this places the caret before the item without
        // selecting it.
        At->SetSelectionBounds(ItemNo, At->GetOffsBeforeItem(ItemNo), ItemNo, At->GetOffsBeforeItem(ItemNo));
        if (auto* F = dynamic_cast<TCustomRVFormattedData*>(At->GetRVData()))
          ScrollShownToDrawItem(Root, F, F->Item2FirstDrawItem(ItemNo), !Path.empty(), ScrollToCenter);
        At->Invalidate();
        Ok = true;
      }
      break;
    }
    case rvlkAddress: Ok = DesktopOpenUrl(What); break;
    case rvlkFile:
      // A local file is opened only when the user agrees, and never run.
      if (RVAMessageBoxProc(RVAFormat(GetRVAProgramMessage(rvpm_hl_OpenFile, GetControlPanel()), {What}),
                            GetRVAMessage(rvam_hl_GBTitle, GetControlPanel()), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
      Ok = DesktopOpenFile(What);
      break;
    case rvlkRefused: Ok = false; break;
  }
  if (!Ok)
    RVAMessageBoxProc(RVAFormat(GetRVAMessage(rvam_hl_CannotNavigate, GetControlPanel()), {Target}),
                      GetRVAMessage(rvam_err_Title, GetControlPanel()), MB_ICONWARNING);
}

// ---- TrvActionRemoveHyperlinks ----------------------------------------------------------------------

TrvActionRemoveHyperlinks::TrvActionRemoveHyperlinks(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_RemoveHyperlinks;
}

TrvActionRemoveHyperlinks::~TrvActionRemoveHyperlinks() { RemoveFreeNotifyHandlers(this); }

void TrvActionRemoveHyperlinks::SetActionInsertHyperlink(TrvActionInsertHyperlink* Value) {
  if (FActionInsertHyperlink) RemoveFreeNotifyHandler(FActionInsertHyperlink, this);
  FActionInsertHyperlink = Value;
  if (Value)
    AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
      if (static_cast<TComponent*>(FActionInsertHyperlink) == Gone) FActionInsertHyperlink = nullptr;
    });
}

TrvActionInsertHyperlink* TrvActionRemoveHyperlinks::FindInsertAction() {
  if (FActionInsertHyperlink) return FActionInsertHyperlink;
  // With no action assigned, one of the same owner is looked up by class, which is what makes the
  // cast valid. The result may be null, and both callers check for it.
  return static_cast<TrvActionInsertHyperlink*>(
      FindComponentOfClass(Owner(), TrvActionInsertHyperlink::StaticClassInfo()));
}

void TrvActionRemoveHyperlinks::UpdateTarget(TObject* Target) {
  TrvActionInsertHyperlink* A = FindInsertAction();
  if (!IsAvailable() || !A) return SetEnabled(false);
  // Link removal is available under the same conditions as insertion, so the insert action is
  // asked. This also refreshes that action's own enabled state.
  A->UpdateTarget(Target);
  SetEnabled(A->GetEnabled());
}

void TrvActionRemoveHyperlinks::ExecuteTarget(TObject* Target) {
  TrvActionInsertHyperlink* A = FindInsertAction();
  TCustomViroZereEdit* E = GetControl(Target);
  if (!A || !E) return;
  UnicodeString Old;
  // The first call selects a link at the caret, so no selection is needed to remove it; the second
  // works on that selection. The empty target is what tells SetTags to remove.
  if (A->GetSelectedHyperlinkInfo(E, Old)) A->SetTags(E, UnicodeString(), /*AllowChangingText=*/true);
}
