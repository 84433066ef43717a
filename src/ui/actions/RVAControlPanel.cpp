/*
 * Holds the settings that actions and dialogs share, raises the application's events and finds the
 * pictures of a document being read. Two file-level pointers name the default and the fallback
 * panel; the constructor, the destructor and the two start-up routines keep them in step. Setters
 * of referenced components go through SetWatched and Watch, so that a reference is cleared when
 * its component is destroyed. A picture import runs from InitImportPictures through calls of
 * DoImportPicture to DoneImportPictures, which share the editor's stored handler, the sender and
 * the cache of downloads.
 */
#include "ui/actions/RVAControlPanel.h"

#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/FreeNotify.h"
#include "platform/graphics/Pictures.h"
#include "ui/actions/RVAPlugins.h"

namespace {

// Null until a panel exists. Change it through SetDefaultPanel, or the message catalogue keeps the
// old language holder.
TRVAControlPanel* DefaultPanel = nullptr;
// Owned here: made by CreateFallbackPanel and deleted by DestroyFallbackPanel.
TRVAControlPanel* FallbackPanel = nullptr;

// Red goes into the low byte: RGBColor(0x99, 0x33, 0x00) gives 0x003399.
constexpr TColor RGBColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// The default panel is the catalogue's default language holder too.
void SetDefaultPanel(TRVAControlPanel* Panel) {
  DefaultPanel = Panel;
  SetRVADefaultLanguageHolder(Panel);
}

}  // namespace

// The order is shared with RVABuiltInColorNames and with the messages that start at rvam_cl_Black.
// Moving a colour here alone would give it another colour's name.
const std::array<TColor, RVAColorCount> RVAColorValues = {
    RGBColor(0x00, 0x00, 0x00), RGBColor(0x99, 0x33, 0x00), RGBColor(0x33, 0x33, 0x00), RGBColor(0x00, 0x33, 0x00),
    RGBColor(0x00, 0x33, 0x66), RGBColor(0x00, 0x00, 0x80), RGBColor(0x33, 0x33, 0x99), RGBColor(0x33, 0x33, 0x33),
    RGBColor(0x80, 0x00, 0x00), RGBColor(0xFF, 0x66, 0x00), RGBColor(0x80, 0x80, 0x00), RGBColor(0x00, 0x80, 0x00),
    RGBColor(0x00, 0x80, 0x80), RGBColor(0x00, 0x00, 0xFF), RGBColor(0x66, 0x66, 0x99), RGBColor(0x80, 0x80, 0x80),
    RGBColor(0xFF, 0x00, 0x00), RGBColor(0xFF, 0x99, 0x00), RGBColor(0x99, 0xCC, 0x00), RGBColor(0x33, 0x99, 0x66),
    RGBColor(0x33, 0xCC, 0xCC), RGBColor(0x33, 0x66, 0xFF), RGBColor(0x80, 0x00, 0x80), RGBColor(0x96, 0x96, 0x96),
    RGBColor(0xFF, 0x00, 0xFF), RGBColor(0xFF, 0xCC, 0x00), RGBColor(0xFF, 0xFF, 0x00), RGBColor(0x00, 0xFF, 0x00),
    RGBColor(0x00, 0xFF, 0xFF), RGBColor(0x00, 0xCC, 0xFF), RGBColor(0x99, 0x33, 0x66), RGBColor(0xC0, 0xC0, 0xC0),
    RGBColor(0xFF, 0x99, 0xCC), RGBColor(0xFF, 0xCC, 0x99), RGBColor(0xFF, 0xFF, 0x99), RGBColor(0xCC, 0xFF, 0xCC),
    RGBColor(0xCC, 0xFF, 0xFF), RGBColor(0x99, 0xCC, 0xFF), RGBColor(0xCC, 0x99, 0xFF), RGBColor(0xFF, 0xFF, 0xFF),
};

