/*
 * Edits a private copy of an editor's style templates, held in the collection of the sheet that
 * also formats the description; the editor itself is only read. Init fills the copy, BuildTree
 * shows it by parentage, tvChange makes the selected node's template current, and
 * UpdateStyleTemplateInfo loads it into the fields. Most fields write back at once, but a typed
 * name waits for ApplyName, which must run before the selection moves or a command starts. Changes
 * of parent, kind or membership rebuild the tree, and FUpdating keeps the form's own changes to
 * its controls from being taken for the user's.
 */
#include "ui/actions/dialogs/RVStylesDlg.h"

#include <algorithm>
#include <cmath>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/DlgTreeView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/RVStyleDescriptions.h"
#include "ui/actions/RVStyleTransfer.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVHypDlg.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"
#include "ui/actions/dialogs/RVStyleImportDlg.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVStyles, TfrmRVBase)

namespace {

// The description's sheet: text styles 0 normal, 1 strong, 2 link, 3 peripheral, 4 sample,
// 5 title; paragraph styles 0 plain, 1 centred, 2 sample.
void InitDescriptionSheet(TRVStyle* S, TRVAControlPanel* Panel) {
  S->TextStyles()->Clear();
  S->ParaStyles()->Clear();
  const UnicodeString name = Panel ? Panel->DialogFontName : UnicodeString(u"Tahoma");
  const int size = Panel ? Panel->DialogFontSize : 8;
  for (int i = 0; i < 6; ++i) {
    TFontInfo* f = S->TextStyles()->Add();
    f->FontName = name;
    // SizeDouble counts half points, so a dialog font of size 8 is stored as 16.
    f->SizeDouble = size * 2;
  }
  S->TextStyles()->Items(1)->Style.Include(fsBold);
  TFontInfo* link = S->TextStyles()->Items(2);
  link->Style.Include(fsUnderline);
  link->Color = clBlue;
  link->Jump = true;
  S->TextStyles()->Items(3)->Color = clBtnShadow;
  S->TextStyles()->Items(5)->Style.Include(fsBold);
  // One and a half times the normal size, rounded to a whole point before doubling: 8 gives 12 and
  // is stored as 24; 9 gives 13.5, rounds to 14 and is stored as 28.
  S->TextStyles()->Items(5)->SizeDouble = static_cast<int>(std::lround(size * 3.0 / 2.0)) * 2;
  for (int i = 0; i < 3; ++i) S->ParaStyles()->Add();
  S->ParaStyles()->Items(1)->Alignment = rvaCenter;
}

UnicodeString Msg(TRVAMessageID Id, TRVAControlPanel* Panel) { return GetRVAMessage(Id, Panel); }

// A template's text and paragraph properties that the Reset links restore.
void ResetFontProperties(TRVSTFontInfo* S) {
  // A newly built style supplies the defaults. Only values are reset here; whether the template
  // defines them is up to ValidTextProperties, which DescriptionLink changes alongside.
  TRVSTFontInfo def(nullptr);
  TRVAFontValues v;
  v.ReadFrom(&def);
  S->Style = def.Style;
  v.ApplyTo(S);
  S->UnderlineType = def.UnderlineType;
  S->UnderlineColor = def.UnderlineColor;
  S->BiDiMode = def.BiDiMode;
}

void ResetParaProperties(TRVSTParaInfo* P) {
  // Borders and background are left alone, because they have a reset link of their own that uses
  // ResetBorderProperties.
  TRVSTParaInfo def(nullptr);
  P->Alignment = def.Alignment;
  P->FirstIndent = def.FirstIndent;
  P->LeftIndent = def.LeftIndent;
  P->RightIndent = def.RightIndent;
  P->SetSpaceBefore(def.GetSpaceBefore());
  P->SetSpaceAfter(def.GetSpaceAfter());
  P->LineSpacing = def.LineSpacing;
  P->LineSpacingType = def.LineSpacingType;
  P->OutlineLevel = def.OutlineLevel;
  P->Options = def.Options;
  P->BiDiMode = def.BiDiMode;
  P->Tabs()->Clear();
}

void ResetBorderProperties(TRVSTParaInfo* P) {
  TRVSTParaInfo def(nullptr);
  P->Border()->Assign(def.Border());
  P->Background()->Assign(def.Background());
}

// The combined paragraph and text kind counts as a paragraph kind; the two families matter when a
// template changes its kind under a parent.
bool IsParaKind(TRVStyleTemplateKind k) { return k != rvstkText; }

}  // namespace

