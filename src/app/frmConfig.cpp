/*
 * Lets the person change the program's settings on several pages, chosen in a list at the left.
 * The constructor builds all the pages in one cell, Localize writes their texts, and ShowPage
 * reveals one and refills it from the settings or the toolkit. Clicks on icons, skins, languages
 * and spelling flags go into FParams at once, with no confirming step, and callbacks let the owner
 * apply what the form cannot. FFilling is shared by all of this: while it is set, the handlers
 * ignore changes the code itself makes to the controls.
 */
#include "app/frmConfig.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/uSettings.h"
#include "platform/base/Classes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdDialogs.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TFormConfig, TDlgForm)

TFormConfig::TFormConfig(TComponent* AOwner, TProgramSettings& Params) : TDlgForm(AOwner), FParams(Params) {
  tv1 = new TDlgListBox(this);
  tv1->SetMinimumWidth(169);
  tv1->OnChange = [this](TObject*) {
    // The row's value, not its position, names the page, so the rows may stand in another order
    // than the TPage values. An index below 0 means that no row is selected.
    if (!FFilling && tv1->GetItemIndex() >= 0) ShowPage(static_cast<int>(tv1->ItemValue(tv1->GetItemIndex())));
  };
  Place(tv1, 0, 0);

  for (int i = 0; i < pgCount; ++i) {
    Pages[i] = new TDlgGroupBox(this, UnicodeString());
    Pages[i]->SetVisible(false);
    // Every page in the same cell: one is shown at a time.
    Place(Pages[i], 0, 1);
  }
  SetColumnStretch(1, 1);

  rb_icon1 = new TDlgRadioButton(this, UnicodeString());
  rb_icon2 = new TDlgRadioButton(this, UnicodeString());
  // Checked before OnClick is assigned, so this default cannot reach IconClicked and overwrite the
  // stored icon style.
  rb_icon1->SetChecked(true);
  rb_icon1->OnClick = [this](TObject*) { IconClicked(0); };
  rb_icon2->OnClick = [this](TObject*) { IconClicked(1); };
  Pages[pgVisual]->Place(rb_icon1, 0, 0);
  Pages[pgVisual]->Place(rb_icon2, 1, 0);
  // Row 2 holds nothing and takes the spare height, which keeps the two buttons together at the
  // top.
  Pages[pgVisual]->SetRowStretch(2, 1);

  lst_skins = new TDlgListBox(this);
  skinLabel = new TDlgLabel(this, UnicodeString());
  skinLabel->SetFocusControl(lst_skins);
  lst_skins->OnChange = [this](TObject*) { SkinClicked(); };
  Pages[pgSkin]->Place(skinLabel, 0, 0);
  Pages[pgSkin]->Place(lst_skins, 1, 0);
  Pages[pgSkin]->SetRowStretch(1, 1);

  lst_lang = new TDlgListBox(this);
  langLabel = new TDlgLabel(this, UnicodeString());
  langLabel->SetFocusControl(lst_lang);
  lst_lang->OnChange = [this](TObject*) { LanguageClicked(); };
  Pages[pgLang]->Place(langLabel, 0, 0);
  Pages[pgLang]->Place(lst_lang, 1, 0);
  Pages[pgLang]->SetRowStretch(1, 1);

  Pages[pgTheme]->SetRowStretch(0, 1);

  lst_spell = new TDlgListBox(this);
  spellLabel = new TDlgLabel(this, UnicodeString());
  spellLabel->SetFocusControl(lst_spell);
  chk_spell_en = new TDlgCheckBox(this, UnicodeString());
  chk_spell_ru = new TDlgCheckBox(this, UnicodeString());
  chk_Spell_live = new TDlgCheckBox(this, UnicodeString());
  // The number tells SetSpellerFlag which flag to change: 1 live checking, 2 Russian, 3 English.
  // It does not follow the order of the boxes on the page.
  chk_spell_ru->OnClick = [this](TObject*) { SpellFlagClicked(2, chk_spell_ru); };
  chk_spell_en->OnClick = [this](TObject*) { SpellFlagClicked(3, chk_spell_en); };
  chk_Spell_live->OnClick = [this](TObject*) { SpellFlagClicked(1, chk_Spell_live); };
  Pages[pgSpell]->Place(spellLabel, 0, 0);
  Pages[pgSpell]->Place(lst_spell, 1, 0);
  Pages[pgSpell]->Place(chk_spell_en, 2, 0);
  Pages[pgSpell]->Place(chk_spell_ru, 3, 0);
  Pages[pgSpell]->Place(chk_Spell_live, 4, 0);
  Pages[pgSpell]->SetRowStretch(1, 1);

  textGroup = new TDlgGroupBox(this, UnicodeString());
  rb_textr1 = new TDlgRadioButton(this, UnicodeString());
  rb_Textr2 = new TDlgRadioButton(this, UnicodeString());
  rb_textr1->SetChecked(true);
  textGroup->Place(rb_textr1, 0, 0);
  textGroup->Place(rb_Textr2, 1, 0);
  chk_Metaf = new TDlgCheckBox(this, UnicodeString());
  chk_Metaf->OnClick = [this](TObject*) {
    if (!FFilling && OnMetafileCompatibility) OnMetafileCompatibility(chk_Metaf->GetState() == dcsChecked);
  };
  Pages[pgOther]->Place(textGroup, 0, 0);
  Pages[pgOther]->Place(chk_Metaf, 1, 0);
  Pages[pgOther]->SetRowStretch(2, 1);

  // Localize has to come before ShowPage, since it creates the rows of tv1 among which ShowPage
  // selects the page's own.
  Localize();
  SetClientSize(616, 442);
  ShowPage(pgVisual);
}