// Entry i names RVAColorValues[i]: entry 16 is "Red" and the value there is FF, 00, 00.
const std::array<const char16_t*, RVAColorCount> RVABuiltInColorNames = {
    u"Black",       u"Brown",           u"Olive Green", u"Dark Green",   u"Dark Teal", u"Dark blue", u"Indigo",
    u"Gray-80%",    u"Dark Red",        u"Orange",      u"Dark Yellow",  u"Green",     u"Teal",      u"Blue",
    u"Blue-Gray",   u"Gray-50%",        u"Red",         u"Light Orange", u"Lime",      u"Sea Green", u"Aqua",
    u"Light Blue",  u"Violet",          u"Grey-40%",    u"Pink",         u"Gold",      u"Yellow",    u"Bright Green",
    u"Turquoise",   u"Sky Blue",        u"Plum",        u"Gray-25%",     u"Rose",      u"Tan",       u"Light Yellow",
    u"Light Green", u"Light Turquoise", u"Pale Blue",   u"Lavender",     u"White",
};

// ---- TRVAHFInfo -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVAHFInfo, TPersistent)

TRVAHFInfo::TRVAHFInfo() : FFont(std::make_unique<TFont>()) {
  FFont->SetName(u"Arial");
  FFont->SetSize(10);
}

TRVAHFInfo::~TRVAHFInfo() = default;