// Two pairs of sheet and viewer are set up: rvs with rv holds the edited templates and shows the
// description, while rvsImport with rvImport only receives files being loaded. The visible viewer
// is a plain pointer because rvHost takes charge of it.
TfrmRVStyles::TfrmRVStyles(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors),
      rvs(std::make_unique<TRVStyle>(nullptr)),
      rv(new TViroZere(nullptr)),
      rvsImport(std::make_unique<TRVStyle>(nullptr)),
      rvImport(std::make_unique<TViroZere>(nullptr)) {
  InitDescriptionSheet(rvs.get(), GetControlPanel());
  rv->SetStyle(rvs.get());
  rv->OnJump = [this](TObject*, int id) { RunDlgHandler([&] { rvJump(id); }); };
  rvImport->SetStyle(rvsImport.get());
  rvImport->SetUseStyleTemplates(/*Value=*/true);

  tv = new TDlgTreeView(this);
  tv->SetMinimumWidth(200);
  gb = new TDlgGroupBox(this);
  lblName = new TDlgLabel(this);
  txtStyleName = new TDlgEdit(this);
  lblName->SetFocusControl(txtStyleName);
  lblStyleType = new TDlgLabel(this);
  cmbStyleType = new TDlgComboBox(this);
  lblStyleType->SetFocusControl(cmbStyleType);
  lblParent = new TDlgLabel(this);
  cmbParent = new TDlgComboBox(this);
  lblParent->SetFocusControl(cmbParent);
  lblNext = new TDlgLabel(this);
  cmbNext = new TDlgComboBox(this);
  lblNext->SetFocusControl(cmbNext);
  cbQuickAccess = new TDlgCheckBox(this);
  lblDescr = new TDlgLabel(this);
  rvHost = new TDlgWinControlHost(this, rv);
  rvHost->SetMinimumWidth(300);
  lblDescr->SetFocusControl(rvHost);
  gb->Place(lblName, 0, 0);
  gb->Place(txtStyleName, 0, 1);
  gb->Place(lblStyleType, 1, 0);
  gb->Place(cmbStyleType, 1, 1);
  gb->Place(lblParent, 2, 0);
  gb->Place(cmbParent, 2, 1);
  gb->Place(lblNext, 3, 0);
  gb->Place(cmbNext, 3, 1);
  gb->Place(cbQuickAccess, 4, 0, 1, 2);
  gb->Place(lblDescr, 5, 0, 1, 2);
  gb->Place(rvHost, 6, 0, 1, 2);
  gb->SetColumnStretch(1, 1);
  gb->SetRowStretch(6, 1);

  btnAdd = new TDlgButton(this);
  btnDelete = new TDlgButton(this);
  btnImport = new TDlgButton(this);
  btnExport = new TDlgButton(this);
  Place(tv, 0, 0, 1, 4);
  Place(gb, 0, 4, 2, 1);
  Place(btnAdd, 1, 0);
  Place(btnDelete, 1, 1);
  Place(btnImport, 1, 2);
  Place(btnExport, 1, 3);
  SetRowStretch(0, 1);
  SetColumnStretch(4, 1);
  // OK gets no modal result of its own, since its OnClick has to store the typed name before the
  // form closes with mrOk.
  AddOkCancelButtons(btnOk, btnCancel, mrNone);
  SetClientSize(574, 543);

  // The items are created without text. Localize captions them by position, 0 for custom and 1 for
  // standard, so their order here must match.
  pmAdd = std::make_unique<TPopupMenu>(nullptr);
  pmAdd->Add(UnicodeString(), [this](TObject*) { RunDlgHandler([this] { AddCustomStyle(); }); });
  pmAdd->Add(UnicodeString(), [this](TObject*) { RunDlgHandler([this] { AddStandardStyle(); }); });

  tv->OnChange = [this](TObject*) { tvChange(); };
  cmbStyleType->OnChange = [this](TObject*) { cmbStyleTypeChange(); };
  cmbParent->OnChange = [this](TObject*) { cmbParentChange(); };
  cmbNext->OnChange = [this](TObject*) { cmbNextChange(); };
  cbQuickAccess->OnClick = [this](TObject*) { cbQuickAccessClick(); };
  btnAdd->OnClick = [this](TObject*) {
    ApplyName();
    // The button's bounds are relative to the form, so the form's screen position is added to
    // them. The menu opens at the button's lower left corner, or lower right in a right-to-left
    // form.
    const TRect r = DlgControlBounds(btnAdd);
    const TRect f = DlgFormScreenRect(this);
    const bool rtl = GetRightToLeft();
    pmAdd->Popup(f.Left + (rtl ? r.Right : r.Left), f.Top + r.Bottom);
  };
  btnDelete->OnClick = [this](TObject*) { DeleteCurrent(); };
  btnImport->OnClick = [this](TObject*) { Import(); };
  btnExport->OnClick = [this](TObject*) { Export(); };
  btnOk->OnClick = [this](TObject*) {
    ApplyName();
    SetModalResult(mrOk);
  };
  SetActiveControl(tv);
  FormCreate();
}

TfrmRVStyles::~TfrmRVStyles() {
  // The viewers go before their sheets and before the form's widgets.
  rvHost->FreeControl();
  rv = nullptr;
  rvImport.reset();
}