// Can run again while the form is open, as after a change of language. It replaces texts only and
// leaves the contents of the skin, language and dictionary lists alone.
void TFormConfig::Localize() {
  const auto text = [this](TRVAProgramMessageID Id) { return GetRVAProgramMessage(Id, LanguageHolder); };
  SetCaption(text(rvpm_cfg_Title));
  // The navigation list: the pages' names, the visual ones indented under their parent.
  const UnicodeString indent = u"    ";
  const struct {
    TRVAProgramMessageID Name;
    bool Indented;
    TPage Page;
  } entries[] = {{rvpm_cfg_Appearance, false, pgVisual}, {rvpm_cfg_Skins, true, pgSkin},
                 {rvpm_cfg_Languages, true, pgLang},     {rvpm_cfg_Themes, true, pgTheme},
                 {rvpm_cfg_Spelling, false, pgSpell},    {rvpm_cfg_Other, false, pgOther}};
  // The earlier value is put back at the end instead of false, so a caller that is itself filling
  // controls stays guarded.
  const bool filling = FFilling;
  FFilling = true;
  // Clearing the list loses the selection. The entries keep a fixed order, so the same index means
  // the same page afterwards.
  const int chosen = tv1->GetItemIndex();
  tv1->Clear();
  for (const auto& e : entries) tv1->AddItem((e.Indented ? indent : UnicodeString()) + text(e.Name), e.Page);
  tv1->SetItemIndex(chosen);
  FFilling = filling;
  // Indexed by page number like Pages, so a new page needs its caption at the position of its
  // TPage value.
  const TRVAProgramMessageID captions[pgCount] = {rvpm_cfg_IconStyle, rvpm_cfg_Skins,    rvpm_cfg_Languages,
                                                  rvpm_cfg_Themes,    rvpm_cfg_Spelling, rvpm_cfg_Other};
  for (int i = 0; i < pgCount; ++i) Pages[i]->SetCaption(u" " + text(captions[i]) + u" ");
  rb_icon1->SetCaption(text(rvpm_cfg_IconClassic));
  rb_icon2->SetCaption(text(rvpm_cfg_IconModern));
  skinLabel->SetCaption(text(rvpm_cfg_ChooseSkin));
  langLabel->SetCaption(text(rvpm_cfg_ChooseLanguage));
  spellLabel->SetCaption(text(rvpm_cfg_Dictionaries));
  chk_spell_en->SetCaption(text(rvpm_cfg_SpellEnglish));
  chk_spell_ru->SetCaption(text(rvpm_cfg_SpellRussian));
  chk_Spell_live->SetCaption(text(rvpm_cfg_SpellLive));
  textGroup->SetCaption(u" " + text(rvpm_cfg_TextOutput) + u" ");
  rb_textr1->SetCaption(text(rvpm_cfg_TextSimple));
  rb_Textr2->SetCaption(text(rvpm_cfg_TextComplex));
  chk_Metaf->SetCaption(text(rvpm_cfg_Metafile));
}

// The owner sets LanguageHolder and the callbacks after construction, so the texts are written
// again here and the page is refilled. The form opens on the page last shown.
void TFormConfig::DoShow() {
  TDlgForm::DoShow();
  Localize();
  ShowPage(FPage < 0 ? pgVisual : FPage);
}

void TFormConfig::ShowPage(int Page) {
  if (Page < 0 || Page >= pgCount) return;
  FPage = Page;
  for (int i = 0; i < pgCount; ++i) Pages[i]->SetVisible(i == Page);
  // Without the guard, selecting the row would call tv1's OnChange and enter ShowPage again.
  FFilling = true;
  for (int i = 0; i < tv1->Count(); ++i)
    if (tv1->ItemValue(i) == Page) tv1->SetItemIndex(i);
  FFilling = false;
  // Refilled at every visit, so a page shows the present settings and not those of its last visit.
  // Pages without a case have nothing to load.
  switch (Page) {
    case pgVisual: FillVisual(); break;
    case pgSkin: FillSkins(); break;
    case pgLang: FillLanguages(); break;
    case pgSpell: FillSpelling(); break;
    default: break;
  }
}

void TFormConfig::FillVisual() {
  FFilling = true;
  // A style other than 0 or 1 changes neither button.
  if (FParams.fIconStyle == 0) rb_icon1->SetChecked(true);
  if (FParams.fIconStyle == 1) rb_icon2->SetChecked(true);
  FFilling = false;
}

