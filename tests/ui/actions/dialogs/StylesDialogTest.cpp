// The styles dialog and the commands that open it: adding, renaming (the name rules), re-parenting
// (no circle offered) and deleting templates, adding standard ones (Normal comes first), editing a
// template through the font and paragraph dialogs (only what is left determined becomes its own),
// the Reset links; the manager's OK as one undo step and its Cancel leaving the document and the
// undo list alone; a template made from the caret; importing through the dialogs, with the
// messages for files that do not load or hold no templates.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgTreeView.h"
#include "platform/ui/FontCombos.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StdDialogs.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStyleTemplateActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/RVStyleTransfer.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVHypDlg.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"
#include "ui/actions/dialogs/RVStyleImportDlg.h"
#include "ui/actions/dialogs/RVStylesDlg.h"

namespace fs = std::filesystem;

// The answers below name only the dialogs a test expects; the others stay empty on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

struct StylesDialog : EditorOnPanel {
  TComponent Form{nullptr};
  TRVStyleTemplate *Normal = nullptr, *Heading = nullptr;
  std::vector<std::pair<UnicodeString, int>> Messages;
  decltype(RVAMessageBoxProc) SavedBox;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Editor.SetUseStyleTemplates(/*Value=*/true);
    Normal = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnNormal, 0, Normal, nullptr, nullptr, nullptr, &Sheet);
    Heading = Sheet.StyleTemplates()->Add();
    InitStandardStyleTemplate(rvssnHeadingN, 1, Heading, nullptr, nullptr, nullptr, &Sheet);
    Editor.AddNL(u"first", 0, 0);
    Editor.AddNL(u"second", 0, 0);
    Editor.Format();
    Editor.SetSelectionBounds(0, 1, 0, 1);
    Editor.ApplyStyleTemplate(Index(Heading), /*Recursive=*/true);
    Editor.SetSelectionBounds(1, 1, 1, 1);
    Editor.ApplyStyleTemplate(Index(Normal), /*Recursive=*/true);
    SavedBox = RVAMessageBoxProc;
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int Flags) {
      Messages.emplace_back(Text, Flags);
      return IDOK;
    };
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    FileDialogHook = nullptr;
    RVAMessageBoxProc = SavedBox;
  }
  int Index(TRVStyleTemplate* T) { return Sheet.StyleTemplates()->FindById(T->GetId()); }
  int UndoSteps() {
    TRVUndoList* l = Editor.GetEditRVData()->GetUndoList();
    return l ? l->Count() : 0;
  }
  const void* TopStep() {
    TRVUndoList* l = Editor.GetEditRVData()->GetUndoList();
    return l && l->Count() ? static_cast<const void*>(l->Items(l->Count() - 1)) : nullptr;
  }
  TFontInfo* FontOf(int ItemNo) { return Sheet.TextStyles()->Items(Editor.GetRVData()->GetItemStyle(ItemNo)); }
  // Each kind of dialog answered by its own handler (others are cancelled).
  struct Answers {
    std::function<void(TfrmRVStyles&)> Styles;
    std::function<void(TfrmRVList&)> List;
    std::function<void(TfrmRVFont&)> Font;
    std::function<void(TfrmRVPara&)> Para;
    std::function<void(TfrmRVStyleImport&)> Import;
    std::function<void(TfrmRVHypHoverProp&)> Hover;
  };
  static void Answer(Answers a) {
    TDlgForm::ShowModalHook = [a](TDlgForm& F) {
      if (auto* d = dynamic_cast<TfrmRVStyles*>(&F); d && a.Styles) a.Styles(*d);
      if (auto* d = dynamic_cast<TfrmRVList*>(&F); d && a.List) a.List(*d);
      if (auto* d = dynamic_cast<TfrmRVFont*>(&F); d && a.Font) a.Font(*d);
      if (auto* d = dynamic_cast<TfrmRVPara*>(&F); d && a.Para) a.Para(*d);
      if (auto* d = dynamic_cast<TfrmRVStyleImport*>(&F); d && a.Import) a.Import(*d);
      if (auto* d = dynamic_cast<TfrmRVHypHoverProp*>(&F); d && a.Hover) a.Hover(*d);
    };
  }
  static TRVStyleTemplate* Named(TfrmRVStyles& D, const UnicodeString& Name) {
    return D.StyleTemplates()->FindItemByName(Name);
  }
  static void Rename(TfrmRVStyles& D, const UnicodeString& Text) {
    D.txtStyleName->SetText(Text);
    D.ApplyName();
  }
};

