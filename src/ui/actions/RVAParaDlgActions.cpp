/*
 * Reads formatting from the selected items, shows it in a dialog and writes the accepted values
 * back through style conversion. Paragraph values and borders follow one pattern: the first
 * paragraph style found supplies the values, later ones only strike out properties that differ,
 * and the properties still marked valid are the ones written to each changed style copy. The set
 * of valid properties is therefore what carries "mixed" through reading, dialog and conversion.
 * The fill colour command gathers text and paragraph colours in a similar walk, lets the user pick
 * text, paragraph, cell or table as the target, and hands the first two to temporary colour
 * actions.
 */
#include "ui/actions/RVAParaDlgActions.h"

#include <cmath>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgPages.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVFillColorDlg.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"

TAVRELO_CLASS_INFO(TrvActionParagraph, TrvActionParaStyles)
TAVRELO_CLASS_INFO(TrvActionParaBorder, TrvActionParaStyles)
TAVRELO_CLASS_INFO(TrvActionFillColor, TrvAction)

namespace {
// The selection's items of the editor, or the caret's item; false when there is none.
bool ItemRange(TCustomViroZereEdit* Editor, int& First, int& Last) {
  First = Last = -1;
  GetSelectedItemRange(Editor, First, Last);
  // Without a selection the range reported by GetSelectedItemRange is ignored and the caret's item
  // becomes a range of one, so callers need no separate case for a bare caret.
  if (First < 0 || !Editor->SelectionExists()) First = Last = Editor->GetCurItemNo();
  return First >= 0;
}

// Hands the selection's items (or the caret's item) of the top-level Editor to the action's
// ApplyToItem, through its sub-documents when there is a selection.
void ReadSelectedItems(TrvAction* Action, TCustomViroZereEdit* Editor) {
  int First = -1, Last = -1;
  if (!ItemRange(Editor, First, Last)) return;
  // The Data argument is null on both paths: the actions gather what they read in their own
  // fields, so those must be reset before this call.
  if (Editor->SelectionExists())
    Action->IterateRVData(Editor->GetRVData(), Editor, First, Last, nullptr);
  else
    Action->ApplyToItem(Editor->GetRVData(), First, Editor, nullptr);
}
}  // namespace

// ---- paragraph values ---------------------------------------------------------------------------------

TRVAParaValues::TRVAParaValues() : Tabs(std::make_unique<TRVTabInfos>()) {}
// A tab list is created before the assignment because operator= assigns into the existing list and
// does not create one.
TRVAParaValues::TRVAParaValues(const TRVAParaValues& S) : Tabs(std::make_unique<TRVTabInfos>()) { *this = S; }
TRVAParaValues::~TRVAParaValues() = default;

// Deep copy: the tab list is a unique_ptr, so its contents are assigned instead of the pointer.
// The copy is written out field by field, so a new field of the class has to be added here too or
// it will be lost in copies.
TRVAParaValues& TRVAParaValues::operator=(const TRVAParaValues& S) {
  if (this == &S) return *this;
  std::unique_ptr<TRVTabInfos> Mine = std::move(Tabs);
  ValidProperties = S.ValidProperties;
  Alignment = S.Alignment;
  LastLineAlignment = S.LastLineAlignment;
  LastLineAlignmentInitiated = S.LastLineAlignmentInitiated;
  LineSpacing = S.LineSpacing;
  LineSpacingType = S.LineSpacingType;
  SpaceBefore = S.SpaceBefore;
  LeftIndent = S.LeftIndent;
  FirstIndent = S.FirstIndent;
  RightIndent = S.RightIndent;
  SpaceAfter = S.SpaceAfter;
  KeepWithNext = S.KeepWithNext;
  KeepLinesTogether = S.KeepLinesTogether;
  WidowOrphanControl = S.WidowOrphanControl;
  OutlineLevel = S.OutlineLevel;
  DeleteAllTabs = S.DeleteAllTabs;
  TabsToDelete = S.TabsToDelete;
  Tabs = std::move(Mine);
  Tabs->Assign(S.Tabs.get());
  return *this;
}

// Marks all properties valid before reading; ReadFrom and Intersect only ever remove marks. With
// WithTabs false the tabs are unmarked from the outset, and both of them then skip the tab lists.
void TRVAParaValues::Start(bool WithTabs) {
  ValidProperties = RVAllParaInfoMainProperties;
  if (!WithTabs) ValidProperties.Exclude(rvpimTabs);
  LastLineAlignmentInitiated = false;
  LastLineAlignment = rvllaDefault;
  DeleteAllTabs = false;
  TabsToDelete.Clear();
  Tabs->Clear();
}

