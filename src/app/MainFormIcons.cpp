/*
 * Pairs a theme icon name with a built-in drawing found by exact name, and gives the result to the
 * commands, the page-format button and the main menu's fixed entries.
 */
#include "app/MainFormIcons.h"

#include <cstring>

#include "app/MainForm.h"
#include "app/MainFormCommandTables.h"
#include "app/uAppIcons.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"

TCommandIcon CommandIconOf(const char16_t* ThemeName, const char* Drawing, TCommandIconLook Look) {
  TCommandIcon icon;
  if (!Drawing) return icon;
  for (int i = 0; i < CommandDrawingFileCount; ++i)
    if (std::strcmp(CommandDrawingFiles[i].Name, Drawing) == 0) {
      icon.Drawing.assign(reinterpret_cast<const char*>(CommandDrawingFiles[i].Data), CommandDrawingFiles[i].Length);
      break;
    }
  // An unknown name and a zero-length drawing both end here, so a theme name is never set without
  // a drawing.
  if (icon.Drawing.empty()) return icon;
  icon.ThemeName = ThemeName ? ThemeName : u"";
  icon.Look = Look;
  return icon;
}

// ---- the window's commands ----------------------------------------------------------------------

void TMainForm::ApplyCommandIcons(int IconSet) {
  // Only 1 selects the flat look; 0, 2 or a negative number gives the classic one.
  const TCommandIconLook look = IconSet == 1 ? cilFlat : cilClassic;
  if (FCommandIconSet != IconSet)
    for (const TCommandRecord& r : CommandRecords())
      if (TCustomAction* a = FindCommand(r.Class())) a->SetCommandIcon(CommandIconOf(r.ThemeIcon, r.Drawing, look));
  // Stored after the comparison above, which would otherwise find no change and skip the commands.
  // The button and menu entries below are set on every call, even for an unchanged set.
  FCommandIconSet = IconSet;
  // The entries and buttons of the window's own.
  for (const TToolBarTable& t : MainToolBarTables())
    for (const TCmdEntry& e : t.Items)
      if (e.Kind == ckControl && e.Drawing && btnPageFormat && btnPageFormat->Name == e.Name)
        btnPageFormat->SetIcon(CommandIconOf(e.ThemeIcon, e.Drawing, look));
  if (MainMenu1)
    for (const TCmdEntry& e : MainMenuTable())
      if (e.Kind == ckFixed && e.Drawing)
        if (TMenuEntry* entry = MainMenu1->Items().Find(e.Name))
          entry->SetIcon(CommandIconOf(e.ThemeIcon, e.Drawing, look));
}