TEST_F(StylesDialog, InitTreeAndTheNameRules) {
  TfrmRVStyles D(nullptr, nullptr);
  Editor.SetSelectionBounds(0, 2, 0, 2);
  D.Init(&Editor, nullptr);
  // The copy keeps the Ids; the caret's paragraph template is current.
  ASSERT_EQ(D.StyleTemplates()->Count(), 2);
  EXPECT_EQ(Named(D, u"heading 1")->GetId(), Heading->GetId());
  EXPECT_EQ(D.GetCurrentStyleTemplate(), Named(D, u"heading 1"));
  EXPECT_FALSE(D.txtStyleName->GetEnabled());  // standard names are not edited
  // Root, Normal, heading 1 under Normal.
  EXPECT_EQ(D.tv->Count(), 3);

  D.SelectStyleTemplate(Named(D, u"Normal"));
  EXPECT_FALSE(D.cmbParent->GetEnabled());
  EXPECT_FALSE(D.btnDelete->GetEnabled());
  D.AddCustomStyle();
  TRVStyleTemplate* T = D.GetCurrentStyleTemplate();
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->GetParent(), Named(D, u"Normal"));
  EXPECT_TRUE(D.txtStyleName->GetEnabled());
  D.AddCustomStyle();  // a sibling to clash with
  TRVStyleTemplate* Other = D.GetCurrentStyleTemplate();
  Rename(D, u"Taken");
  D.SelectStyleTemplate(T);

  struct Case {
    const char16_t* Typed;
    const char16_t* Name;
  };
  const Case cases[] = {
      {u"  Mine  ", u"Mine"},        {u"Normal", u"Normal_"},
      {u"heading 1", u"heading 1_"}, {u"Heading 1", u"Heading 1"},  // not a stored standard name
      {u"a\\b{c}", u"a/b(c)"},       {u"Default Paragraph Font", u"Default Paragraph Font_"},
      {u"Taken", u"Taken_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UnicodeToUtf8(c.Typed));
    Rename(D, c.Typed);
    EXPECT_EQ(T->GetName(), c.Name);
    EXPECT_EQ(D.tv->NodeText(D.tv->GetSelected()), c.Name);
  }
  // An empty name takes the next name of the pattern.
  Rename(D, u"");
  EXPECT_EQ(T->GetName().substr(0, 6), u"Style ");
  EXPECT_NE(T->GetName(), Other->GetName());
}

TEST_F(StylesDialog, ReparentOffersNoCircleAndDeleteHandsChildrenOn) {
  TfrmRVStyles D(nullptr, nullptr);
  D.Init(&Editor, nullptr);
  D.SelectStyleTemplate(Named(D, u"Normal"));
  D.AddCustomStyle();
  TRVStyleTemplate* A = D.GetCurrentStyleTemplate();
  Rename(D, u"A");
  D.AddCustomStyle();  // B based on A
  TRVStyleTemplate* B = D.GetCurrentStyleTemplate();
  Rename(D, u"B");
  ASSERT_EQ(B->GetParent(), A);

  // A's parent list holds neither A nor B.
  D.SelectStyleTemplate(A);
  for (int i = 0; i < D.cmbParent->Count(); ++i) {
    EXPECT_NE(D.cmbParent->ItemText(i), u"A");
    EXPECT_NE(D.cmbParent->ItemText(i), u"B");
  }
  EXPECT_EQ(D.cmbParent->ItemText(D.cmbParent->GetItemIndex()), GetStyleTemplateDisplayName(u"Normal", true, nullptr));
  // B re-parented to heading 1 through its list.
  D.SelectStyleTemplate(B);
  const UnicodeString h1 = GetStyleTemplateDisplayName(u"heading 1", /*AddStandardSuffix=*/true, nullptr);
  int at = -1;
  for (int i = 0; i < D.cmbParent->Count(); ++i)
    if (D.cmbParent->ItemText(i) == h1) at = i;
  ASSERT_GE(at, 0);
  D.cmbParent->SetItemIndex(at);
  EXPECT_EQ(B->GetParent(), Named(D, u"heading 1"));
  EXPECT_EQ(D.GetCurrentStyleTemplate(), B);
  D.cmbParent->SetItemIndex(0);  // (None)
  EXPECT_EQ(B->GetParent(), nullptr);
  D.cmbParent->SetItemIndex(D.cmbParent->Count() - 1);
  B->SetParentId(A->GetId());

  // Deleting A hands B to A's parent; A's Id is never taken again.
  D.SelectStyleTemplate(A);
  const TRVStyleTemplateId gone = A->GetId();
  D.DeleteCurrent();
  EXPECT_EQ(D.StyleTemplates()->FindItemById(gone), nullptr);
  EXPECT_EQ(B->GetParent(), Named(D, u"Normal"));
  EXPECT_EQ(D.GetCurrentStyleTemplate(), Named(D, u"Normal"));
  D.AddCustomStyle();
  EXPECT_NE(D.GetCurrentStyleTemplate()->GetId(), gone);
}