// Takes the values of the first paragraph style. Call Start before it, since it clears marks but
// never sets them.
void TRVAParaValues::ReadFrom(TCustomRVParaInfo* P) {
  Alignment = P->Alignment;
  // The last-line alignment counts only for justified or distributed paragraphs. If the first
  // style is neither, the flag stays false and Intersect takes the value from the first later
  // style that is.
  if (Alignment == rvaJustify || Alignment == rvaDistribute) {
    LastLineAlignment = P->LastLineAlignment;
    LastLineAlignmentInitiated = true;
  }
  FirstIndent = P->FirstIndent;
  LeftIndent = P->LeftIndent;
  RightIndent = P->RightIndent;
  SpaceBefore = P->GetSpaceBefore();
  SpaceAfter = P->GetSpaceAfter();
  OutlineLevel = P->OutlineLevel;
  if (P->LineSpacingType == rvlsSpaceBetween) {
    // The space-between type is not carried by these values, so the line spacing is treated as
    // undetermined. Intersect cannot bring the mark back, and the paragraphs keep their own
    // spacing unless the user picks one.
    ValidProperties.Exclude(rvpimLineSpacing);
  } else {
    LineSpacing = P->LineSpacing;
    LineSpacingType = P->LineSpacingType;
  }
  KeepLinesTogether = P->Options.Contains(rvpaoKeepLinesTogether);
  KeepWithNext = P->Options.Contains(rvpaoKeepWithNext);
  WidowOrphanControl = P->Options.Contains(rvpaoWidowOrphanControl);
  if (ValidProperties.Contains(rvpimTabs)) Tabs->Assign(P->Tabs());
}

// Compares one more style with the stored values and unmarks what differs; the values themselves
// stay those of the first style. With left indents 10, 20 and 10 the second style removes the mark
// and the third does not restore it.
void TRVAParaValues::Intersect(TCustomRVParaInfo* P) {
  TRVParaInfoMainProperties& V = ValidProperties;
  auto Drop = [&V](TRVParaInfoMainProperty p, bool Differs) {
    if (Differs) V.Exclude(p);
  };
  Drop(rvpimAlignment, Alignment != P->Alignment);
  if (P->Alignment == rvaJustify || P->Alignment == rvaDistribute) {
    // The first justified or distributed style met supplies the value and cannot conflict with
    // anything; only from the next one on is there something to compare.
    if (!LastLineAlignmentInitiated) {
      LastLineAlignment = P->LastLineAlignment;
      LastLineAlignmentInitiated = true;
    } else {
      Drop(rvpimLastLineAlignment, LastLineAlignment != P->LastLineAlignment);
    }
  }
  Drop(rvpimFirstIndent, FirstIndent != P->FirstIndent);
  Drop(rvpimLeftIndent, LeftIndent != P->LeftIndent);
  Drop(rvpimRightIndent, RightIndent != P->RightIndent);
  Drop(rvpimSpaceBefore, SpaceBefore != P->GetSpaceBefore());
  Drop(rvpimSpaceAfter, SpaceAfter != P->GetSpaceAfter());
  Drop(rvpimOutlineLevel, OutlineLevel != P->OutlineLevel);
  // A space-between style is always dropped here: ReadFrom never stores that type while the mark
  // is set, so the types differ.
  Drop(rvpimLineSpacing, LineSpacing != P->LineSpacing || LineSpacingType != P->LineSpacingType);
  Drop(rvpimKeepLinesTogether, KeepLinesTogether != P->Options.Contains(rvpaoKeepLinesTogether));
  Drop(rvpimKeepWithNext, KeepWithNext != P->Options.Contains(rvpaoKeepWithNext));
  Drop(rvpimWidowOrphanControl, WidowOrphanControl != P->Options.Contains(rvpaoWidowOrphanControl));
  // Tabs are not unmarked when they differ; the list shrinks to what it shares with the next
  // style. An empty list has nothing left to lose, so it is skipped.
  if (V.Contains(rvpimTabs) && Tabs->Count() > 0) Tabs->Intersect(P->Tabs());
}

// Writes only the marked properties, so a property that was mixed and left alone in the dialog
// keeps each paragraph's own value.
void TRVAParaValues::ApplyTo(TCustomRVParaInfo* P) const {
  const TRVParaInfoMainProperties& V = ValidProperties;
  if (V.Contains(rvpimAlignment)) P->Alignment = Alignment;
  // Tests the alignment of P after the line above may have changed it, so a paragraph that has
  // just become justified also receives the last-line alignment.
  if (V.Contains(rvpimLastLineAlignment) && (P->Alignment == rvaJustify || P->Alignment == rvaDistribute))
    P->LastLineAlignment = LastLineAlignment;
  if (V.Contains(rvpimFirstIndent)) P->FirstIndent = FirstIndent;
  if (V.Contains(rvpimLeftIndent)) P->LeftIndent = LeftIndent;
  if (V.Contains(rvpimRightIndent)) P->RightIndent = RightIndent;
  if (V.Contains(rvpimSpaceBefore)) P->SetSpaceBefore(SpaceBefore);
  if (V.Contains(rvpimSpaceAfter)) P->SetSpaceAfter(SpaceAfter);
  if (V.Contains(rvpimLineSpacing)) {
    P->LineSpacing = LineSpacing;
    P->LineSpacingType = LineSpacingType;
  }
  if (V.Contains(rvpimOutlineLevel)) P->OutlineLevel = OutlineLevel;
  auto Flag = [&](TRVParaInfoMainProperty p, TRVParaOption o, bool On) {
    if (!V.Contains(p)) return;
    if (On)
      P->Options.Include(o);
    else
      P->Options.Exclude(o);
  };
  Flag(rvpimKeepLinesTogether, rvpaoKeepLinesTogether, KeepLinesTogether);
  Flag(rvpimKeepWithNext, rvpaoKeepWithNext, KeepWithNext);
  Flag(rvpimWidowOrphanControl, rvpaoWidowOrphanControl, WidowOrphanControl);
  // Runs after the indents and spacing are written, because it raises them where the border needs
  // more room; called earlier, its result could be overwritten by smaller values.
  RVAKeepIndentsOutsideBorder(static_cast<TParaInfo*>(P));
  // Tabs are removed before the new ones are added, so a position that is both deleted and listed
  // again ends up with the new tab.
  if (V.Contains(rvpimTabs)) {
    if (DeleteAllTabs)
      P->Tabs()->Clear();
    else
      P->Tabs()->DeleteList(TabsToDelete);
    P->Tabs()->AddFrom(Tabs.get());
  }
}