void TfrmRVStyles::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(Msg(rvam_st_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  gb->SetCaption(GetRVAMessagePadded(rvam_st_GBStyle, P));
  lblName->SetCaption(Msg(rvam_st_Name, P));
  lblStyleType->SetCaption(Msg(rvam_st_ApplicableTo, P));
  lblParent->SetCaption(Msg(rvam_st_Parent, P));
  lblNext->SetCaption(Msg(rvam_st_Next, P));
  cbQuickAccess->SetCaption(Msg(rvam_st_QuickAccess, P));
  lblDescr->SetCaption(Msg(rvam_st_Descr, P));
  const bool was = FUpdating;
  // Clearing and refilling the list disturbs its selection, so the index is saved and put back
  // while FUpdating keeps cmbStyleTypeChange from acting on it.
  FUpdating = true;
  const int kind = cmbStyleType->GetItemIndex();
  cmbStyleType->Clear();
  // The position in this list is used directly as a TRVStyleTemplateKind, both when a template is
  // shown and when a kind is picked, so the order of these three items must follow the
  // enumeration.
  cmbStyleType->AddItem(Msg(rvam_st_ParaTextStyle, P), rvstkParaText);
  cmbStyleType->AddItem(Msg(rvam_st_ParaStyle, P), rvstkPara);
  cmbStyleType->AddItem(Msg(rvam_st_TextStyle, P), rvstkText);
  cmbStyleType->SetItemIndex(kind);
  FUpdating = was;
  btnAdd->SetCaption(Msg(rvam_st_Add, P) + u" \u25BE");
  btnDelete->SetCaption(Msg(rvam_st_Delete, P));
  btnImport->SetCaption(Msg(rvam_st_Import, P));
  btnExport->SetCaption(Msg(rvam_st_Export, P));
  pmAdd->Items(0).Caption = Msg(rvam_st_AddCustom, P);
  pmAdd->Items(1).Caption = Msg(rvam_st_AddStandard, P);
  StyleTemplates()->DefStyleName = Msg(rvam_st_DefStyleName, P);
  const int charset = GetFontCharset();
  for (int i = 0; i < rvs->TextStyles()->Count(); ++i) rvs->TextStyles()->Items(i)->Charset = charset;
  // For the charsets of right-to-left scripts the description is mirrored: left-aligned paragraph
  // styles become right-aligned, and the centred one stays.
  if (charset == 177 || charset == 178) {
    rv->SetBiDiMode(rvbdRightToLeft);
    for (int i = 0; i < rvs->ParaStyles()->Count(); ++i)
      if (rvs->ParaStyles()->Items(i)->Alignment == rvaLeft) rvs->ParaStyles()->Items(i)->Alignment = rvaRight;
  }
}

TRVStyleTemplateCollection* TfrmRVStyles::StyleTemplates() const { return rvs->StyleTemplates(); }

// StandardStyleTemplates is only borrowed and is used later by AddStandardStyle, so it must live
// as long as the dialog is in use. Without an editor or a style sheet nothing is copied and no
// template is preselected.
void TfrmRVStyles::Init(TCustomViroZereEdit* Editor, TRVStyleTemplateCollection* StandardStyleTemplates) {
  FStandardStyleTemplates = StandardStyleTemplates;
  TRVStyle* es = Editor ? Editor->GetStyle() : nullptr;
  TRVStyleTemplate* current = nullptr;
  if (es) {
    // Ids are copied along with the templates, because the lookups below search the copy by ids
    // taken from the editor's styles.
    StyleTemplates()->AssignStyleTemplates(es->StyleTemplates(), /*CopyIds=*/true);
    rvs->Units = es->Units;
    const int t = Editor->GetCurTextStyleNo();
    // The template of the text style at the caret is preferred; the paragraph's is tried only when
    // that finds nothing.
    if (t >= 0 && t < es->TextStyles()->Count())
      current = StyleTemplates()->FindItemById(es->TextStyles()->Items(t)->StyleTemplateId);
    if (!current) {
      const int p = Editor->GetCurParaStyleNo();
      if (p >= 0 && p < es->ParaStyles()->Count())
        current = StyleTemplates()->FindItemById(es->ParaStyles()->Items(p)->StyleTemplateId);
    }
  }
  StyleTemplates()->ResetNameCounter();
  BuildTree(current);
}

// ---- the tree ------------------------------------------------------------------------------------------

void TfrmRVStyles::AddNodes(int ParentNode, TRVStyleTemplate* Template) {
  // Each node carries its template's address as its value, and tvChange casts it back. The tree
  // therefore has to be rebuilt whenever a template is removed.
  const int n = tv->AddNode(
      ParentNode, GetStyleTemplateDisplayName(Template->GetName(), /*AddStandardSuffix=*/true, GetControlPanel()),
      reinterpret_cast<std::intptr_t>(Template));
  for (TRVStyleTemplate* child : Template->GetChildren()) AddNodes(n, child);
}

void TfrmRVStyles::BuildTree(TRVStyleTemplate* Selected) {
  if (!UseCustomImages) {
    ImageIndices[rvstkParaText] = 1;
    ImageIndices[rvstkPara] = 3;
    ImageIndices[rvstkText] = 2;
  }
  const bool was = FUpdating;
  FUpdating = true;
  tv->BeginUpdate();
  tv->Clear();
  TRVAControlPanel* P = GetControlPanel();
  const int root = tv->AddNode(-1, Msg(rvam_st_ParaAndTextStyles, P));
  int defFont = -1;
  TRVStyleTemplateCollection* C = StyleTemplates();
  for (int i = 0; i < C->Count(); ++i) {
    TRVStyleTemplate* T = C->Items(i);
    // Only templates without a parent start a branch; the others are reached from their parents
    // through AddNodes.
    if (T->GetParent()) continue;
    if (T->GetKind() == rvstkText) {
      // The node for text templates is made when the first one turns up, so it does not appear in
      // a collection that has none.
      if (defFont < 0) defFont = tv->AddNode(root, Msg(rvam_st_DefFont, P));
      AddNodes(defFont, T);
    } else {
      AddNodes(root, T);
    }
  }
  tv->SortChildren(root, /*Recursive=*/true);
  tv->ExpandAll();
  tv->EndUpdate();
  // Without a usable selection the first node under the root is taken, or the root itself when
  // there are no templates.
  int node = Selected ? tv->FindNodeByValue(reinterpret_cast<std::intptr_t>(Selected)) : -1;
  if (node < 0) {
    const std::vector<int> top = tv->NodeChildren(root);
    node = top.empty() ? root : top.front();
  }
  tv->SetSelected(node);
  FUpdating = was;
  // The tree's own change events were suppressed above, so the fields are brought up to date by
  // this direct call. It does nothing if a caller still holds FUpdating.
  tvChange();
}

void TfrmRVStyles::tvChange() {
  if (FUpdating) return;
  // Must come first: the edit box still holds the name of the previous template, and
  // UpdateStyleTemplateInfo is about to replace it.
  ApplyName();
  const int node = tv->GetSelected();
  CurrentStyleTemplate = node >= 0 ? reinterpret_cast<TRVStyleTemplate*>(tv->NodeValue(node)) : nullptr;
  UpdateStyleTemplateInfo();
}

void TfrmRVStyles::SelectStyleTemplate(TRVStyleTemplate* Template) {
  const int node = tv->FindNodeByValue(reinterpret_cast<std::intptr_t>(Template));
  if (node >= 0) tv->SetSelected(node);
}

// ---- the fields ------------------------------------------------------------------------------------------

void TfrmRVStyles::UpdateStyleTemplateInfo() {
  // Having no template is treated like Normal: isStandard is true and standard keeps its initial
  // value, so the name, parent and delete controls are all disabled.
  TRVStyleTemplate* T = CurrentStyleTemplate;
  TRVAControlPanel* P = GetControlPanel();
  TRVStandardStyle standard = rvssnNormal;
  int level = -1;
  const bool isStandard = !T || ParseStandardStyleName(T->GetName(), standard, level);
  const bool isNormal = isStandard && standard == rvssnNormal;
  const bool was = FUpdating;
  FUpdating = true;
  txtStyleName->SetEnabled(!isStandard);
  // The kind can be changed only on a template without children, since children depend on the
  // family of their parent.
  cmbStyleType->SetEnabled(T && T->GetChildren().empty());
  cmbParent->SetEnabled(T && !isNormal);
  btnDelete->SetEnabled(T && !isNormal);
  cmbNext->SetEnabled(T && T->GetKind() != rvstkText);
  cbQuickAccess->SetEnabled(T != nullptr);
  // Remembers whose name the edit box holds. ApplyName writes to this template, not to the current
  // one, so the two must be set together with the text.
  FNameTemplate = T;
  rv->Clear();
  if (T) {
    if (isStandard && standard == rvssnHeadingN) {
      // A standard heading gets its outline level from its number whenever it is shown, so merely
      // selecting heading 2 sets level 2 and marks the property as defined.
      T->ValidParaProperties.Include(rvpiOutlineLevel);
      T->ParaStyle()->OutlineLevel = level;
    }
    // A standard style shows its localized name. That text does not reach the template, because
    // the box is disabled and ApplyName then leaves at once.
    txtStyleName->SetText(isStandard ? GetLocalizedStandardStyleName(standard, level, P) : T->GetName());
    cbQuickAccess->SetChecked(T->QuickAccess);
    cmbStyleType->SetItemIndex(T->GetKind());
    FillParentCombo();
    FillNextCombo();
    DescribeStyleTemplate(T, rvs.get(), rv, P, /*ShowLinks=*/true, ParaBorderImageIndex, ParaImageIndex,
                          HyperlinkImageIndex, FontImageIndex, Images);
  } else {
    txtStyleName->SetText(UnicodeString());
    cmbStyleType->SetItemIndex(-1);
    cmbParent->Clear();
    cmbNext->Clear();
  }
  rv->Format();
  FUpdating = was;
}

void TfrmRVStyles::FillParentCombo() {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  // A text template may only have a text parent, and a paragraph template only one of the two
  // paragraph kinds.
  const TRVStyleTemplateKinds kinds =
      T->GetKind() == rvstkText ? TRVStyleTemplateKinds{rvstkText} : TRVStyleTemplateKinds{rvstkParaText, rvstkPara};
  TStringList list;
  FillStyleTemplateList(StyleTemplates(), &list, /*WithObjects=*/true, GetControlPanel(), T, kinds);
  list.Sort();
  cmbParent->BeginUpdate();
  cmbParent->Clear();
  // Value 0 comes back as a null pointer in cmbParentChange and is stored as parent id -1. It is
  // added after the sorting so that it stays first.
  cmbParent->AddItem(Msg(rvam_si_NoStyle, GetControlPanel()), 0);
  int sel = 0;
  for (int i = 0; i < list.Count(); ++i) {
    auto* t = static_cast<TRVStyleTemplate*>(list.GetObject(i));
    const int at = cmbParent->AddItem(list.Get(i), reinterpret_cast<std::intptr_t>(t));
    if (t == T->GetParent()) sel = at;
  }
  cmbParent->EndUpdate();
  cmbParent->SetItemIndex(sel);
}

void TfrmRVStyles::FillNextCombo() {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  cmbNext->BeginUpdate();
  cmbNext->Clear();
  int sel = -1;
  if (T->GetKind() != rvstkText) {
    TStringList list;
    FillStyleTemplateList(StyleTemplates(), &list, /*WithObjects=*/true, GetControlPanel(), nullptr,
                          TRVStyleTemplateKinds{rvstkParaText, rvstkPara});
    list.Sort();
    // A template with no next style is shown as being followed by itself; cmbNextChange does the
    // reverse and stores -1 when the template itself is picked.
    TRVStyleTemplate* next = T->GetNext() ? T->GetNext() : T;
    for (int i = 0; i < list.Count(); ++i) {
      auto* t = static_cast<TRVStyleTemplate*>(list.GetObject(i));
      const int at = cmbNext->AddItem(list.Get(i), reinterpret_cast<std::intptr_t>(t));
      if (t == next) sel = at;
    }
  }
  cmbNext->EndUpdate();
  cmbNext->SetItemIndex(sel);
}

void TfrmRVStyles::cmbParentChange() {
  if (FUpdating || !CurrentStyleTemplate) return;
  const int i = cmbParent->GetItemIndex();
  if (i < 0) return;
  auto* parent = reinterpret_cast<TRVStyleTemplate*>(cmbParent->ItemValue(i));
  CurrentStyleTemplate->SetParentId(parent ? parent->GetId() : -1);
  // A new parent moves the template in the tree and changes what it inherits, so everything is
  // rebuilt with the same template selected.
  BuildTree(CurrentStyleTemplate);
}

void TfrmRVStyles::cmbNextChange() {
  if (FUpdating || !CurrentStyleTemplate) return;
  const int i = cmbNext->GetItemIndex();
  auto* next = i >= 0 ? reinterpret_cast<TRVStyleTemplate*>(cmbNext->ItemValue(i)) : nullptr;
  CurrentStyleTemplate->SetNextId(next && next != CurrentStyleTemplate ? next->GetId() : -1);
}

void TfrmRVStyles::cbQuickAccessClick() {
  if (FUpdating || !CurrentStyleTemplate) return;
  CurrentStyleTemplate->QuickAccess = cbQuickAccess->GetChecked();
}

void TfrmRVStyles::cmbStyleTypeChange() {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (FUpdating || !T) return;
  const int i = cmbStyleType->GetItemIndex();
  if (i < 0 || i == T->GetKind()) return;
  const auto kind = static_cast<TRVStyleTemplateKind>(i);
  // A parent of the other family cannot stay: a paragraph kind goes under Normal.
  TRVStyleTemplate* parent = T->GetParent();
  if (parent && IsParaKind(parent->GetKind()) != IsParaKind(kind)) {
    // The old parent is let go before the kind changes, so the two families do not meet in one
    // branch. A text template turned into a paragraph one then goes under Normal if that exists;
    // one turned into a text template is left without a parent.
    T->SetParentId(-1);
    TRVStyleTemplate* normal = StyleTemplates()->NormalStyleTemplate();
    T->SetKind(kind);
    if (IsParaKind(kind) && normal && normal != T) T->SetParentId(normal->GetId());
  } else {
    T->SetKind(kind);
  }
  BuildTree(T);
}

// Stores the typed name after making it acceptable, and shows the result in the box. A disabled
// box means a standard style or no template, and nothing is stored.
void TfrmRVStyles::ApplyName() {
  TRVStyleTemplate* T = FNameTemplate;
  if (!T || !txtStyleName->GetEnabled()) return;
  UnicodeString s = Trim(txtStyleName->GetText());
  // Backslash and braces, which are control characters in RTF, are replaced: "a{b}\c" becomes
  // "a(b)/c".
  for (char16_t& c : s) {
    if (c == u'\\')
      c = u'/';
    else if (c == u'{')
      c = u'(';
    else if (c == u'}')
      c = u')';
  }
  TRVStyleTemplateCollection* C = StyleTemplates();
  if (s.empty()) s = C->GetUniqueName(T);
  if (s == u"Default Paragraph Font") s += u"_";
  TRVStandardStyle standard;
  int level;
  // A custom template must not read as a standard one, or its name could no longer be edited.
  // Typing a standard style's name therefore stores it with an underscore added.
  if (ParseStandardStyleName(s, standard, level)) s += u"_";
  // Underscores are added until no other template has the name: with "Note" and "Note_" taken,
  // "Note" becomes "Note__". The template's own present name is no clash.
  for (;;) {
    TRVStyleTemplate* other = C->FindItemByName(s);
    if (!other || other == T) break;
    s += u"_";
  }
  if (s != T->GetName()) {
    T->SetName(s);
    const int node = tv->FindNodeByValue(reinterpret_cast<std::intptr_t>(T));
    if (node >= 0) tv->SetNodeText(node, GetStyleTemplateDisplayName(s, /*AddStandardSuffix=*/true, GetControlPanel()));
  }
  // The corrected text is written back without raising change handlers, and the list of next
  // styles is filled again because it shows the names.
  const bool was = FUpdating;
  FUpdating = true;
  txtStyleName->SetText(s);
  if (T == CurrentStyleTemplate) FillNextCombo();
  FUpdating = was;
}

// ---- adding and deleting -------------------------------------------------------------------------------

void TfrmRVStyles::AddCustomStyle() {
  ApplyName();
  TRVStyleTemplateCollection* C = StyleTemplates();
  TRVStyleTemplate* prev = CurrentStyleTemplate;
  TRVStyleTemplate* T = C->Add();
  // The new template inherits from the current one: a text template gets a text child, and either
  // paragraph kind gets a child of the combined kind. With nothing selected it goes under Normal,
  // if there is one.
  if (prev) {
    T->SetKind(prev->GetKind() == rvstkText ? rvstkText : rvstkParaText);
    T->SetParentId(prev->GetId());
  } else if (TRVStyleTemplate* normal = C->NormalStyleTemplate()) {
    T->SetParentId(normal->GetId());
  }
  BuildTree(T);
  if (txtStyleName->GetEnabled()) txtStyleName->SetFocus();
}

// Offers the standard styles that the collection lacks, with each of the nine heading levels as a
// line of its own. When none is lacking it returns without showing the list.
void TfrmRVStyles::AddStandardStyle() {
  ApplyName();
  TRVAControlPanel* P = GetControlPanel();
  TRVStyleTemplateCollection* C = StyleTemplates();
  const TRVExistingStandardStyles existing = GetExistingStandardStyles(C);
  TfrmRVList list(nullptr, P);
  list.SetCaption(GetCaption());
  list.SetLabel(Msg(rvam_st_ChooseStyle, P));
  list.SetSorted(true);
  // Each line's value: the style and the heading level.
  auto Value = [](TRVStandardStyle s, int level) { return static_cast<std::intptr_t>(s) * 16 + level; };
  for (int s = 0; s < RVStandardStyleCount; ++s) {
    const auto style = static_cast<TRVStandardStyle>(s);
    if (style == rvssnHeadingN) {
      for (int level = 1; level <= 9; ++level)
        if (!existing.Styles.Contains(style) || !existing.HeadingLevels.Contains(level))
          list.AddItem(GetLocalizedStandardStyleName(style, level, P), Value(style, level));
    } else if (!existing.Styles.Contains(style)) {
      list.AddItem(GetLocalizedStandardStyleName(style, 0, P), Value(style, 0));
    }
  }
  if (list.Count() == 0) return;
  list.SetItemIndex(0);
  if (list.ShowModal() != mrOk || list.GetItemIndex() < 0) return;
  // Undoes the packing above. Levels run from 0 to 9 and so fit below 16: style 3 with level 4 is
  // packed as 52, and 52 / 16 = 3 with remainder 4.
  const std::intptr_t v = list.ItemValue(list.GetItemIndex());
  const auto style = static_cast<TRVStandardStyle>(v / 16);
  const int level = static_cast<int>(v % 16);
  // Normal is created first if it is missing, unless the chosen style is Normal itself or the one
  // without spacing.
  if (style != rvssnNormal && style != rvssnNoSpacing && !C->NormalStyleTemplate())
    InitStandardStyleTemplate(rvssnNormal, 0, C->Add(), P, FStandardStyleTemplates, nullptr, rvs.get());
  TRVStyleTemplate* T = C->Add();
  InitStandardStyleTemplate(style, level, T, P, FStandardStyleTemplates, nullptr, rvs.get());
  C->ResetNameCounter();
  BuildTree(T);
}

void TfrmRVStyles::DeleteCurrent() {
  ApplyName();
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (!T || !btnDelete->GetEnabled()) return;
  TRVStyleTemplate* parent = T->GetParent();
  // A copy of the list is needed, because giving a child another parent changes the list being
  // walked. The children move up one step: when B is deleted from A, B, C, then C comes to stand
  // under A.
  const std::vector<TRVStyleTemplate*> children = T->GetChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->SetParentId(parent ? parent->GetId() : -1);
  // The id is recorded while T still exists; after Delete it could no longer be read.
  StyleTemplates()->ForbiddenIds()->Add(T->GetId());
  // Both pointers to T are dropped before it is deleted. BuildTree ends in tvChange, whose
  // ApplyName would otherwise write the typed name into a template that is gone.
  CurrentStyleTemplate = parent;
  FNameTemplate = nullptr;
  StyleTemplates()->Delete(T->GetIndex());
  BuildTree(parent);
}

// ---- editing through the format dialogs ------------------------------------------------------------------

void TfrmRVStyles::EditFont() {
  // The four format dialogs work alike: the template is loaded into a temporary form and read back
  // only on OK, so Cancel leaves it untouched. The description is then built again.
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (!T) return;
  TfrmRVFont f(nullptr, GetControlPanel(), GetUseVCLThemeColors());
  SetStyleTemplateToFontForm(&f, T, rvs.get(), GetControlPanel());
  if (f.ShowModal() != mrOk) return;
  GetStyleTemplateFromFontForm(&f, T, GetControlPanel());
  UpdateStyleTemplateInfo();
}

void TfrmRVStyles::EditHyperlink() {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (!T) return;
  TfrmRVHypHoverProp f(nullptr, GetControlPanel(), GetUseVCLThemeColors());
  SetStyleTemplateToHypHoverForm(&f, T);
  if (f.ShowModal() != mrOk) return;
  GetStyleTemplateFromHypHoverForm(&f, T);
  UpdateStyleTemplateInfo();
}

void TfrmRVStyles::EditParagraph() {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (!T || T->GetKind() == rvstkText) return;
  TfrmRVPara f(nullptr, GetControlPanel(), GetUseVCLThemeColors());
  SetStyleTemplateToParaForm(&f, T, rvs.get(), GetControlPanel());
  f.SimpleTabManagement = true;
  // Noted before the dialog runs: whether the template already defined tabs. The call that reads
  // the form back needs to know this.
  const bool forceTabs = T->ValidParaProperties.Contains(rvpiTabs);
  if (f.ShowModal() != mrOk) return;
  GetStyleTemplateFromParaForm(&f, T, rvs.get(), GetControlPanel(), forceTabs);
  UpdateStyleTemplateInfo();
}

void TfrmRVStyles::EditBorder() {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (!T || T->GetKind() == rvstkText) return;
  TfrmRVParaBrdr f(nullptr, GetControlPanel(), GetUseVCLThemeColors());
  SetStyleTemplateToParaBrdrForm(&f, T, rvs.get(), GetControlPanel());
  if (f.ShowModal() != mrOk) return;
  GetStyleTemplateFromParaBrdrForm(&f, T, GetControlPanel());
  UpdateStyleTemplateInfo();
}

// Tags come in pairs, the odd one opening a dialog and the even one resetting the same group: 1
// and 2 font, 3 and 4 paragraph, 5 and 6 border, 7 and 8 hyperlink. Other values do nothing.
void TfrmRVStyles::DescriptionLink(int Tag) {
  TRVStyleTemplate* T = CurrentStyleTemplate;
  if (!T) return;
  ApplyName();
  // Decides what a reset means. With a parent the properties are no longer defined here, so the
  // parent's values show through; a paragraph template without one has nothing to fall back on and
  // gets the defaults as defined values.
  const bool inherits = T->GetParent() != nullptr;
  switch (Tag) {
    // The dialogs return directly, as each refreshes the description itself when confirmed; the
    // reset cases break out to the refresh at the end.
    case 1: EditFont(); return;
    case 3: EditParagraph(); return;
    case 5: EditBorder(); return;
    case 7: EditHyperlink(); return;
    case 2:
      // A text template drops its font properties even without a parent.
      if (inherits || T->GetKind() == rvstkText) {
        T->ValidTextProperties -= RVFontDialogMask();
      } else {
        T->ValidTextProperties += RVFontDialogMask();
        ResetFontProperties(T->TextStyle());
      }
      break;
    case 4:
      if (inherits) {
        T->ValidParaProperties -= RVParaDialogMask();
      } else {
        T->ValidParaProperties += RVParaDialogMask();
        ResetParaProperties(T->ParaStyle());
      }
      break;
    case 6:
      if (inherits) {
        T->ValidParaProperties -= RVParaBorderDialogMask();
      } else {
        T->ValidParaProperties += RVParaBorderDialogMask();
        ResetBorderProperties(T->ParaStyle());
      }
      break;
    case 8:
      if (inherits || T->GetKind() == rvstkText) {
        T->ValidTextProperties -= RVHoverDialogMask();
      } else {
        T->ValidTextProperties += RVHoverDialogMask();
        TRVSTFontInfo* f = T->TextStyle();
        const TRVSTFontInfo def(nullptr);
        f->HoverColor = def.HoverColor;
        f->HoverBackColor = def.HoverBackColor;
        f->HoverUnderlineColor = def.HoverUnderlineColor;
        f->HoverEffects = def.HoverEffects;
      }
      break;
    default: return;
  }
  UpdateStyleTemplateInfo();
}

void TfrmRVStyles::rvJump(int id) {
  TCustomRVFormattedData* data = nullptr;
  int item = -1;
  rv->GetJumpPointLocation(id, data, item);
  if (!data || item < 0) return;
  // The clicked item's tag holds the link's number as text. Text that is not a number becomes 0,
  // which DescriptionLink ignores.
  DescriptionLink(StrToIntDef(data->GetItemTag(item), 0));
}

// ---- style files -----------------------------------------------------------------------------------------

void TfrmRVStyles::Export() {
  ApplyName();
  TRVAControlPanel* P = GetControlPanel();
  TFileDialogRequest r;
  r.Kind = fdkSave;
  if (P->RVFLocalizable) {
    r.DefaultExt = u"rvst";
    r.Filter = Msg(rvam_sti_RVStylesFilter, P);
  } else {
    r.DefaultExt = P->RVStylesExt;
    r.Filter = P->RVStylesFilter;
  }
  r.FileName = FExportFileName;
  r.OverwritePrompt = true;
  if (!ExecuteFileDialog(r)) return;
  // Kept only after the dialog is confirmed, so a cancelled export does not change the name
  // suggested next time.
  FExportFileName = r.FileName;
  bool ok;
  {
    // The inner block ends the wait cursor before a message box can appear.
    TWaitCursor wait;
    ok = RVExportStyleTemplates(StyleTemplates(), rvs->Units, r.FileName);
  }
  if (!ok && RVAMessageBoxProc)
    RVAMessageBoxProc(Msg(rvam_err_ErrorSavingFile, P), Msg(rvam_err_Title, P), MB_OK | MB_ICONERROR);
}

void TfrmRVStyles::Import() {
  ApplyName();
  TRVAControlPanel* P = GetControlPanel();
  TFileDialogRequest r;
  r.Kind = fdkOpen;
  if (P->RVFLocalizable) {
    r.DefaultExt = u"rvst";
    r.Filter = Msg(rvam_sti_RVStylesFilter, P) + u"|" + Msg(rvam_flt_RVF, P) + u"|" + Msg(rvam_flt_RTF, P);
  } else {
    r.DefaultExt = P->RVStylesExt;
    r.Filter = P->RVStylesFilter + u"|" + P->RVFFilter + u"|" + Msg(rvam_flt_RTF, P);
  }
  r.FileName = FImportFileName;
  if (!ExecuteFileDialog(r)) return;
  FImportFileName = r.FileName;
  // FilterIndex counts from 1 in the order in which the filters were joined above: 2 is RVF, 3 is
  // RTF, and anything else is taken as a style file. A change to that order has to be made here
  // too.
  const TRVStyleImportSource source = r.FilterIndex == 2 ? rvsisRVF : r.FilterIndex == 3 ? rvsisRTF : rvsisStyleFile;
  bool ok;
  {
    TWaitCursor wait;
    ok = RVLoadStyleTemplates(r.FileName, source, rvsImport.get(), rvImport.get(), rvs->Units);
  }
  if (!ok) {
    if (RVAMessageBoxProc) RVAMessageBoxProc(Msg(rvam_sti_LoadError, P), Msg(rvam_err_Title, P), MB_OK | MB_ICONERROR);
    return;
  }
  if (rvsImport->StyleTemplates()->Count() == 0) {
    if (RVAMessageBoxProc) RVAMessageBoxProc(Msg(rvam_sti_NoStyles, P), Msg(rvam_err_Title, P), MB_OK | MB_ICONWARNING);
    return;
  }
  // Lengths are converted before the import dialog copies the templates, so that both its
  // descriptions and the added templates use this dialog's units.
  if (rvsImport->Units != rvs->Units) rvsImport->ConvertToDifferentUnits(rvs->Units);
  TfrmRVStyleImport dlg(nullptr, P, GetUseVCLThemeColors());
  dlg.Init(rvsImport.get(), StyleTemplates(), rvs.get());
  dlg.Images = Images;
  dlg.FontImageIndex = FontImageIndex;
  dlg.HyperlinkImageIndex = HyperlinkImageIndex;
  dlg.ParaImageIndex = ParaImageIndex;
  dlg.ParaBorderImageIndex = ParaBorderImageIndex;
  std::copy(std::begin(ImageIndices), std::end(ImageIndices), dlg.ImageIndices);
  // Called only once the images and their indexes are handed over, because the description is
  // drawn with them.
  dlg.ShowDescription();
  if (dlg.ShowModal() != mrOk) return;
  // The chosen templates are the import dialog's own copies, so they have to be added while dlg
  // still exists.
  AddImported(dlg.GetChosen(), dlg.GetMode());
}

void TfrmRVStyles::AddImported(const std::vector<TRVStyleTemplate*>& Chosen, TRVStyleImportMode Mode) {
  RVAddImportedStyleTemplates(StyleTemplates(), Chosen, Mode);
  StyleTemplates()->ResetNameCounter();
  // The tree is built anew to show the added templates, with the selection staying on the template
  // that was current before.
  BuildTree(CurrentStyleTemplate);
}