TEST_F(StylesDialog, StandardHeadingOnAnEmptyCollectionAddsNormalFirst) {
  Sheet.StyleTemplates()->Clear();
  TfrmRVStyles D(nullptr, nullptr);
  D.Init(&Editor, nullptr);
  const UnicodeString wanted = GetLocalizedStandardStyleName(rvssnHeadingN, 2, nullptr);
  int offered = 0;
  Answer({.List = [&](TfrmRVList& L) {
    offered = L.Count();
    for (int i = 0; i < L.Count(); ++i)
      if (L.ItemText(i) == wanted) L.SetItemIndex(i);
    L.PressOk();
  }});
  D.AddStandardStyle();
  EXPECT_EQ(offered, RVStandardStyleCount - 1 + 9);
  ASSERT_EQ(D.StyleTemplates()->Count(), 2);
  TRVStyleTemplate* N = Named(D, u"Normal");
  TRVStyleTemplate* H = Named(D, u"heading 2");
  ASSERT_NE(N, nullptr);
  ASSERT_NE(H, nullptr);
  EXPECT_EQ(H->GetParent(), N);
  EXPECT_EQ(H->GetNext(), N);
  EXPECT_EQ(D.GetCurrentStyleTemplate(), H);
  // Offered again, heading 2 and Normal are left out.
  Answer({.List = [&](TfrmRVList& L) {
    offered = L.Count();
    L.PressCancel();
  }});
  D.AddStandardStyle();
  EXPECT_EQ(offered, RVStandardStyleCount - 2 + 8);
  EXPECT_EQ(D.StyleTemplates()->Count(), 2);
}

TEST_F(StylesDialog, EditingThroughTheFontAndParagraphDialogs) {
  TfrmRVStyles D(nullptr, nullptr);
  D.Init(&Editor, nullptr);
  D.SelectStyleTemplate(Named(D, u"Normal"));
  D.AddCustomStyle();
  TRVStyleTemplate* T = D.GetCurrentStyleTemplate();
  T->ValidTextProperties.Clear();
  T->ValidTextProperties.Include(rvfiBiDiMode);  // in the font mask, but no control sets it
  T->ValidParaProperties.Clear();
  bool sawMixed = false;
  Answer({.Font =
              [&](TfrmRVFont& F) {
                sawMixed = F.cbB->GetState() == dcsGrayed && F.cbI->GetState() == dcsGrayed &&
                           F.cmbFont->GetCaption().empty() && F.cmbSize->GetCaption().empty();
                F.cbB->SetState(dcsChecked);
                F.cmbSize->SetCaption(u"12.5");
                F.btnOk->Click();
              },
          .Para =
              [&](TfrmRVPara& P) {
                P.seLeftIndent->SetValue(20);
                P.btnOk->Click();
              }});
  D.DescriptionLink(1);
  EXPECT_TRUE(sawMixed);
  EXPECT_TRUE(T->ValidTextProperties.Contains(rvfiBold));
  EXPECT_TRUE(T->ValidTextProperties.Contains(rvfiSize));
  EXPECT_FALSE(T->ValidTextProperties.Contains(rvfiItalic));
  EXPECT_FALSE(T->ValidTextProperties.Contains(rvfiBiDiMode));
  EXPECT_TRUE(T->TextStyle()->Style.Contains(fsBold));
  EXPECT_EQ(T->TextStyle()->SizeDouble, 25);

  D.DescriptionLink(3);
  EXPECT_TRUE(T->ValidParaProperties.Contains(rvpiLeftIndent));
  EXPECT_FALSE(T->ValidParaProperties.Contains(rvpiSpaceBefore));
  EXPECT_EQ(T->ParaStyle()->LeftIndent, 20);  // pixels shown, pixels stored

  // Reset on a template with a parent gives the values back to the parent.
  D.DescriptionLink(2);
  EXPECT_TRUE((T->ValidTextProperties * RVFontDialogMask()).Empty());
  D.DescriptionLink(4);
  EXPECT_FALSE(T->ValidParaProperties.Contains(rvpiLeftIndent));
  // Cancelling a dialog changes nothing.
  Answer({.Font = [](TfrmRVFont& F) {
    F.cbI->SetState(dcsChecked);
    F.btnCancel->Click();
  }});
  D.DescriptionLink(1);
  EXPECT_FALSE(T->ValidTextProperties.Contains(rvfiItalic));
}