// ---- the paragraph dialog's controls ---------------------------------------------------------------------

void RVAParaValuesToForm(TfrmRVPara* F, const TRVAParaValues& Values, TRVStyle* Sheet) {
  // Only marked properties are put into the controls; for the others the controls stay as the
  // dialog set them up. Indents use the panel's display units, while spacing and line heights use
  // the small length units.
  const TRVParaInfoMainProperties& V = Values.ValidProperties;
  TRVAControlPanel* P = F->GetControlPanel();
  // The sample's style sheet has to count in the same units as the document's, or the same numbers
  // would stand for other lengths in the preview.
  F->GetSampleStyle()->Units = Sheet->Units;
  const TRVUnits Display = P->UnitsDisplay, Small = GetSmallLengthUnits(P);
  if (V.Contains(rvpimAlignment)) F->SetAlignment(Values.Alignment);
  F->SetLastLineAlignment(Values.LastLineAlignment, V.Contains(rvpimLastLineAlignment));
  if (V.Contains(rvpimFirstIndent)) {
    // The dialog splits the first-line indent into a direction and a size: -24 checks rbNegative
    // and shows the length of 24. For zero neither button is touched.
    if (Values.FirstIndent > 0) F->rbPositive->SetChecked(true);
    if (Values.FirstIndent < 0) F->rbNegative->SetChecked(true);
    F->seFirstLineIndent->SetValue(Sheet->GetAsRVUnits(std::abs(Values.FirstIndent), Display));
  }
  if (V.Contains(rvpimLeftIndent)) F->seLeftIndent->SetValue(Sheet->GetAsRVUnits(Values.LeftIndent, Display));
  if (V.Contains(rvpimRightIndent)) F->seRightIndent->SetValue(Sheet->GetAsRVUnits(Values.RightIndent, Display));
  if (V.Contains(rvpimSpaceBefore)) F->seSpaceBefore->SetValue(Sheet->GetAsRVUnits(Values.SpaceBefore, Small));
  if (V.Contains(rvpimSpaceAfter)) F->seSpaceAfter->SetValue(Sheet->GetAsRVUnits(Values.SpaceAfter, Small));
  if (V.Contains(rvpimOutlineLevel) && Values.OutlineLevel >= 0 && Values.OutlineLevel < F->cmbOutline->Count())
    F->cmbOutline->SetItemIndex(Values.OutlineLevel);
  if (V.Contains(rvpimLineSpacing)) {
    if (Values.LineSpacingType == rvlsPercent) {
      // The three preset percentages have their own list entries; any other goes to entry 5 as a
      // multiplier, so 120 is shown as 1.2.
      switch (Values.LineSpacing) {
        case 100: F->cmbLineSpacing->SetItemIndex(0); break;
        case 150: F->cmbLineSpacing->SetItemIndex(1); break;
        case 200: F->cmbLineSpacing->SetItemIndex(2); break;
        default: F->cmbLineSpacing->SetItemIndex(5); F->seLineSpacingValue->SetValue(Values.LineSpacing / 100.0L);
      }
    } else {
      F->cmbLineSpacing->SetItemIndex(Values.LineSpacingType == rvlsLineHeightAtLeast ? 3 : 4);
      // The box is switched to a length before its limits and value are set, because the minimum
      // is worked out from its increment: with an increment of 0.5 it would be 2.5.
      F->UpdateLengthSpinEdit(F->seLineSpacingValue, /*FineUnits=*/true, /*OnlyPositive=*/true);
      F->seLineSpacingValue->SetMinValue(5 * F->seLineSpacingValue->GetIncrement());
      F->seLineSpacingValue->SetValue(Sheet->GetAsRVUnits(Values.LineSpacing, Small));
    }
  } else {
    // Mixed spacing also selects entry 5, but no value is entered. RVAParaValuesFromForm drops the
    // spacing if the value box is still indeterminate then.
    F->cmbLineSpacing->SetItemIndex(5);
  }
  auto Check = [&](TDlgCheckBox* cb, TRVParaInfoMainProperty p, bool On) {
    if (V.Contains(p)) cb->SetChecked(On);
  };
  Check(F->cbKeepWithNext, rvpimKeepWithNext, Values.KeepWithNext);
  Check(F->cbKeepLinesTogether, rvpimKeepLinesTogether, Values.KeepLinesTogether);
  Check(F->cbWidowOrphan, rvpimWidowOrphanControl, Values.WidowOrphanControl);
  // With tabs unmarked there is nothing meaningful to edit, so the page is hidden rather than
  // shown empty.
  if (V.Contains(rvpimTabs))
    F->SetTabs(Values.Tabs.get());
  else
    F->HideTabsPage();
}

