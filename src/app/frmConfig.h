// The options form: the icon set, the visual style, the interface language, the spelling
// dictionaries and switches, and a printing option. Choices take effect and
// are stored at once; there is no OK or Cancel button. Choosing another visual style closes the
// form with mrAbort, after which the main window shows it again in the new style.
//
// The main window gives the form what only it knows through the On... handlers.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/DlgForms.h"

class TProgramSettings;
class TRVALanguageHolder;

class TFormConfig : public TDlgForm {
  TAVRELO_PERSISTENT(TFormConfig, TDlgForm)
 public:
  // Params: the settings record the form edits (ProgramSettings() for the program).
  TFormConfig(TComponent* AOwner, TProgramSettings& Params);

  // The pages, in the order of the navigation list.
  enum TPage { pgVisual, pgSkin, pgLang, pgTheme, pgSpell, pgOther, pgCount };
  void ShowPage(int Page);
  int ShownPage() const { return FPage; }

  // Applies the icon set (0: the first image module, 1: the second) to the main window.
  std::function<void(int IconStyle)> OnChangeImages;
  // The languages of the spelling component's loaded dictionaries, in their order.
  std::function<std::vector<UnicodeString>()> OnGetDictionaryLanguages;
  // Switches careful metafile printing of the main window's control panel.
  std::function<void(bool On)> OnMetafileCompatibility;
  // Switches the main window to the language of this English name (a person chose it).
  std::function<void(const UnicodeString& EnglishName)> OnChangeLanguage;
  // The holder whose language is current (the main window's control panel); null: the default.
  // The form's own texts are in its language.
  const TRVALanguageHolder* LanguageHolder = nullptr;

  TDlgListBox* tv1 = nullptr;  // the pages' names, indented under their parent
  TDlgGroupBox* Pages[pgCount] = {};
  TDlgRadioButton* rb_icon1 = nullptr;
  TDlgRadioButton* rb_icon2 = nullptr;
  TDlgListBox* lst_skins = nullptr;
  TDlgListBox* lst_lang = nullptr;
  TDlgListBox* lst_spell = nullptr;
  TDlgCheckBox* chk_spell_en = nullptr;
  TDlgCheckBox* chk_spell_ru = nullptr;
  TDlgCheckBox* chk_Spell_live = nullptr;
  TDlgRadioButton* rb_textr1 = nullptr;
  TDlgRadioButton* rb_Textr2 = nullptr;
  TDlgCheckBox* chk_Metaf = nullptr;
  TDlgLabel* skinLabel = nullptr;
  TDlgLabel* langLabel = nullptr;
  TDlgLabel* spellLabel = nullptr;
  TDlgGroupBox* textGroup = nullptr;

  int SkinItemIndex = -1;
  int LangItemIndex = -1;

  // The handlers, public for tests and the keyboard.
  void IconClicked(int IconStyle);
  void SkinClicked();
  void SpellFlagClicked(int Kind, TDlgCheckBox* Box);
  void LanguageClicked();
  // Every text of the form in the holder's language.
  void Localize();

 protected:
  void DoShow() override;

 private:
  void FillVisual();
  void FillSkins();
  void FillLanguages();
  void FillSpelling();
  TProgramSettings& FParams;
  int FPage = -1;
  bool FFilling = false;
};
