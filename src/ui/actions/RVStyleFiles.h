// Moving style templates between documents through files: style files (".rvst", INI files whose
// section "Styles" holds the templates and the integer "Units", the units of their lengths: 0
// pixels, 1 twips), and the templates of RVF and RTF documents. Exporting rewrites only the
// "Styles" section of an existing file: other sections and the spelling of their keys stay. The
// templates read are then added to a collection, either replacing those of the same name or
// beside them under new names.
#pragma once

#include <vector>

#include "engine/styles/StyleTemplate.h"

class TCustomIniFile;
class TCustomViroZere;
class TRVStyle;

inline constexpr char16_t RVStylesSection[] = u"Styles";

// Writes Templates and Units into the file's "Styles" section (erased first), keeping the rest of
// an existing file, through the safe save (the old file stays whole on failure). False when the
// file cannot be read or written.
bool RVExportStyleTemplates(TRVStyleTemplateCollection* Templates, TRVStyleUnits Units, const UnicodeString& FileName);
// The same into an INI file kept in memory (which the caller then writes where it wants).
void RVWriteStyleTemplates(TCustomIniFile* Ini, TRVStyleTemplateCollection* Templates, TRVStyleUnits Units);

enum TRVStyleImportSource { rvsisStyleFile, rvsisRVF, rvsisRTF };

// Reads the templates of a file into Sheet (its templates replaced, its Units set to theirs) and
// rebuilds their links; Units is what a document read from RVF or RTF keeps. Viewer reads RVF and
// RTF documents (its sheet must be Sheet, and it is left empty); it may be null for style files.
// False when the file is missing or cannot be read; an empty collection when it holds no templates.
bool RVLoadStyleTemplates(const UnicodeString& FileName, TRVStyleImportSource Source, TRVStyle* Sheet,
                          TCustomViroZere* Viewer, TRVStyleUnits Units);
// A style file already read (kept in memory) into Sheet, as RVLoadStyleTemplates reads one: false,
// with no templates, when it is damaged.
bool RVReadStyleTemplates(TCustomIniFile* Ini, TRVStyle* Sheet);

enum TRVStyleImportMode { rvsimOverride, rvsimAddRenamed };

// Adds the chosen templates (of another collection) to Target. Override: each replaces the
// template of its name (or is added when there is none); add renamed: each is added under its
// name made unique. Then each added template takes as parent and next the templates of Target
// named like the chosen one's parent and next (links to names Target lacks are left as they are).
// Answers the templates added or replaced, in the order of Chosen.
std::vector<TRVStyleTemplate*> RVAddImportedStyleTemplates(TRVStyleTemplateCollection* Target,
                                                           const std::vector<TRVStyleTemplate*>& Chosen,
                                                           TRVStyleImportMode Mode);