void RVAParaValuesFromForm(TfrmRVPara* F, TRVAParaValues& Values, TRVStyle* Sheet) {
  // The marks are rebuilt from the controls instead of being edited in place: a property that was
  // mixed becomes valid once the user gives it a value, and one whose control is undetermined
  // drops out. Values of unmarked properties are left stale, which is harmless because ApplyTo
  // checks the marks.
  TRVParaInfoMainProperties V;
  TRVAControlPanel* P = F->GetControlPanel();
  const TRVUnits Display = P->UnitsDisplay, Small = GetSmallLengthUnits(P);
  TRVAlignment a = rvaLeft;
  if (F->GetAlignment(a)) {
    V.Include(rvpimAlignment);
    Values.Alignment = a;
  }
  TRVLastLineAlignment ll = rvllaDefault;
  if (F->GetLastLineAlignment(ll)) {
    V.Include(rvpimLastLineAlignment);
    Values.LastLineAlignment = ll;
  }
  auto Len = [&](TRVSpinEdit* se, TRVParaInfoMainProperty p, TRVStyleLength& Out, TRVUnits Units) {
    if (se->GetIndeterminate()) return;
    V.Include(p);
    Out = Sheet->RVUnitsToUnits(se->GetValue(), Units);
  };
  Len(F->seSpaceBefore, rvpimSpaceBefore, Values.SpaceBefore, Small);
  Len(F->seSpaceAfter, rvpimSpaceAfter, Values.SpaceAfter, Small);
  Len(F->seLeftIndent, rvpimLeftIndent, Values.LeftIndent, Display);
  Len(F->seRightIndent, rvpimRightIndent, Values.RightIndent, Display);
  Len(F->seFirstLineIndent, rvpimFirstIndent, Values.FirstIndent, Display);
  // Restores the sign that RVAParaValuesToForm split off, so it must follow the reading of the
  // size. The mark is checked so that a stale value is not negated.
  if (V.Contains(rvpimFirstIndent) && F->rbNegative->GetChecked()) Values.FirstIndent = -Values.FirstIndent;
  if (const int o = F->cmbOutline->GetItemIndex(); o >= 0) {
    V.Include(rvpimOutlineLevel);
    Values.OutlineLevel = o;
  }
  const int ls = F->cmbLineSpacing->GetItemIndex();
  if (ls >= 0) {
    V.Include(rvpimLineSpacing);
    // Percent is the default for the presets and the multiplier; the two line-height entries
    // override it.
    Values.LineSpacingType = rvlsPercent;
    TRVSpinEdit* se = F->seLineSpacingValue;
    switch (ls) {
      case 0: Values.LineSpacing = 100; break;
      case 1: Values.LineSpacing = 150; break;
      case 2: Values.LineSpacing = 200; break;
      case 3:
        Values.LineSpacingType = rvlsLineHeightAtLeast;
        Values.LineSpacing = Sheet->RVUnitsToUnits(std::nearbyint(se->GetValue()), Small);
        break;
      case 4:
        Values.LineSpacingType = rvlsLineHeightExact;
        Values.LineSpacing = Sheet->RVUnitsToUnits(se->GetValue(), Small);
        break;
      // The multiplier goes back to a percentage, 1.25 becoming 125. Rounding keeps a product that
      // falls just under a whole number from losing a percent.
      default: Values.LineSpacing = static_cast<TRVLineSpacingValue>(std::nearbyint(se->GetValue() * 100));
    }
    // Entries 3 to 5 take their number from the value box. If it is indeterminate there is no
    // usable number, so the mark set above is taken back.
    if (ls >= 3 && se->GetIndeterminate()) V.Exclude(rvpimLineSpacing);
  }
  auto Flag = [&](TDlgCheckBox* cb, TRVParaInfoMainProperty p, bool& Out) {
    // A grayed box stands for mixed paragraphs that the user did not decide on, so each keeps its
    // own option.
    if (cb->GetState() == dcsGrayed) return;
    V.Include(p);
    Out = cb->GetChecked();
  };
  Flag(F->cbKeepLinesTogether, rvpimKeepLinesTogether, Values.KeepLinesTogether);
  Flag(F->cbKeepWithNext, rvpimKeepWithNext, Values.KeepWithNext);
  Flag(F->cbWidowOrphan, rvpimWidowOrphanControl, Values.WidowOrphanControl);
  // In the HTML interface the tabs are always marked with an empty list and DeleteAllTabs, so
  // accepting the dialog clears the tabs of every style converted.
  if (P->UserInterface == rvauiHTML) {
    V.Include(rvpimTabs);
    Values.Tabs->Clear();
    Values.DeleteAllTabs = true;
    Values.TabsToDelete.Clear();
  } else if (F->TabsModified) {
    V.Include(rvpimTabs);
    Values.Tabs->Assign(F->GetTabs());
    Values.DeleteAllTabs = F->GetDeleteAllTabs();
    Values.TabsToDelete.Clear();
    if (!Values.DeleteAllTabs) Values.TabsToDelete = F->GetTabsToDelete();
  }
  Values.ValidProperties = V;
}

