// The spelling dialogs' start-up: makes these dialogs the ones the interactive spell check shows
// (RVSpellDialogFactory). Idempotent; every main of a program with the spelling dialogs calls it.
#pragma once

void RegisterSpellingDialogs();