void TFormConfig::FillSkins() {
  std::vector<UnicodeString> names = ToolkitStyleNames();
  std::sort(names.begin(), names.end(),
            [](const UnicodeString& a, const UnicodeString& b) { return CompareTextAscii(a, b) < 0; });
  const UnicodeString active = ActiveToolkitStyleName();
  // Stays -1 when the active style is not among the names; no row is then selected, and a click on
  // any row counts as a change.
  SkinItemIndex = -1;
  FFilling = true;
  lst_skins->Clear();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    lst_skins->AddItem(names[i]);
    if (SameTextAscii(names[i], active)) SkinItemIndex = i;
  }
  lst_skins->SetItemIndex(SkinItemIndex);
  FFilling = false;
}

void TFormConfig::FillLanguages() {
  // Each language by its English and its own name, in the order of the names; the line's value
  // is the language's index.
  std::vector<std::pair<UnicodeString, int>> lines;
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    const TRVALanguageInfo& info = GetRVALanguageInfo(i);
    UnicodeString line = info.LanguageNameEnglish;
    // Gives "German - Deutsch", but plain "English" where both names are the same.
    if (info.LanguageNameNative != info.LanguageNameEnglish) line += u" - " + info.LanguageNameNative;
    lines.emplace_back(line, i);
  }
  std::sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return CompareTextAscii(a.first, b.first) < 0; });
  const int current = GetRVALanguageIndex(LanguageHolder);
  LangItemIndex = -1;
  FFilling = true;
  lst_lang->Clear();
  for (const auto& [line, index] : lines) {
    // Sorting separates rows from language indexes. With 0 English, 1 German, 2 Czech the rows
    // carry the values 2, 0, 1; if English is current, LangItemIndex becomes row 1.
    const int at = lst_lang->AddItem(line, index);
    if (index == current) LangItemIndex = at;
  }
  lst_lang->SetItemIndex(LangItemIndex);
  FFilling = false;
}

void TFormConfig::LanguageClicked() {
  if (FFilling) return;
  const int index = lst_lang->GetItemIndex();
  // Choosing the current language again does nothing. LangItemIndex is a row number, so it is
  // compared with the row and not with the row's value.
  if (index < 0 || index == LangItemIndex) return;
  LangItemIndex = index;
  const UnicodeString name = GetRVALanguageInfo(static_cast<int>(lst_lang->ItemValue(index))).LanguageNameEnglish;
  FParams.SetLanguage(name);
  // Has to run before Localize: the texts and the reading direction below are looked up through
  // LanguageHolder, which the form itself does not switch.
  if (OnChangeLanguage) OnChangeLanguage(name);
  // The form itself speaks the new language at once, in its reading direction.
  Localize();
  SetRightToLeft(IsRVALanguageRightToLeft(GetRVALanguageIndex(LanguageHolder)));
}

void TFormConfig::FillSpelling() {
  FFilling = true;
  lst_spell->Clear();
  // The list only informs: it has no handler, and stays empty when the owner gave no callback.
  if (OnGetDictionaryLanguages)
    for (const UnicodeString& language : OnGetDictionaryLanguages()) lst_spell->AddItem(language);
  chk_spell_ru->SetState(FParams.Spell.fRussian ? dcsChecked : dcsUnchecked);
  chk_spell_en->SetState(FParams.Spell.fEnglish ? dcsChecked : dcsUnchecked);
  chk_Spell_live->SetState(FParams.Spell.fOnline ? dcsChecked : dcsUnchecked);
  FFilling = false;
}

void TFormConfig::IconClicked(int IconStyle) {
  if (FFilling) return;
  if (OnChangeImages) OnChangeImages(IconStyle);
  FParams.SetIconStyle(IconStyle);
}

void TFormConfig::SkinClicked() {
  if (FFilling) return;
  const int index = lst_skins->GetItemIndex();
  if (index < 0 || index == SkinItemIndex) return;
  // Remembered before the style is switched, so a repeated change event for the same row is
  // ignored.
  SkinItemIndex = index;
  const UnicodeString name = lst_skins->ItemText(index);
  if (!SetToolkitStyle(name))
    MessageBoxW(nullptr, RVAFormat(GetRVAProgramMessage(rvpm_cfg_SkinFailed, LanguageHolder), {name}),
                GetRVAMessage(rvam_err_Title, LanguageHolder), MB_OK | MB_ICONERROR);
  FParams.SetSkinName(name);
  // Choosing another skin ends the dialog; ShowModal returns mrAbort, by which the caller can tell
  // this from other ways of closing.
  SetModalResult(mrAbort);
}

void TFormConfig::SpellFlagClicked(int Kind, TDlgCheckBox* Box) {
  // FillSpelling sets the boxes under the guard, so loading the flags does not store them again.
  if (FFilling) return;
  FParams.SetSpellerFlag(Kind, Box->GetState() == dcsChecked);
}