// ---- the paragraph command ------------------------------------------------------------------------------------

TrvActionParagraph::TrvActionParagraph(TComponent* AOwner) : TrvActionParaStyles(AOwner) {}

void TrvActionParagraph::GetFromEditor(TCustomViroZereEdit* Editor) {
  Editor = Editor->GetTopLevelEditor();
  // Tabs take part only when the sheet's SpacesInTab is zero or less; otherwise they are never
  // read and the dialog hides their page.
  FValues.Start(Editor->GetStyle()->SpacesInTab <= 0);
  // -1 tells ApplyToItem that no style has been read yet, so it has to be set before each walk.
  FLastPara = -1;
  ReadSelectedItems(this, Editor);
}

void TrvActionParagraph::ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void*) {
  const int p = RVData->GetItemPara(ItemNo);
  // Neighbouring items often share a paragraph style, and this skips the repeats. For styles 3, 3,
  // 5, 3 the second item is skipped and the last one is compared again, which changes nothing for
  // a style already accounted for.
  if (p < 0 || p == FLastPara) return;
  TParaInfo* S = Editor->GetStyle()->ParaStyles()->Items(p);
  if (FLastPara < 0)
    FValues.ReadFrom(S);
  else
    FValues.Intersect(S);
  FLastPara = p;
}

void TrvActionParagraph::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // Without the user interface the selection is not read at all: FValues is applied with whatever
  // values and marks it holds at that moment.
  if (!FUserInterface) {
    ConvertStyles(Editor, 0);
    return;
  }
  GetFromEditor(Editor);
  TfrmRVPara Dialog(GetDialogOwner(Editor), GetControlPanel(), /*UseVCLThemeColors=*/false);
  RVAParaValuesToForm(&Dialog, FValues, Editor->GetStyle());
  // The preview gets half of the editor's side margins, for example 10 for a margin of 20.
  Dialog.rv->SetLeftMargin(Editor->GetLeftMargin() / 2);
  Dialog.rv->SetRightMargin(Editor->GetRightMargin() / 2);
  // By now FValues already holds the selection's values, so cancelling leaves the document alone
  // but not the action's earlier values.
  if (Dialog.ShowModal() != mrOk) return;
  RVAParaValuesFromForm(&Dialog, FValues, Editor->GetStyle());
  ConvertStyles(Editor, 0);
}

void TrvActionParagraph::ApplyConversion(TCustomViroZereEdit*, TParaInfo* ParaInfo, int, int) {
  FValues.ApplyTo(ParaInfo);
}

// ---- border and background ------------------------------------------------------------------------------------

void RVAIntersectBorderProperties(TRVParaInfoBorderProperties& V, TRVBorder* B, TRVBackgroundRect* G, TRVBorder* OB,
                                  TRVBackgroundRect* OG) {
  // B and G hold the values gathered so far and OB and OG those of the next style. Each side of
  // the offsets and of the visible borders has its own mark, so a difference on the left does not
  // stop the right from being edited.
  auto Drop = [&V](TRVParaInfoBorderProperty p, bool Differs) {
    if (Differs) V.Exclude(p);
  };
  Drop(rvpibBackground_Color, G->Color != OG->Color);
  Drop(rvpibBackground_Opacity, G->Opacity != OG->Opacity);
  TRVRect *gp = G->BorderOffsets(), *ogp = OG->BorderOffsets();
  Drop(rvpibBackground_BO_Left, gp->Left != ogp->Left);
  Drop(rvpibBackground_BO_Top, gp->Top != ogp->Top);
  Drop(rvpibBackground_BO_Right, gp->Right != ogp->Right);
  Drop(rvpibBackground_BO_Bottom, gp->Bottom != ogp->Bottom);
  Drop(rvpibBorder_Color, B->Color != OB->Color);
  Drop(rvpibBorder_Style, B->Style != OB->Style);
  Drop(rvpibBorder_Width, B->Width != OB->Width);
  Drop(rvpibBorder_InternalWidth, B->InternalWidth != OB->InternalWidth);
  TRVRect *bo = B->BorderOffsets(), *obo = OB->BorderOffsets();
  Drop(rvpibBorder_BO_Left, bo->Left != obo->Left);
  Drop(rvpibBorder_BO_Top, bo->Top != obo->Top);
  Drop(rvpibBorder_BO_Right, bo->Right != obo->Right);
  Drop(rvpibBorder_BO_Bottom, bo->Bottom != obo->Bottom);
  TRVBooleanRect *vb = B->VisibleBorders(), *ovb = OB->VisibleBorders();
  Drop(rvpibBorder_Vis_Left, vb->Left != ovb->Left);
  Drop(rvpibBorder_Vis_Top, vb->Top != ovb->Top);
  Drop(rvpibBorder_Vis_Right, vb->Right != ovb->Right);
  Drop(rvpibBorder_Vis_Bottom, vb->Bottom != ovb->Bottom);
}

