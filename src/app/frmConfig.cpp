#include "app/frmConfig.h"

#include <algorithm>

#include "app/uSettings.h"
#include "app/uShellTexts.h"
#include "platform/base/Classes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdDialogs.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TFormConfig, TDlgForm)

TFormConfig::TFormConfig(TComponent* AOwner, TProgramSettings& Params) : TDlgForm(AOwner), FParams(Params) {
  SetCaption(ShellTexts::CfgCaption);
  tv1 = new TDlgListBox(this);
  const UnicodeString indent = u"    ";
  tv1->AddItem(ShellTexts::CfgVisual, pgVisual);
  tv1->AddItem(indent + ShellTexts::CfgSkins, pgSkin);
  tv1->AddItem(indent + ShellTexts::CfgLanguages, pgLang);
  tv1->AddItem(indent + ShellTexts::CfgThemes, pgTheme);
  tv1->AddItem(ShellTexts::CfgSpelling, pgSpell);
  tv1->AddItem(ShellTexts::CfgOther, pgOther);
  tv1->SetMinimumWidth(169);
  tv1->OnChange = [this](TObject*) {
    if (!FFilling && tv1->GetItemIndex() >= 0) ShowPage(static_cast<int>(tv1->ItemValue(tv1->GetItemIndex())));
  };
  Place(tv1, 0, 0);

  const char16_t* const captions[pgCount] = {ShellTexts::CfgIconStyle, ShellTexts::CfgSkins,
                                             ShellTexts::CfgLanguages, ShellTexts::CfgThemes,
                                             ShellTexts::CfgSpelling,  ShellTexts::CfgOther};
  for (int i = 0; i < pgCount; ++i) {
    Pages[i] = new TDlgGroupBox(this, captions[i]);
    Pages[i]->SetVisible(false);
    // Every page in the same cell: one is shown at a time.
    Place(Pages[i], 0, 1);
  }
  SetColumnStretch(1, 1);

  rb_icon1 = new TDlgRadioButton(this, ShellTexts::CfgIcon1);
  rb_icon2 = new TDlgRadioButton(this, ShellTexts::CfgIcon2);
  rb_icon1->SetChecked(true);
  rb_icon1->OnClick = [this](TObject*) { IconClicked(0); };
  rb_icon2->OnClick = [this](TObject*) { IconClicked(1); };
  Pages[pgVisual]->Place(rb_icon1, 0, 0);
  Pages[pgVisual]->Place(rb_icon2, 1, 0);
  Pages[pgVisual]->SetRowStretch(2, 1);

  lst_skins = new TDlgListBox(this);
  auto* skinLabel = new TDlgLabel(this, ShellTexts::CfgChooseSkin);
  skinLabel->SetFocusControl(lst_skins);
  lst_skins->OnChange = [this](TObject*) { SkinClicked(); };
  Pages[pgSkin]->Place(skinLabel, 0, 0);
  Pages[pgSkin]->Place(lst_skins, 1, 0);
  Pages[pgSkin]->SetRowStretch(1, 1);

  lst_lang = new TDlgListBox(this);
  auto* langLabel = new TDlgLabel(this, ShellTexts::CfgChooseLanguage);
  langLabel->SetFocusControl(lst_lang);
  Pages[pgLang]->Place(langLabel, 0, 0);
  Pages[pgLang]->Place(lst_lang, 1, 0);
  Pages[pgLang]->SetRowStretch(1, 1);
  // The interface stays in the language it was given: the list is shown, not used.
  Pages[pgLang]->SetEnabled(false);

  Pages[pgTheme]->SetRowStretch(0, 1);

  lst_spell = new TDlgListBox(this);
  auto* spellLabel = new TDlgLabel(this, ShellTexts::CfgDictionaries);
  spellLabel->SetFocusControl(lst_spell);
  chk_spell_en = new TDlgCheckBox(this, ShellTexts::CfgSpellEn);
  chk_spell_ru = new TDlgCheckBox(this, ShellTexts::CfgSpellRu);
  chk_Spell_live = new TDlgCheckBox(this, ShellTexts::CfgSpellLive);
  chk_spell_ru->OnClick = [this](TObject*) { SpellFlagClicked(2, chk_spell_ru); };
  chk_spell_en->OnClick = [this](TObject*) { SpellFlagClicked(3, chk_spell_en); };
  chk_Spell_live->OnClick = [this](TObject*) { SpellFlagClicked(1, chk_Spell_live); };
  Pages[pgSpell]->Place(spellLabel, 0, 0);
  Pages[pgSpell]->Place(lst_spell, 1, 0);
  Pages[pgSpell]->Place(chk_spell_en, 2, 0);
  Pages[pgSpell]->Place(chk_spell_ru, 3, 0);
  Pages[pgSpell]->Place(chk_Spell_live, 4, 0);
  Pages[pgSpell]->SetRowStretch(1, 1);

  auto* textGroup = new TDlgGroupBox(this, ShellTexts::CfgTextOutput);
  rb_textr1 = new TDlgRadioButton(this, ShellTexts::CfgTextWindows);
  rb_Textr2 = new TDlgRadioButton(this, ShellTexts::CfgTextUniscribe);
  rb_textr1->SetChecked(true);
  textGroup->Place(rb_textr1, 0, 0);
  textGroup->Place(rb_Textr2, 1, 0);
  chk_Metaf = new TDlgCheckBox(this, ShellTexts::CfgMetafile);
  chk_Metaf->OnClick = [this](TObject*) {
    if (!FFilling && OnMetafileCompatibility) OnMetafileCompatibility(chk_Metaf->GetState() == dcsChecked);
  };
  Pages[pgOther]->Place(textGroup, 0, 0);
  Pages[pgOther]->Place(chk_Metaf, 1, 0);
  Pages[pgOther]->SetRowStretch(2, 1);

  SetClientSize(616, 442);
  ShowPage(pgVisual);
}