// The link look under the mouse through its dialog: what the template defines is shown, the rest
// mixed; only what comes back determined is written, and the other properties stay defined.
TEST_F(StylesDialog, EditingTheLinkLookUnderTheMouse) {
  TfrmRVStyles D(nullptr, nullptr);
  D.Init(&Editor, nullptr);
  D.SelectStyleTemplate(Named(D, u"Normal"));
  D.AddCustomStyle();
  TRVStyleTemplate* T = D.GetCurrentStyleTemplate();
  TRVSTFontInfo* S = T->TextStyle();
  T->ValidTextProperties = TRVFontInfoProperties{rvfiBold, rvfiHoverColor};
  S->HoverColor = clRed;
  S->HoverEffects.Include(rvheUnderline);  // not defined by the template: shown grayed

  bool shownAsDefined = false;
  Answer({.Hover = [&](TfrmRVHypHoverProp& F) {
    shownAsDefined = !F.cmbHoverText->GetIndeterminate() && F.cmbHoverText->GetChosenColor() == clRed &&
                     F.cmbHoverTextBack->GetIndeterminate() && F.cmbHoverUnderlineColor->GetIndeterminate() &&
                     F.cbHoverUnderline->GetState() == dcsGrayed;
    F.cmbHoverText->SetIndeterminate(true);
    F.cmbHoverTextBack->SetChosenColor(clYellow);
    F.cbHoverUnderline->SetState(dcsUnchecked);
    F.btnOk->Click();
  }});
  D.DescriptionLink(7);
  EXPECT_TRUE(shownAsDefined);
  EXPECT_EQ(T->ValidTextProperties, (TRVFontInfoProperties{rvfiBold, rvfiHoverBackColor, rvfiHoverUnderline}));
  EXPECT_EQ(S->HoverBackColor, clYellow);
  EXPECT_FALSE(S->HoverEffects.Contains(rvheUnderline));

  // "As normal" leaves the three colours to the normal ones: none of them comes back defined.
  Answer({.Hover = [](TfrmRVHypHoverProp& F) {
    F.cbAsNormal->SetChecked(true);
    F.AsNormalClick();
    EXPECT_FALSE(F.cmbHoverTextBack->GetEnabled());
    F.cbHoverUnderline->SetState(dcsChecked);
    F.btnOk->Click();
  }});
  D.DescriptionLink(7);
  EXPECT_EQ(T->ValidTextProperties, (TRVFontInfoProperties{rvfiBold, rvfiHoverUnderline}));
  EXPECT_TRUE(S->HoverEffects.Contains(rvheUnderline));

  // Cancel writes nothing.
  Answer({.Hover = [](TfrmRVHypHoverProp& F) {
    F.cmbHoverText->SetChosenColor(clGreen);
    F.btnCancel->Click();
  }});
  D.DescriptionLink(7);
  EXPECT_EQ(T->ValidTextProperties, (TRVFontInfoProperties{rvfiBold, rvfiHoverUnderline}));
}

