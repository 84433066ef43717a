#include "ui/actions/RVStyleFiles.h"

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
  std::vector<TRVStyleTemplate*> added;
  for (TRVStyleTemplate* src : Chosen) {
    TRVStyleTemplate* t = Mode == rvsimOverride ? Target->FindItemByName(src->GetName()) : nullptr;
    const UnicodeString name = Mode == rvsimOverride ? src->GetName() : Target->MakeNameUnique(src->GetName());
    if (!t) t = Target->Add();
    t->Assign(src);
    t->SetName(name);
    added.push_back(t);
  }
  // The links go by name, once every template is in place.
  for (std::size_t i = 0; i < Chosen.size(); ++i) {
    TRVStyleTemplate* src = Chosen[i];
    TRVStyleTemplate* t = added[i];
    if (TRVStyleTemplate* p = src->GetParent())
      if (TRVStyleTemplate* tp = Target->FindItemByName(p->GetName()); tp && tp != t) {
        try {
          t->SetParentId(tp->GetId());
        } catch (const EViroZereError&) {
          // A parent that would close a circle or mix the families is not taken.
        }
      }
    if (TRVStyleTemplate* n = src->GetNext(); n && n != src)
      if (TRVStyleTemplate* tn = Target->FindItemByName(n->GetName())) t->SetNextId(tn->GetId());
  }
  return added;
}