void TRVAHFInfo::Assign(TPersistent* Source) {
  // A source of another class is left to the base class.
  if (auto* s = dynamic_cast<TRVAHFInfo*>(Source)) {
    FFont->Assign(*s->FFont);
    PrintOnFirstPage = s->PrintOnFirstPage;
    Alignment = s->Alignment;
    Text = s->Text;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TRVAControlPanel -----------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVAControlPanel, TComponent)

TRVAControlPanel::TRVAControlPanel(TComponent* AOwner)
    : TComponent(AOwner),
      FDefaultDocParameters(std::make_unique<TRVDocParameters>()),
      FHeader(std::make_unique<TRVAHFInfo>()),
      FFooter(std::make_unique<TRVAHFInfo>()) {
  FHeader->Text = u"- &p -";
  // The language is read from the current default before this panel may take that place;
  // afterwards the panel would copy its own initial -1. Going through the setter also fills the
  // colour names.
  SetLanguageIndex(DefaultPanel ? DefaultPanel->FLanguageIndex : GetRVALanguageIndex(nullptr));
  // The first panel the application makes replaces the fallback; later ones do not.
  if (!DefaultPanel || DefaultPanel == FallbackPanel) SetDefaultPanel(this);
}

TRVAControlPanel::~TRVAControlPanel() {
  // The fallback takes over again. When the fallback itself is being destroyed there is nothing to
  // return to, and the default becomes null.
  if (DefaultPanel == this) SetDefaultPanel(FallbackPanel != this ? FallbackPanel : nullptr);
  // The handlers set by Watch capture this panel, so they must not outlive it.
  RemoveFreeNotifyHandlers(this);
  FDefaultControl = nullptr;
  FColorDialogInterface = nullptr;
  FSpellInterface = nullptr;
  FDownloadInterface = nullptr;
  FXMLComponent = nullptr;
  FHTMLComponent = nullptr;
  FRVPrint = nullptr;
}

// A referenced component: the handler on the old one goes, the new one is watched so that its
// destruction clears whichever reference holds it.
void TRVAControlPanel::Watch(TComponent* Old, TComponent* New) {
  // SetWatched has already stored the new value, so the list below shows what the panel still
  // refers to after the change. Setting the same component again removes nothing.
  if (Old && Old != New) {
    // Another property may still name the old component.
    const TComponent* still[] = {FDefaultControl ? reinterpret_cast<const TComponent*>(FDefaultControl) : nullptr,
                                 reinterpret_cast<const TComponent*>(FColorDialogInterface),
                                 reinterpret_cast<const TComponent*>(FSpellInterface),
                                 reinterpret_cast<const TComponent*>(FDownloadInterface),
                                 reinterpret_cast<const TComponent*>(FXMLComponent),
                                 reinterpret_cast<const TComponent*>(FHTMLComponent),
                                 FRVPrint};
    // One handler looks after all the references to a component. If the printing component were
    // also named by another property, removing the handler when one of the two changes would leave
    // the other pointing at a destroyed object.
    if (std::find(std::begin(still), std::end(still), Old) == std::end(still)) RemoveFreeNotifyHandler(Old, this);
  }
  if (New)
    AddFreeNotifyHandler(New, this, [this](TComponent* Gone) {
      // Each field is tested, without stopping at the first match, because one component may be
      // held by several.
      if (static_cast<TComponent*>(FDefaultControl) == Gone) FDefaultControl = nullptr;
      if (static_cast<TComponent*>(FColorDialogInterface) == Gone) FColorDialogInterface = nullptr;
      if (static_cast<TComponent*>(FSpellInterface) == Gone) FSpellInterface = nullptr;
      if (static_cast<TComponent*>(FDownloadInterface) == Gone) FDownloadInterface = nullptr;
      if (static_cast<TComponent*>(FXMLComponent) == Gone) FXMLComponent = nullptr;
      if (static_cast<TComponent*>(FHTMLComponent) == Gone) FHTMLComponent = nullptr;
      if (FRVPrint == Gone) FRVPrint = nullptr;
    });
}

void TRVAControlPanel::SetDefaultControl(TCustomRVControl* v) {
  // The test comes before the assignment, so a refused control leaves the former one in place.
  // Null passes and clears the target.
  if (v && !v->SRVGetActiveEditor(false))
    throw EViroZereError(u"This control type is not supported by ViroZereActions");
  SetWatched(FDefaultControl, v);
}

void TRVAControlPanel::SetColorDialogInterface(TRVACustomColorDialogInterface* v) {
  SetWatched(FColorDialogInterface, v);
}

void TRVAControlPanel::SetSpellInterface(TRVACustomSpellInterface* v) { SetWatched(FSpellInterface, v); }

void TRVAControlPanel::SetDownloadInterface(TRVACustomDownloadInterface* v) { SetWatched(FDownloadInterface, v); }

void TRVAControlPanel::SetXMLComponent(TRVXMLComponent* v) { SetWatched(FXMLComponent, v); }

void TRVAControlPanel::SetHTMLComponent(TRVHTMLComponent* v) { SetWatched(FHTMLComponent, v); }

void TRVAControlPanel::SetRVPrint(TComponent* v) { SetWatched(FRVPrint, v); }

void TRVAControlPanel::SetDefaultDocParameters(TRVDocParameters* v) { FDefaultDocParameters->Assign(v); }

UnicodeString TRVAControlPanel::GetLanguage() const { return GetRVALanguageName(this); }

void TRVAControlPanel::SetLanguage(const UnicodeString& Name) { SwitchRVALanguage(Name, this); }

void TRVAControlPanel::SetLanguageIndex(int Index) {
  // The index must be stored first, since RefillColorNames reads it.
  FLanguageIndex = Index;
  RefillColorNames();
}

void TRVAControlPanel::RefillColorNames() {
  for (int i = 0; i < RVAColorCount; ++i) {
    FColorNames[i].Color = RVAColorValues[i];
    // Message numbers run on from rvam_cl_Black in table order, so i = 16 asks for the message of
    // red. A negative index means no language and takes the built-in English name. The pointers
    // are not owned.
    FColorNames[i].Name = FLanguageIndex >= 0 ? GetRVAMessagePtr(static_cast<TRVAMessageID>(rvam_cl_Black + i), this)
                                              : RVABuiltInColorNames[i];
  }
}

// ---- events ---------------------------------------------------------------------------------------

void TRVAControlPanel::DoOnMarginsChanged(TBasicAction* Sender, TCustomViroZereEdit* Edit) {
  if (OnMarginsChanged) OnMarginsChanged(Sender, Edit);
}

void TRVAControlPanel::DoOnViewChanged(TBasicAction* Sender, TCustomViroZereEdit* Edit) {
  if (OnViewChanged) OnViewChanged(Sender, Edit);
}

void TRVAControlPanel::DoOnCreateForm(TComponent* Form) {
  if (OnCreateForm) OnCreateForm(Form);
}

void TRVAControlPanel::DoOnAddStyle(TBasicAction* Sender, TCustomRVInfo* Info) {
  if (OnAddStyle) OnAddStyle(Sender, Info);
}

int TRVAControlPanel::DoOnStyleNeeded(TBasicAction* Sender, TRVStyle* Style, TCustomRVInfo* Info) {
  int StyleNo = -1;
  if (OnStyleNeeded) OnStyleNeeded(Sender, Style, Info, StyleNo);
  return StyleNo;
}

void TRVAControlPanel::DoOnBackgroundChange(TBasicAction* Sender, TCustomViroZereEdit* Edit) {
  if (OnBackgroundChange) OnBackgroundChange(Sender, Edit);
}

void TRVAControlPanel::DoOnDownload(TBasicAction* Sender, const UnicodeString& Source) {
  if (OnDownload) OnDownload(Sender, Source);
}

TRect TRVAControlPanel::GetActionControlCoords(TBasicAction* Sender) {
  // A rectangle left empty tells the caller that the place is unknown; the colour popup then opens
  // at the pointer.
  TRect R{0, 0, 0, 0};
  if (OnGetActionControlCoords) OnGetActionControlCoords(Sender, R);
  return R;
}

TRVAFileOutcome TRVAControlPanel::DoOnCustomFileOperation(TBasicAction* Sender, TCustomViroZereEdit* Edit,
                                                          const UnicodeString& FileName, TRVAFileOperation Operation,
                                                          TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex) {
  // Starts as failed, so a handler that sets nothing counts as a failure.
  TRVAFileOutcome Outcome;
  if (!OnCustomFileOperation) return Outcome;
  TrvFileSaveFilter Format = SaveFormat;
  int Index = CustomFilterIndex;
  // The handler's failure to read or write (its input or output, the data) is a failed open or
  // save, which the action reports; a fault of the program (an index error) goes on to the caller.
  try {
    OnCustomFileOperation(Sender, Edit, FileName, Operation, Format, Index, Outcome);
  } catch (const EInOutError&) {
    // A fresh outcome is returned, so whatever the handler had put into Outcome before it raised
    // is dropped.
    return {};
  } catch (...) {
    // Has to be called inside the catch block, because it works on the exception being handled.
    RVRethrowUnlessDataError();
    return {};
  }
  if (Outcome.Kind == TRVAFileOutcome::Done && Operation == rvafoOpen) {
    SaveFormat = Format;
    CustomFilterIndex = Index;
  }
  return Outcome;
}

// ---- picture import -------------------------------------------------------------------------------

void TRVAControlPanel::InitImportPictures(TBasicAction* Sender, TImportPictureEvent EditorHandler) {
  // The editor's handler is kept here because DoImportPicture takes its place on the editor and
  // asks it first.
  FStoredOnImportPicture = std::move(EditorHandler);
  FSender = Sender;
  // The cache lasts for one import; a new one starts empty.
  FDownloadedPictures.clear();
  FImporting = true;
}

void TRVAControlPanel::DoneImportPictures() {
  // Dropping the stored handler also releases whatever it captured.
  FStoredOnImportPicture = nullptr;
  FDownloadedPictures.clear();
  FImporting = false;
  FSender = nullptr;
}

// Tries the sources in turn until one gives a picture: the editor's own handler, the cache or a
// download for a web address, a file, and last the style's picture for invalid images. Graphic may
// stay null when none of them helps.
void TRVAControlPanel::DoImportPicture(TObject* Sender, const TRVUnicodeString& Location, int Width, int Height,
                                       std::unique_ptr<TGraphic>& Graphic) {
  if (FStoredOnImportPicture) FStoredOnImportPicture(Sender, Location, Width, Height, Graphic);
  if (!Graphic && FDownloadInterface) {
    // Lower case serves the test of the scheme alone. The download and the cache use Location as
    // written, so two spellings of one address are fetched separately.
    const UnicodeString lower = RVALowerCase(Location);
    if (lower.rfind(u"http://", 0) == 0 || lower.rfind(u"https://", 0) == 0) {
      auto cached = FDownloadedPictures.find(Location);
      if (cached != FDownloadedPictures.end()) {
        // The caller gets its own copy, and the cached one stays for the next use of the same
        // address.
        Graphic = RVCopyGraphic(cached->second.get());
        return;
      }
      // A failed download or unreadable data ends in the steps below, never in a message.
      try {
        // The event brackets the download: the address announces the start and an empty string the
        // end, after a failure as well.
        DoOnDownload(FSender, Location);
        TMemoryStream Stream;
        bool downloaded = false;
        try {
          FDownloadInterface->DownloadToStream(Location, Stream);
          downloaded = true;
        } catch (const std::exception&) {
          DoOnDownload(FSender, UnicodeString());
          // Tells the outer handler that the download itself failed, so that the exception is
          // swallowed there whatever its type.
          FDownloadFailed = true;
          throw;
        }
        if (downloaded) DoOnDownload(FSender, UnicodeString());
        // Writing leaves the position at the end of the data, and the picture must be read from
        // the start.
        Stream.SetPosition(0);
        Graphic = GraphicHandler->LoadFromStream(Stream);
        // Only a picture that could be read is cached; a failed address is tried again when it
        // next occurs.
        if (Graphic) FDownloadedPictures[Location] = RVCopyGraphic(Graphic.get());
      } catch (const std::exception&) {
        // The download interface's own failure is a failed download; data that is no picture is
        // an unreadable one; anything else is a fault that reaches the caller.
        Graphic.reset();
        if (!FDownloadFailed) RVRethrowUnlessDataError();
      }
      // Reset so that this failure does not hide a program fault at the next picture.
      FDownloadFailed = false;
    }
  }
  // A web address that gave no picture also comes here and is tried as a file name.
  if (!Graphic) {
    UnicodeString FileName = Location;
    // Document paths may use slashes: "img/a.png" becomes "img\a.png".
    std::replace(FileName.begin(), FileName.end(), u'/', u'\\');
    // An unreadable or missing file is the invalid-picture case below.
    try {
      Graphic = GraphicHandler->LoadFromFile(FileName);
    } catch (const std::exception&) {
      Graphic.reset();
      RVRethrowUnlessDataError();
    }
  }
  if (Graphic) return;
  auto* Viewer = dynamic_cast<TCustomViroZere*>(Sender);
  if (!Viewer) return;
  // Set even when the style has no substitute picture, so the viewer still learns of the failure.
  Viewer->CurPictureInvalid = true;
  TRVStyle* Style = Viewer->GetStyle();
  if (!Style || !Style->IsInvalidPictureStored()) return;
  TGraphic* Invalid = Style->GetInvalidPicture()->GetGraphic();
  // Without a usable size the substitute keeps its own; otherwise a bitmap of the requested size
  // is built, so that the layout keeps the space.
  if (Width < 1 || Height < 1) {
    Graphic = RVCopyGraphic(Invalid);
    return;
  }
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(Width, Height);
  TCanvas* c = bmp->GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, Width, Height));
  c->Draw(1, 1, Invalid);
  c->Brush().SetColor(clWhite);
  // This frame paints over the outermost pixels of the substitute: a 20 by 20 picture drawn at (1,
  // 1) fills pixels 1 to 20, and the rectangle ends before 21.
  c->FrameRect(TRect(1, 1, Invalid->GetWidth() + 1, Invalid->GetHeight() + 1));
  c->Brush().SetColor(RGBColor(0x80, 0x80, 0x80));
  // The grey border is drawn last, so a substitute larger than the requested size cannot cover it.
  c->FrameRect(TRect(0, 0, Width, Height));
  Graphic = std::move(bmp);
}

// ---- the default and fallback panels ------------------------------------------------------------

TRVAControlPanel* MainRVAControlPanel() { return DefaultPanel; }
TRVAControlPanel* FallbackRVAControlPanel() { return FallbackPanel; }
// The result is null only when Panel is null and there is no default panel.
TRVAControlPanel* GetRVAControlPanel(TRVAControlPanel* Panel) { return Panel ? Panel : DefaultPanel; }

namespace rva_panel_detail {

void CreateFallbackPanel() {
  // A second call keeps the existing panel.
  if (FallbackPanel) return;
  // The panel finds no default (or a panel the application made before start-up) and becomes
  // the default when there is none.
  auto* p = new TRVAControlPanel(nullptr);
  // Stored after construction: while the constructor runs the pointer is still null, so a default
  // panel the application made earlier is not taken for the fallback and stays the default.
  FallbackPanel = p;
}

void DestroyFallbackPanel() {
  TRVAControlPanel* p = FallbackPanel;
  // Cleared before the deletion, so that neither the destructor nor a later caller can pick the
  // dying panel again. A default panel made by the application is left as it is.
  FallbackPanel = nullptr;
  if (DefaultPanel == p) SetDefaultPanel(nullptr);
  delete p;
}

}  // namespace rva_panel_detail