TEST_F(StylesDialog, ManagerOkIsOneUndoStepAndCancelLeavesTheUndoList) {
  TrvActionStyleTemplates Action(&Form);
  const int steps = UndoSteps();
  const void* top = TopStep();
  // Cancel after changes and an added template: nothing reaches the document.
  Answer({.Styles = [](TfrmRVStyles& D) {
    Named(D, u"heading 1")->TextStyle()->SizeDouble = 60;
    D.AddCustomStyle();
    D.btnCancel->Click();
  }});
  Action.ExecuteTarget(&Editor);
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_EQ(TopStep(), top);
  EXPECT_EQ(Sheet.StyleTemplates()->Count(), 2);
  EXPECT_NE(FontOf(0)->SizeDouble, 60);

  // OK: the changed template reformats its text, as one step that undo takes back.
  const int before = FontOf(0)->SizeDouble;
  Answer({.Styles = [](TfrmRVStyles& D) {
    Named(D, u"heading 1")->TextStyle()->SizeDouble = 60;
    D.btnOk->Click();
  }});
  Action.ExecuteTarget(&Editor);
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(FontOf(0)->SizeDouble, 60);
  EXPECT_EQ(Sheet.StyleTemplates()->FindItemByName(u"heading 1")->TextStyle()->SizeDouble, 60);
  Editor.Undo();
  EXPECT_EQ(FontOf(0)->SizeDouble, before);
}

TEST_F(StylesDialog, EnabledOnlyWhereTheDocumentUsesTemplates) {
  TrvActionStyleTemplates Manager(&Form);
  TrvActionAddStyleTemplate Add(&Form);
  Manager.UpdateTarget(&Editor);
  Add.UpdateTarget(&Editor);
  EXPECT_TRUE(Manager.GetEnabled());
  EXPECT_TRUE(Add.GetEnabled());
  Editor.SetUseStyleTemplates(/*Value=*/false);
  Manager.UpdateTarget(&Editor);
  Add.UpdateTarget(&Editor);
  EXPECT_FALSE(Manager.GetEnabled());
  EXPECT_FALSE(Add.GetEnabled());
}

TEST_F(StylesDialog, AddStyleFromTheCaret) {
  // Bold text on a Normal paragraph: the new template is bold, based on Normal.
  Editor.SetSelectionBounds(1, 1, 1, 7);
  Editor.ApplyTextStyle(0);
  TFontInfo* bold = Sheet.TextStyles()->Add();
  bold->Assign(FontOf(1));
  bold->Style.Include(fsBold);
  Editor.ApplyTextStyle(Sheet.TextStyles()->Count() - 1);
  Editor.SetSelectionBounds(1, 3, 1, 3);

  // Without a manager action on the form: a beep and no dialog.
  {
    TComponent Lonely{nullptr};
    TrvActionAddStyleTemplate Add(&Lonely);
    bool shown = false;
    Answer({.Styles = [&](TfrmRVStyles&) { shown = true; }});
    const int beeps = MessageBeepCount();
    Add.ExecuteTarget(&Editor);
    EXPECT_FALSE(shown);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
  }

  TrvActionStyleTemplates Manager(&Form);
  TrvActionAddStyleTemplate Add(&Form);
  bool checked = false;
  Answer({.Styles = [&](TfrmRVStyles& D) {
    TRVStyleTemplate* T = D.GetCurrentStyleTemplate();
    ASSERT_NE(T, nullptr);
    EXPECT_TRUE(T->ValidTextProperties.Contains(rvfiBold));
    EXPECT_FALSE(T->ValidTextProperties.Contains(rvfiFontName));
    EXPECT_EQ(T->GetParent(), Named(D, u"Normal"));
    EXPECT_TRUE(D.txtStyleName->GetEnabled());
    checked = true;
    D.txtStyleName->SetText(u"Loud");
    D.btnOk->Click();  // the typed name is taken with OK
  }});
  const int steps = UndoSteps();
  Add.ExecuteTarget(&Editor);
  EXPECT_TRUE(checked);
  EXPECT_EQ(UndoSteps(), steps + 1);
  TRVStyleTemplate* Loud = Sheet.StyleTemplates()->FindItemByName(u"Loud");
  ASSERT_NE(Loud, nullptr);
  EXPECT_TRUE(Loud->TextStyle()->Style.Contains(fsBold));

  // Text formatted exactly as its templates: nothing of its own.
  Editor.SetSelectionBounds(0, 2, 0, 2);
  Answer({.Styles = [&](TfrmRVStyles& D) {
    TRVStyleTemplate* T = D.GetCurrentStyleTemplate();
    EXPECT_TRUE(T->ValidTextProperties.Empty());
    EXPECT_TRUE(T->ValidParaProperties.Empty());
    EXPECT_EQ(T->GetParent(), Named(D, u"heading 1"));
    D.btnCancel->Click();
  }});
  Add.ExecuteTarget(&Editor);
}

