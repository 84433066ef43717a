#include "ui/actions/RVStyleFiles.h"

#include <unordered_map>

#include "engine/document/RVRTFReaderProps.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/Classes.h"
#include "platform/base/IniFiles.h"
#include "platform/base/SysUtils.h"

void RVWriteStyleTemplates(TCustomIniFile* Ini, TRVStyleTemplateCollection* Templates, TRVStyleUnits Units) {
  Ini->EraseSection(RVStylesSection);
  Templates->SaveToINI(Ini, RVStylesSection);
  Ini->WriteInteger(RVStylesSection, u"Units", static_cast<int>(Units));
}

bool RVExportStyleTemplates(TRVStyleTemplateCollection* Templates, TRVStyleUnits Units, const UnicodeString& FileName) {
  std::unique_ptr<TMemIniFile> ini;
  try {
    ini = std::make_unique<TMemIniFile>(FileName);
  } catch (const EIniFileException&) {
    return false;  // an existing file that cannot be read is never overwritten
  }
  RVWriteStyleTemplates(ini.get(), Templates, Units);
  return RVSaveFileSafely(FileName, [&](TStream* Stream) {
    ini->SaveToStream(Stream);
    return true;
  });
}

namespace {

bool ReadStyleFile(TCustomIniFile* Ini, TRVStyle* Sheet) {
  try {
    const int units = Ini->ReadInteger(RVStylesSection, u"Units", 0);
    Sheet->Units = units == rvstuTwips ? rvstuTwips : rvstuPixels;
    Sheet->StyleTemplates()->LoadFromINI(Ini, RVStylesSection);
    return true;
  } catch (const EIniFileException&) {
    // A section that cannot be read.
  } catch (...) {
    // A damaged file is told as a file that does not load.
    RVRethrowUnlessDataError();
  }
  Sheet->StyleTemplates()->Clear();
  return false;
}

bool LoadStyleFile(const UnicodeString& FileName, TRVStyle* Sheet) {
  std::unique_ptr<TMemIniFile> ini;
  try {
    ini = std::make_unique<TMemIniFile>(FileName);
  } catch (const EIniFileException&) {
    // A file that cannot be read.
    Sheet->StyleTemplates()->Clear();
    return false;
  }
  return ReadStyleFile(ini.get(), Sheet);
}

// Only the templates of the document stay in the sheet: one text and one paragraph style besides.
void ResetImportSheet(TRVStyle* Sheet) {
  Sheet->TextStyles()->Clear();
  Sheet->ParaStyles()->Clear();
  Sheet->ListStyles()->Clear();
  Sheet->TextStyles()->Add();
  Sheet->ParaStyles()->Add();
  Sheet->StyleTemplates()->Clear();
}

bool LoadDocument(const UnicodeString& FileName, bool Rtf, TRVStyle* Sheet, TCustomViroZere* Viewer,
                  TRVStyleUnits Units) {
  if (!Viewer) return false;
  Sheet->Units = Units;
  ResetImportSheet(Sheet);
  Viewer->Clear();
  TRVFOptions options = Viewer->GetRVFOptions();
  options.Exclude(rvfoCanChangeUnits);  // the templates keep the sheet's units
  Viewer->SetRVFOptions(options);
  if (Rtf)
    if (auto* props = dynamic_cast<TCustomRVRTFReaderProperties*>(Viewer->GetRTFReadProperties()))
      props->AddStylesAsDefined();
  bool ok = false;
  try {
    ok = Rtf ? Viewer->LoadRTF(FileName) : Viewer->LoadRVF(FileName);
  } catch (...) {
    RVRethrowUnlessDataError();
    ok = false;
  }
  Viewer->Clear();
  if (!ok) Sheet->StyleTemplates()->Clear();
  return ok;
}

}  // namespace

bool RVLoadStyleTemplates(const UnicodeString& FileName, TRVStyleImportSource Source, TRVStyle* Sheet,
                          TCustomViroZere* Viewer, TRVStyleUnits Units) {
  if (!FileExists(FileName)) return false;
  const bool ok = Source == rvsisStyleFile ? LoadStyleFile(FileName, Sheet)
                                           : LoadDocument(FileName, Source == rvsisRTF, Sheet, Viewer, Units);
  if (ok) Sheet->StyleTemplates()->UpdateReferences();
  return ok;
}

bool RVReadStyleTemplates(TCustomIniFile* Ini, TRVStyle* Sheet) {
  const bool ok = ReadStyleFile(Ini, Sheet);
  if (ok) Sheet->StyleTemplates()->UpdateReferences();
  return ok;
}

std::vector<TRVStyleTemplate*> RVAddImportedStyleTemplates(TRVStyleTemplateCollection* Target,
                                                           const std::vector<TRVStyleTemplate*>& Chosen,
                                                           TRVStyleImportMode Mode) {
  // Target's templates by name (the first of a name, as a search by name finds it), and for each
  // name asked for, the name it was last made unique as: a file of thousands of templates of one
  // name is added in time linear in them, not with a search through all names for every "_".
  std::unordered_map<UnicodeString, TRVStyleTemplate*> byName;
  for (int i = 0; i < Target->Count(); ++i) byName.emplace(Target->Items(i)->GetName(), Target->Items(i));
  std::unordered_map<UnicodeString, UnicodeString> lastUnique;
  const auto Find = [&byName](const UnicodeString& Name) {
    const auto it = byName.find(Name);
    return it == byName.end() ? nullptr : it->second;
  };
  std::vector<TRVStyleTemplate*> added;
  for (TRVStyleTemplate* src : Chosen) {
    TRVStyleTemplate* t = Mode == rvsimOverride ? Find(src->GetName()) : nullptr;
    UnicodeString name = src->GetName();
    if (Mode == rvsimAddRenamed) {
      // The first of name, name_, name__, ... not taken; those before the last one given still are.
      if (const auto last = lastUnique.find(name); last != lastUnique.end()) name = last->second + u"_";
      while (byName.count(name)) name += u"_";
      lastUnique[src->GetName()] = name;
    }
    if (!t) t = Target->AddUnnamed();
    t->Assign(src);
    t->SetName(name);
    byName.emplace(name, t);
    added.push_back(t);
  }
  // The links go by name, once every template is in place.
  Target->DrawMissingIds();
  for (std::size_t i = 0; i < Chosen.size(); ++i) {
    TRVStyleTemplate* src = Chosen[i];
    TRVStyleTemplate* t = added[i];
    if (TRVStyleTemplate* p = src->GetParent())
      if (TRVStyleTemplate* tp = Find(p->GetName()); tp && tp != t) {
        try {
          t->SetParentId(tp->GetId());
        } catch (const EViroZereError&) {
          // A parent that would close a circle or mix the families is not taken.
        }
      }
    if (TRVStyleTemplate* n = src->GetNext(); n && n != src)
      if (TRVStyleTemplate* tn = Find(n->GetName())) t->SetNextId(tn->GetId());
  }
  return added;
}
