// The texts of the program's shell forms not in the catalogue (the PDF export, the about form, the
// update dialog, the names of the options form's two ways of drawing text) in Russian, and the
// English messages of the PDF export.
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

// the options form: the names of the two ways of drawing text
inline constexpr const char16_t* CfgTextWindows = u"Windows";
inline constexpr const char16_t* CfgTextUniscribe = u"Uniscribe";

// the about form
inline constexpr const char16_t* AboutVersion = u"     Версия ";
inline constexpr const char16_t* AboutBuild = u" сборка ";

}  // namespace ShellTexts