TEST_F(StylesDialog, ImportThroughTheDialogsAndItsErrors) {
  const fs::path dir = fs::temp_directory_path() / ("stylesdlg-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A style file with one new template and one the document has.
  TRVStyle Source{nullptr};
  TRVStyleTemplate* sNormal = Source.StyleTemplates()->Add();
  sNormal->SetName(u"Normal");
  TRVStyleTemplate* sQuote = Source.StyleTemplates()->Add();
  sQuote->SetName(u"Quote it");
  sQuote->SetParentId(sNormal->GetId());
  const UnicodeString file = Utf8ToUnicode((dir / "in.rvst").string());
  ASSERT_TRUE(RVExportStyleTemplates(Source.StyleTemplates(), rvstuPixels, file));

  TfrmRVStyles D(nullptr, nullptr);
  D.Init(&Editor, nullptr);
  UnicodeString chosenFile = file;
  int filter = 1;
  FileDialogHook = [&](TFileDialogRequest& r) {
    EXPECT_EQ(r.Kind, fdkOpen);
    r.FileName = chosenFile;
    r.FilterIndex = filter;
    return true;
  };
  int listed = 0, newOnes = 0;
  Answer({.Import = [&](TfrmRVStyleImport& I) {
    listed = I.lst->Count();
    for (int i = 0; i < listed; ++i) newOnes += I.IsNew(i);
    I.SetChecks(TfrmRVStyleImport::swOld, /*Checked=*/false);  // only the new one
    I.rbRename->SetChecked(true);
    I.btnOk->Click();
  }});
  D.Import();
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(newOnes, 1);
  TRVStyleTemplate* Q = Named(D, u"Quote it");
  ASSERT_NE(Q, nullptr);
  EXPECT_EQ(Q->GetParent(), Named(D, u"Normal"));
  EXPECT_EQ(D.StyleTemplates()->Count(), 3);
  EXPECT_TRUE(Messages.empty());

  // Exported through the save dialog, the file holds the three templates; a folder that is not
  // there is told as an error.
  UnicodeString saveTo = Utf8ToUnicode((dir / "out.rvst").string());
  FileDialogHook = [&](TFileDialogRequest& r) {
    EXPECT_EQ(r.Kind, fdkSave);
    EXPECT_EQ(r.DefaultExt, u"rvst");
    r.FileName = saveTo;
    return true;
  };
  D.Export();
  std::ifstream exported(dir / "out.rvst");
  const std::string text((std::istreambuf_iterator<char>(exported)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("STItemCount=3"), std::string::npos);
  EXPECT_TRUE(Messages.empty());
  saveTo = Utf8ToUnicode((dir / "no" / "out.rvst").string());
  D.Export();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].second & MB_ICONERROR, MB_ICONERROR);
  Messages.clear();
  FileDialogHook = [&](TFileDialogRequest& r) {
    r.FileName = chosenFile;
    r.FilterIndex = filter;
    return true;
  };

  // A file that is not there, and one without templates.
  chosenFile = Utf8ToUnicode((dir / "gone.rvst").string());
  D.Import();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].first, u"Error loading file");
  std::ofstream(dir / "empty.rvst") << "[Other]\r\nA=1\r\n";
  chosenFile = Utf8ToUnicode((dir / "empty.rvst").string());
  D.Import();
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1].first, u"This file contains no styles");
  EXPECT_EQ(Messages[1].second & MB_ICONWARNING, MB_ICONWARNING);
  // An RTF file read as such.
  std::ofstream(dir / "doc.rtf") << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                                    "{\\s1\\sbasedon0\\snext0\\b Fancy;}}\\pard\\plain\\s1 x\\par}";
  chosenFile = Utf8ToUnicode((dir / "doc.rtf").string());
  filter = 3;
  Answer({.Import = [&](TfrmRVStyleImport& I) { I.btnOk->Click(); }});
  D.Import();
  EXPECT_NE(Named(D, u"Fancy"), nullptr);
  EXPECT_EQ(Messages.size(), 2u);
  fs::remove_all(dir);
}

}  // namespace
