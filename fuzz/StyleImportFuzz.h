// Shared by the style-template targets: the templates read from a file added to a sheet of a
// document, in both ways the import offers, and what must hold afterwards.
#pragma once

#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "ui/actions/RVStyleFiles.h"

namespace fuzz {

// Every template's parents end (no circle); with UniqueNames, no name is given twice (a file read
// may hold one twice; a sheet the import adds to never does).
inline void CheckTemplates(const TRVStyleTemplateCollection* C, bool UniqueNames) {
  std::unordered_set<UnicodeString> names;
  for (int i = 0; i < C->Count(); ++i) {
    const TRVStyleTemplate* t = C->Items(i);
    int steps = 0;
    for (const TRVStyleTemplate* p = t->GetParent(); p; p = p->GetParent())
      if (++steps > C->Count()) std::abort();
    names.insert(t->GetName());
  }
  if (UniqueNames && static_cast<int>(names.size()) != C->Count()) std::abort();
}

// A document's sheet: a normal template, a heading under it and one of the person's own.
inline void FillTarget(TRVStyle& Target) {
  TRVStyleTemplateCollection* C = Target.StyleTemplates();
  TRVStyleTemplate* normal = C->Add();
  normal->SetName(u"Normal");
  TRVStyleTemplate* heading = C->Add();
  heading->SetName(u"heading 1");
  heading->SetParentId(normal->GetId());
  TRVStyleTemplate* mine = C->Add();
  mine->SetName(u"Mine");
  mine->SetNextId(normal->GetId());
}

// Adds every template of Read to a fresh document's sheet renamed, then over it by name.
inline void ImportAll(const TRVStyle& Read) {
  std::vector<TRVStyleTemplate*> chosen;
  for (int i = 0; i < Read.StyleTemplates()->Count(); ++i) chosen.push_back(Read.StyleTemplates()->Items(i));
  for (const TRVStyleImportMode mode : {rvsimAddRenamed, rvsimOverride}) {
    TRVStyle target(nullptr);
    FillTarget(target);
    const int before = target.StyleTemplates()->Count();
    const std::vector<TRVStyleTemplate*> added = RVAddImportedStyleTemplates(target.StyleTemplates(), chosen, mode);
    if (added.size() != chosen.size()) std::abort();
    if (mode == rvsimAddRenamed) {
      if (target.StyleTemplates()->Count() != before + static_cast<int>(chosen.size())) std::abort();
      CheckTemplates(target.StyleTemplates(), /*UniqueNames=*/true);
    } else {
      CheckTemplates(target.StyleTemplates(), /*UniqueNames=*/false);
      std::unordered_set<UnicodeString> names;
      for (int i = 0; i < target.StyleTemplates()->Count(); ++i)
        names.insert(target.StyleTemplates()->Items(i)->GetName());
      for (const TRVStyleTemplate* t : chosen)
        if (!names.count(t->GetName())) std::abort();
    }
  }
}

}  // namespace fuzz
