/*
 * Builds the filter string of the picture dialogs, loads a picture with an error box on failure,
 * and saves one through a file dialog. The filter comes from asking TPicture for the class of each
 * candidate extension, grouping the extensions by class, and writing each group as a caption and
 * its patterns.
 */
#include "ui/actions/RVAPictureFilter.h"

#include <vector>

#include "engine/foundation/RVGrHandler.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/texts/RVALocalize.h"

namespace {

// The extensions a picture class may read, in the order the dialogs list them.
constexpr const char16_t* Candidates[] = {u"bmp",  u"ico", u"emf", u"wmf", u"jpg",
                                          u"jpeg", u"png", u"gif", u"tif", u"tiff"};

struct TKind {
  TGraphicClass Class;
  std::vector<UnicodeString> Exts;
};

// {jpg, jpeg} gives "*.jpg;*.jpeg"; an empty list gives an empty string.
UnicodeString Patterns(const std::vector<UnicodeString>& Exts) {
  UnicodeString s;
  for (const UnicodeString& e : Exts) s += (s.empty() ? u"*." : u";*.") + e;
  return s;
}

}  // namespace

UnicodeString RVAGraphicFilter(TRVAControlPanel* Panel) {
  std::vector<TKind> Kinds;
  std::vector<UnicodeString> All;
  for (const char16_t* Ext : Candidates) {
    TGraphicClass C = TPicture::FileFormatClass(Ext);
    if (!C) continue;
    All.push_back(Ext);
    bool Joined = false;
    // The kinds are searched rather than just the last one, so extensions of one class join even
    // when others stand between them. The entry keeps the place of its first extension.
    for (TKind& k : Kinds)
      if (k.Class == C) {
        k.Exts.push_back(Ext);
        Joined = true;
      }
    if (!Joined) Kinds.push_back({C, {Ext}});
  }
  // Without this, the filter would hold a caption with no patterns.
  if (All.empty()) return {};
  const UnicodeString AllPatterns = Patterns(All);
  UnicodeString r = GetRVAMessage(rvam_ps_GraphicFiles, Panel) + u" (" + AllPatterns + u")|" + AllPatterns;
  for (const TKind& k : Kinds) {
    // Bitmaps and metafiles have names of their own in the catalogue; the other kinds are
    // called by their format's name, the same in every language.
    UnicodeString Name;
    // A kind is named after its first extension: jpg becomes JPEG, tif becomes TIF.
    if (k.Class == TBitmap::StaticClass())
      Name = GetRVAMessage(rvam_ps_BMP, Panel);
    else if (k.Class == TMetafile::StaticClass())
      Name = GetRVAMessage(rvam_ps_WMF, Panel);
    else
      Name = UpperCaseAscii(k.Exts.front() == u"jpg" ? UnicodeString(u"jpeg") : k.Exts.front());
    const UnicodeString P = Patterns(k.Exts);
    r += u"|" + Name + u" (" + P + u")|" + P;
  }
  return r;
}

std::unique_ptr<TGraphic> RVALoadPictureFile(const UnicodeString& FileName, TRVAControlPanel* Panel) {
  std::unique_ptr<TGraphic> loaded = GraphicHandler ? GraphicHandler->LoadFromFile(FileName) : nullptr;
  if (loaded && !loaded->GetEmpty()) return loaded;
  // With no message procedure set, the null result alone tells of the failure.
  if (RVAMessageBoxProc)
    RVAMessageBoxProc(GetRVAMessage(rvam_err_ErrorLoadingImageFile, Panel), GetRVAMessage(rvam_err_Title, Panel),
                      MB_OK | MB_ICONERROR);
  return nullptr;
}

void RVASavePictureAsBitmap(const TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty()) {
    MessageBeep(0);
    return;
  }
  TFileDialogRequest request;
  request.Kind = fdkSave;
  request.DefaultExt = u"bmp";
  request.Filter = u"Bitmaps (*.bmp)|*.bmp";
  // Cancelling the dialog writes nothing.
  if (!ExecuteFileDialog(request)) return;
  TPicture picture;
  picture.SetGraphic(Graphic);
  picture.SaveToFile(request.FileName);
}