void RVAApplyBorderProperties(const TRVParaInfoBorderProperties& V, TRVBorder* B, TRVBackgroundRect* G,
                              TCustomRVParaInfo* P) {
  // The marked properties are copied one by one instead of assigning whole objects, which would
  // overwrite the sides and colours that were mixed.
  TRVBorder* PB = P->Border();
  TRVBackgroundRect* PG = P->Background();
  if (V.Contains(rvpibBackground_Color)) PG->Color = G->Color;
  if (V.Contains(rvpibBackground_Opacity)) PG->Opacity = G->Opacity;
  if (V.Contains(rvpibBackground_BO_Left)) PG->BorderOffsets()->Left = G->BorderOffsets()->Left;
  if (V.Contains(rvpibBackground_BO_Top)) PG->BorderOffsets()->Top = G->BorderOffsets()->Top;
  if (V.Contains(rvpibBackground_BO_Right)) PG->BorderOffsets()->Right = G->BorderOffsets()->Right;
  if (V.Contains(rvpibBackground_BO_Bottom)) PG->BorderOffsets()->Bottom = G->BorderOffsets()->Bottom;
  if (V.Contains(rvpibBorder_Color)) PB->Color = B->Color;
  if (V.Contains(rvpibBorder_Style)) PB->Style = B->Style;
  if (V.Contains(rvpibBorder_Width)) PB->Width = B->Width;
  if (V.Contains(rvpibBorder_InternalWidth)) PB->InternalWidth = B->InternalWidth;
  if (V.Contains(rvpibBorder_BO_Left)) PB->BorderOffsets()->Left = B->BorderOffsets()->Left;
  if (V.Contains(rvpibBorder_BO_Top)) PB->BorderOffsets()->Top = B->BorderOffsets()->Top;
  if (V.Contains(rvpibBorder_BO_Right)) PB->BorderOffsets()->Right = B->BorderOffsets()->Right;
  if (V.Contains(rvpibBorder_BO_Bottom)) PB->BorderOffsets()->Bottom = B->BorderOffsets()->Bottom;
  if (V.Contains(rvpibBorder_Vis_Left)) PB->VisibleBorders()->Left = B->VisibleBorders()->Left;
  if (V.Contains(rvpibBorder_Vis_Top)) PB->VisibleBorders()->Top = B->VisibleBorders()->Top;
  if (V.Contains(rvpibBorder_Vis_Right)) PB->VisibleBorders()->Right = B->VisibleBorders()->Right;
  if (V.Contains(rvpibBorder_Vis_Bottom)) PB->VisibleBorders()->Bottom = B->VisibleBorders()->Bottom;
  RVAKeepIndentsOutsideBorder(static_cast<TParaInfo*>(P));
  // The padding is read back from the paragraph, so sides that were not marked count with their
  // own padding. Indents and spacing are only raised: with a padding of 5 an indent of 0 becomes 5
  // and one of 12 stays.
  TRVRect* pad = PG->BorderOffsets();
  P->LeftIndent = std::max(P->LeftIndent, pad->Left);
  P->RightIndent = std::max(P->RightIndent, pad->Right);
  if (P->GetSpaceBefore() < pad->Top) P->SetSpaceBefore(pad->Top);
  if (P->GetSpaceAfter() < pad->Bottom) P->SetSpaceAfter(pad->Bottom);
}

TrvActionParaBorder::TrvActionParaBorder(TComponent* AOwner)
    : TrvActionParaStyles(AOwner),
      FBorder(std::make_unique<TRVBorder>()),
      FBackground(std::make_unique<TRVBackgroundRect>()) {
  FMessageID = rvam_act_ParaBorder;
}

TrvActionParaBorder::~TrvActionParaBorder() = default;

void TrvActionParaBorder::GetFromEditor(TCustomViroZereEdit* Editor) {
  Editor = Editor->GetTopLevelEditor();
  // All properties start as valid and ApplyToItem removes those that differ; this and the reset of
  // FLastPara must come before the walk.
  FValidProperties = RVAllParaInfoBorderProperties;
  FLastPara = -1;
  ReadSelectedItems(this, Editor);
}

void TrvActionParaBorder::ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void*) {
  const int p = RVData->GetItemPara(ItemNo);
  if (p < 0 || p == FLastPara) return;
  TParaInfo* S = Editor->GetStyle()->ParaStyles()->Items(p);
  // The first style is copied into the action's own border and background, and later styles are
  // only compared with those copies.
  if (FLastPara < 0) {
    FBorder->Assign(S->Border());
    FBackground->Assign(S->Background());
  } else {
    RVAIntersectBorderProperties(FValidProperties, FBorder.get(), FBackground.get(), S->Border(), S->Background());
  }
  FLastPara = p;
}

void TrvActionParaBorder::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // With the interface off, the border, background and marks already held by the action are
  // applied without reading the selection.
  if (FUserInterface) {
    GetFromEditor(Editor);
    TfrmRVParaBrdr Dialog(GetDialogOwner(Editor), GetControlPanel(), /*UseVCLThemeColors=*/false);
    Dialog.SetToForm(Editor->GetStyle(), FBorder.get(), FBackground.get(), FValidProperties);
    if (Dialog.ShowModal() != mrOk) return;
    Dialog.GetFromForm(FBorder.get(), FBackground.get(), FValidProperties);
  }
  ConvertStyles(Editor, 0);
}

