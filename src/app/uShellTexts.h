// The texts of the program's shell forms (the PDF export, the options and about forms, the update
// dialog) in the interface's language, Russian, and the English messages of the PDF export.
#pragma once

namespace ShellTexts {

// the PDF export form
inline constexpr const char16_t* PdfCaption = u"Экспорт в PDF";
inline constexpr const char16_t* PdfSettings = u" Настройки ";
inline constexpr const char16_t* PdfPageSize = u"Размер страницы:";
inline constexpr const char16_t* PdfOrientation = u"Раскладка";
inline constexpr const char16_t* PdfPortrait = u"Книжная";
inline constexpr const char16_t* PdfLandscape = u"Альбомная";
inline constexpr const char16_t* PdfMargins = u"Поля, мм";
inline constexpr const char16_t* PdfLeft = u"Левое:";
inline constexpr const char16_t* PdfTop = u"Верхнее:";
inline constexpr const char16_t* PdfRight = u"Правое:";
inline constexpr const char16_t* PdfBottom = u"Нижнее:";
inline constexpr const char16_t* PdfOpenAfter = u"Открыть после экспорта";
inline constexpr const char16_t* PdfExport = u"Экспорт";
inline constexpr const char16_t* PdfHorizontalTooLarge = u"Horizontal margins are too large";
inline constexpr const char16_t* PdfVerticalTooLarge = u"Vertical margins are too large";
inline constexpr const char16_t* PdfNegativeMargin = u"Margins cannot be negative";
inline constexpr const char16_t* PdfCannotRead = u"The document cannot be read";
inline constexpr const char16_t* ErrorCaption = u"Error";

// the update check
inline constexpr const char16_t* UpdFound = u"Обнаружена новая версия программы";
inline constexpr const char16_t* UpdWhatsNew = u"Что нового?";
inline constexpr const char16_t* UpdSkip = u"пропустить эту версию";
inline constexpr const char16_t* UpdDownload = u"Перейти на страницу загрузки";
inline constexpr const char16_t* UpdCancel = u"Отмена";
inline constexpr const char16_t* UpdVersion = u"Версия  ";
inline constexpr const char16_t* UpdNone = u"Новых версий программы не обнаружено!";
inline constexpr const char16_t* UpdFailed =
    u"Не удалось проверить обновление программы\r\nПроверьте подключение к сети";

// the options form
inline constexpr const char16_t* CfgCaption = u"Options";
inline constexpr const char16_t* CfgVisual = u"Внешний вид";
inline constexpr const char16_t* CfgSkins = u"Скины";
inline constexpr const char16_t* CfgLanguages = u"Языки";
inline constexpr const char16_t* CfgThemes = u"Темы";
inline constexpr const char16_t* CfgSpelling = u"Орфография";
inline constexpr const char16_t* CfgOther = u"Параметры";
inline constexpr const char16_t* CfgIconStyle = u" Стиль иконок ";
inline constexpr const char16_t* CfgIcon1 = u"Классический стиль";
inline constexpr const char16_t* CfgIcon2 = u"Обновленный стиль";
inline constexpr const char16_t* CfgChooseSkin = u"Выберите скин программы";
inline constexpr const char16_t* CfgChooseLanguage = u"Выберите язык / select language";
inline constexpr const char16_t* CfgDictionaries = u"Орфографические словари:";
inline constexpr const char16_t* CfgSpellEn = u"Проверять орфографию английского языка";
inline constexpr const char16_t* CfgSpellRu = u"Проверять орфографию русского языка";
inline constexpr const char16_t* CfgSpellLive = u"Проверка орфографии при наборе текста";
inline constexpr const char16_t* CfgTextOutput = u" Способ отображения текста ";
inline constexpr const char16_t* CfgTextWindows = u"Windows";
inline constexpr const char16_t* CfgTextUniscribe = u"Uniscribe";
inline constexpr const char16_t* CfgMetafile = u"Аккуратная печать Metafile";

// the about form
inline constexpr const char16_t* AboutVersion = u"     Версия ";
inline constexpr const char16_t* AboutBuild = u" сборка ";

}  // namespace ShellTexts