void TFormConfig::DoShow() {
  TDlgForm::DoShow();
  ShowPage(FPage < 0 ? pgVisual : FPage);
}

void TFormConfig::ShowPage(int Page) {
  if (Page < 0 || Page >= pgCount) return;
  FPage = Page;
  for (int i = 0; i < pgCount; ++i) Pages[i]->SetVisible(i == Page);
  FFilling = true;
  for (int i = 0; i < tv1->Count(); ++i)
    if (tv1->ItemValue(i) == Page) tv1->SetItemIndex(i);
  FFilling = false;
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
  if (FParams.fIconStyle == 0) rb_icon1->SetChecked(true);
  if (FParams.fIconStyle == 1) rb_icon2->SetChecked(true);
  FFilling = false;
}

void TFormConfig::FillSkins() {
  std::vector<UnicodeString> names = ToolkitStyleNames();
  std::sort(names.begin(), names.end(),
            [](const UnicodeString& a, const UnicodeString& b) { return CompareTextAscii(a, b) < 0; });
  const UnicodeString active = ActiveToolkitStyleName();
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
  TStringList list;
  FillRVALanguageList(&list, true, false);
  list.Sort();
  const UnicodeString current = GetRVALanguageName(LanguageHolder);
  LangItemIndex = list.IndexOf(current);
  lst_lang->Clear();
  for (int i = 0; i < list.Count(); ++i) lst_lang->AddItem(list.Get(i));
  lst_lang->SetItemIndex(LangItemIndex);
}

void TFormConfig::FillSpelling() {
  FFilling = true;
  lst_spell->Clear();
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
  SkinItemIndex = index;
  const UnicodeString name = lst_skins->ItemText(index);
  if (!SetToolkitStyle(name))
    MessageBoxW(nullptr, u"The visual style \"" + name + u"\" cannot be applied", ShellTexts::ErrorCaption,
                MB_OK | MB_ICONERROR);
  FParams.SetSkinName(name);
  SetModalResult(mrAbort);
}

void TFormConfig::SpellFlagClicked(int Kind, TDlgCheckBox* Box) {
  if (FFilling) return;
  FParams.SetSpellerFlag(Kind, Box->GetState() == dcsChecked);
}