void TrvActionParaBorder::ApplyConversion(TCustomViroZereEdit*, TParaInfo* ParaInfo, int, int) {
  RVAApplyBorderProperties(FValidProperties, FBorder.get(), FBackground.get(), ParaInfo);
}

// ---- fill colour -------------------------------------------------------------------------------------------------

TrvActionFillColor::TrvActionFillColor(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_FillColor; }

void TrvActionFillColor::ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void*) {
  TRVStyle* Sheet = Editor->GetStyle();
  const int s = RVAGetEffectiveTextStyle(RVData, ItemNo);
  // An item without an effective text style adds nothing to the text colour, but its paragraph is
  // still examined below.
  if (s >= 0) {
    const TColor c = Sheet->TextStyles()->Items(s)->BackColor;
    if (!FTextColorSet) {
      FTextColor = c;
      FTextColorSet = true;
    } else if (c != FTextColor) {
      FTextColorMultiple = true;
    }
  }
  const int p = RVData->GetItemPara(ItemNo);
  if (p < 0) return;
  TRVBackgroundRect* B = Sheet->ParaStyles()->Items(p)->Background();
  TRVRect* o = B->BorderOffsets();
  if (!FParaColorSet) {
    FParaColor = B->Color;
    FParaOpacity = B->Opacity;
    FPadding.Assign(o);
    // All sides start as usable and each is switched off at the first difference. If the first
    // paragraph has 5 on every side and the next has 8 on top, only Top is cleared.
    FUsePadding.SetAll(/*Value=*/true);
    FParaColorSet = true;
  } else {
    if (B->Color != FParaColor) FParaColorMultiple = true;
    if (B->Opacity != FParaOpacity) FParaOpacityMultiple = true;
    if (o->Left != FPadding.Left) FUsePadding.Left = false;
    if (o->Top != FPadding.Top) FUsePadding.Top = false;
    if (o->Right != FPadding.Right) FUsePadding.Right = false;
    if (o->Bottom != FPadding.Bottom) FUsePadding.Bottom = false;
  }
}

void TrvActionFillColor::Walk(TCustomViroZereEdit* Editor) {
  int First = -1, Last = -1;
  // Unlike ReadSelectedItems, this iterates even when there is only a caret, over a range of one
  // item.
  if (ItemRange(Editor, First, Last)) IterateRVData(Editor->GetRVData(), Editor, First, Last, nullptr);
}

void TrvActionFillColor::ExecuteTarget(TObject* Target) {
  // The action object outlives a single run, so the results of the previous walk are cleared
  // before anything is read.
  FTextColorSet = FParaColorSet = FTextColorMultiple = FParaColorMultiple = FParaOpacityMultiple = false;
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // Zero padding with no side in use is what the dialog receives if the walk meets no paragraph.
  FPadding.SetAll(0);
  FUsePadding.SetAll(/*Value=*/false);
  TRVAControlPanel* Panel = GetControlPanel();
  TfrmRVFillColor Dialog(GetDialogOwner(Editor), Panel, /*UseVCLThemeColors=*/false);
  auto Add = [&](TRVAFillColorApplyToElement e, TRVAMessageID Caption) {
    Dialog.cmb->AddItem(GetRVAMessage(Caption, Panel), e);
  };
  // The order in which entries are added matters: the preselection below counts on text being
  // first, paragraph coming right after it, and a newly added cell or table entry being last.
  if (AllowApplyingTo.Contains(rvafcaText)) Add(rvafcaText, rvam_fillc_Text);
  if (AllowApplyingTo.Contains(rvafcaParagraph)) Add(rvafcaParagraph, rvam_fillc_Paragraph);
  bool Handled = false;
  TCustomViroZereEdit* TableEditor = nullptr;
  TRVTableItemInfo* Table = nullptr;
  if (Editor->GetCurrentItemEx(TableEditor, Table)) {
    int er = -1, ec = -1;
    const bool Edited = Table->GetEditedCell(er, ec) && er >= 0;
    if (Edited) {
      // While a cell is being edited its content is in the in-place editor, so the colours are
      // read there; the top-level editor is used if that is not an editor of this kind.
      if (auto* Cell = dynamic_cast<TCustomViroZereEdit*>(TableEditor->GetInplaceEditor()))
        Walk(Cell);
      else
        Walk(Editor->GetTopLevelEditor());
    } else {
      Walk(TableEditor);
    }
    int r0 = 0, c0 = 0, cs = 0, rs = 0;
    const bool HasCells = Table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, r0, c0, cs, rs);
    if (HasCells && AllowApplyingTo.Contains(rvafcaCell)) {
      Add(rvafcaCell, rvam_fillc_Cell);
      // Cells are preselected unless one is being edited and text or paragraph is also offered,
      // since then the user is more likely working on the content. Handled keeps the later
      // fallback from changing this choice.
      if (!Edited || !(AllowApplyingTo.Contains(rvafcaText) || AllowApplyingTo.Contains(rvafcaParagraph))) {
        TColor c = clNone;
        if (GetCellsColor(Table, c)) {
          Dialog.Fill.Indeterminate = false;
          Dialog.Fill.SetChosenColor(c);
        }
        Dialog.cmb->SetItemIndex(Dialog.cmb->Count() - 1);
        Handled = true;
      }
      TRVOpacity o = 100000;
      // -1 records that the cells have no single opacity to offer as the default.
      Dialog.DefOpacities[rvafcaCell] = GetCellsOpacity(Table, o) ? o : -1;
    }
    if (AllowApplyingTo.Contains(rvafcaTable)) {
      Add(rvafcaTable, rvam_fillc_Table);
      Dialog.DefOpacities[rvafcaTable] = Table->GetOpacity();
      // With no cells selected the table itself is the natural target, so it is preselected with
      // its own colour.
      if (!HasCells) {
        Dialog.Fill.Indeterminate = false;
        Dialog.Fill.SetChosenColor(Table->GetColor(rvtcColor));
        Dialog.cmb->SetItemIndex(Dialog.cmb->Count() - 1);
        Handled = true;
      }
    }
  } else {
    Walk(Editor->GetTopLevelEditor());
  }
  if (!Handled) {
    if (Editor->GetTopLevelEditor()->SelectionExists() && AllowApplyingTo.Contains(rvafcaText)) {
      // Index 0 is the text entry because text is added before all others whenever it is allowed.
      Dialog.cmb->SetItemIndex(0);
      if (FTextColorSet && !FTextColorMultiple) {
        Dialog.Fill.Indeterminate = false;
        Dialog.Fill.SetChosenColor(FTextColor);
      }
    } else if (AllowApplyingTo.Contains(rvafcaParagraph)) {
      // The paragraph entry comes first when text is not offered and second when it is.
      Dialog.cmb->SetItemIndex(Dialog.cmb->ItemValue(0) == rvafcaParagraph ? 0 : 1);
      // A colour is shown only if all paragraphs read agree on it; otherwise the fill control is
      // left as it was.
      if (FParaColorSet && !FParaColorMultiple) {
        Dialog.Fill.Indeterminate = false;
        Dialog.Fill.SetChosenColor(FParaColor);
      }
    }
  }
  if (FParaColorSet && !FParaOpacityMultiple) {
    // Opacity is stored in thousandths of a percent: 50000 appears as 50, and the accepted value
    // is multiplied by 1000 again below.
    Dialog.Fill.seOpacity->SetValue(FParaOpacity / 1000.0L);
    Dialog.DefOpacities[rvafcaParagraph] = FParaOpacity;
  }
  Dialog.SetPadding(FPadding, FUsePadding, Editor->GetStyle());
  Dialog.UpdateOpacityUI();
  // If AllowApplyingTo leaves nothing that fits the caret's position, the command beeps and ends
  // without showing the dialog.
  if (Dialog.cmb->Count() == 0) {
    MessageBeep(0);
    return;
  }
  // Without a definite colour nothing is applied, even if the opacity or padding was changed.
  if (Dialog.ShowModal() != mrOk || Dialog.Fill.Indeterminate) return;
  // A negative opacity means "keep the existing one". It stays at -1 outside the full and HTML
  // interfaces or when the box is indeterminate.
  TRVOpacity Opacity = -1;
  if ((Panel->UserInterface == rvauiFull || Panel->UserInterface == rvauiHTML) &&
      !Dialog.Fill.seOpacity->GetIndeterminate())
    Opacity = static_cast<TRVOpacity>(std::nearbyint(Dialog.Fill.seOpacity->GetValue() * 1000));
  const bool OpacitySet = Opacity != -1;
  const TColor Color = Dialog.Fill.GetChosenColor();
  switch (Dialog.GetTarget()) {
    case rvafcaText: {
      // A temporary action does the work with its own interface switched off, so no second colour
      // choice is shown. Opacity is not passed on for text.
      TrvActionFontBackColor A(nullptr);
      A.SetControlPanel(FControlPanel);
      A.SetControl(Editor);
      A.SetUserInterface(rvacNone);
      A.SetColor(Color);
      A.ApplyColor(Editor, 0);
      break;
    }
    case rvafcaParagraph: {
      // The padding is read back only for this target and replaces the values gathered by the
      // walk. The setters below copy both rectangles into the temporary action, and sides not in
      // use keep each paragraph's padding.
      Dialog.GetPadding(FPadding, FUsePadding);
      TrvActionParaColorAndPadding A(nullptr);
      A.SetControlPanel(FControlPanel);
      A.SetControl(Editor);
      A.SetUserInterface(rvacNone);
      A.SetColor(Color);
      A.SetOpacity(Opacity);
      A.SetPadding(&FPadding);
      A.SetUsePadding(&FUsePadding);
      A.ApplyColor(Editor, 0);
      break;
    }
    case rvafcaCell: SetCellsColor(TableEditor, Table, Color, OpacitySet, Opacity); break;
    case rvafcaTable: {
      if (!TableEditor || !Table) break;  // the choice is offered only at a table
      TableEditor->BeginUndoGroup(rvutModifyItem);
      // The changes made until the mode is switched off form one undo step, so a single undo takes
      // back both colour and opacity. Change is called after the group is closed.
      TableEditor->SetUndoGroupMode(/*GroupUndo=*/true);
      Table->SetColor(rvtcColor, Color);
      if (OpacitySet) Table->SetOpacity(Opacity);
      TableEditor->SetUndoGroupMode(/*GroupUndo=*/false);
      TableEditor->Change();
      break;
    }
    default: break;
  }
}
