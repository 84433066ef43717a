#include "app/frmPDF.h"

#include <new>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/print/RVReportHelper.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPages.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitCursor.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TfPDF, TDlgForm)

namespace {

// The page sizes in the order of TPDFPageSize.
const char16_t* const kPageSizeNames[] = {u"Letter",      u"A4",           u"A3",          u"Legal",
                                          u"B5",          u"C5",           u"8x11",        u"B4",
                                          u"A5",          u"Folio",        u"Executive",   u"Envelope B4",
                                          u"Envelope B5", u"Envelope C6",  u"Envelope DL", u"Envelope Monarch",
                                          u"Envelope #9", u"Envelope #10", u"Envelope #11"};

// The narrowest text area the export accepts: 50 pixels of a 96 pixels-an-inch screen.
constexpr int kMinTextExtent = 50 * TfPDF::kRecordingPpi / 96;

// A target the PDF can open as a URI: one that begins with a scheme ("https:", "mailto:"...), not
// a bookmark of the document or a drive letter.
bool IsLinkAddress(const std::string& Target) {
  const std::size_t colon = Target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = Target[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return colon + 1 < Target.size();
}

TDlgEdit* MarginBox(TDlgForm* Form, TDlgGroupBox* Group, int Row, int Column, TDlgLabel*& Label) {
  auto* label = Label = new TDlgLabel(Form, UnicodeString());
  auto* box = new TDlgEdit(Form);
  label->SetFocusControl(box);
  box->SetCaption(u"20");
  box->SetMinimumWidth(48);
  Group->Place(label, Row, Column * 2);
  Group->Place(box, Row, Column * 2 + 1);
  return box;
}

}  // namespace

TfPDF::TfPDF(TComponent* AOwner)
    : TDlgForm(AOwner),
      rvs(std::make_unique<TRVStyle>(nullptr)),
      rvrh(std::make_unique<TRVReportHelper>(nullptr)),
      pdf(std::make_unique<TPDFDocument>(nullptr)) {
  auto* group = grpSettings = new TDlgGroupBox(this, UnicodeString());
  auto* sizeLabel = lblPageSize = new TDlgLabel(this, UnicodeString());
  cmbPageSize = new TDlgComboBox(this, dcbDropDownList);
  for (const char16_t* name : kPageSizeNames) cmbPageSize->AddItem(name);
  cmbPageSize->SetItemIndex(psA4);
  sizeLabel->SetFocusControl(cmbPageSize);
  group->Place(sizeLabel, 0, 0);
  group->Place(cmbPageSize, 0, 1);

  auto* orientation = grpOrientation = new TDlgGroupBox(this, UnicodeString());
  rbPortrait = new TDlgRadioButton(this, UnicodeString());
  rbLandscape = new TDlgRadioButton(this, UnicodeString());
  rbPortrait->SetChecked(true);
  orientation->Place(rbPortrait, 0, 0);
  orientation->Place(rbLandscape, 1, 0);
  group->Place(orientation, 1, 0, 1, 2);

  auto* margins = grpMargins = new TDlgGroupBox(this, UnicodeString());
  txtLeft = MarginBox(this, margins, 0, 0, lblLeft);
  txtTop = MarginBox(this, margins, 0, 1, lblTop);
  txtRight = MarginBox(this, margins, 1, 0, lblRight);
  txtBottom = MarginBox(this, margins, 1, 1, lblBottom);
  group->Place(margins, 2, 0, 1, 2);
  group->SetColumnStretch(1, 1);
  Place(group, 0, 0);

  lblNote = new TDlgLabel(this, UnicodeString());
  lblNote->SetWordWrap(true);
  Place(lblNote, 1, 0);
  chk_open = new TDlgCheckBox(this, UnicodeString());
  Place(chk_open, 2, 0);
  btnSave = new TDlgButton(this, UnicodeString());
  btnSave->SetDefault(true);
  btnSave->OnClick = [this](TObject*) { btnSaveClick(); };
  AddButton(btnSave);
  SetActiveControl(cmbPageSize);
  Localize();

  // The renderer's style sheet; the RVF document brings its own styles.
  TFontInfos* fonts = rvs->TextStyles();
  const char16_t* const styleNames[] = {u"Normal text", u"Heading", u"Subheading", u"Keywords", u"Jump 1", u"Jump 2"};
  while (fonts->Count() < 6) fonts->Add();
  for (int i = 0; i < 6; ++i) {
    TFontInfo* f = fonts->Items(i);
    f->StyleName = styleNames[i];
    f->FontName = u"Arial";
    f->SetSize(10);
    f->Jump = i >= 4;
  }
  while (rvs->ParaStyles()->Count() < 2) rvs->ParaStyles()->Add();
  TReportViroZere* rv = rvrh->GetViroZere();
  rv->SetStyle(rvs.get());
  TRVFOptions options = rv->GetRVFOptions();
  options.Include(rvfoLoadBack).Include(rvfoLoadLayout).Include(rvfoLoadDocProperties).Include(rvfoLoadDocObjects);
  // The sheet takes the document's units (the editor's are twips): lengths the reader does not
  // convert, a table's column widths, a list's indents, a picture's size, keep their meaning.
  options.Include(rvfoCanChangeUnits);
  rv->SetRVFOptions(options);
  rvrh->MetafileCompatibility = true;
  rvrh->PreviewCorrection = false;

  pdf->SetAutoCreateURL(false);
  pdf->SetCompression(ctFlate);
  pdf->SetJPEGQuality(80);
  pdf->SetOnePass(false);
  pdf->PageLayout = plSinglePage;
}

void TfPDF::Localize() {
  const auto text = [](TRVAProgramMessageID Id) { return GetRVAProgramMessage(Id); };
  SetCaption(text(rvpm_pdf_Title));
  grpSettings->SetCaption(text(rvpm_pdf_Settings));
  lblPageSize->SetCaption(text(rvpm_pdf_PageSize));
  grpOrientation->SetCaption(text(rvpm_pdf_Orientation));
  rbPortrait->SetCaption(text(rvpm_pdf_Portrait));
  rbLandscape->SetCaption(text(rvpm_pdf_Landscape));
  grpMargins->SetCaption(text(rvpm_pdf_Margins));
  lblLeft->SetCaption(text(rvpm_pdf_Left));
  lblTop->SetCaption(text(rvpm_pdf_Top));
  lblRight->SetCaption(text(rvpm_pdf_Right));
  lblBottom->SetCaption(text(rvpm_pdf_Bottom));
  lblNote->SetCaption(text(rvpm_pdf_Note));
  chk_open->SetCaption(text(rvpm_pdf_OpenAfter));
  btnSave->SetCaption(text(rvpm_pdf_Export));
}

TfPDF::~TfPDF() {
  if (pdf->Printing()) pdf->Abort();
}

TModalResult TfPDF::ShowModalEx(TStream* Stream, const UnicodeString& FileName) {
  FLastError.clear();
  // The form lives as long as the window: it speaks the language chosen since.
  Localize();
  TReportViroZere* rv = rvrh->GetViroZere();
  rv->Clear();
  rv->DeleteUnusedStyles(true, true, true);
  // The last document's parameters (its title and author among them) go with it: a document
  // that brings none has none.
  rv->GetDocParameters()->Reset();
  rv->DocProperties().clear();
  Stream->SetPosition(0);
  if (!rv->LoadRVFFromStream(Stream)) {
    rv->Clear();
    Fail(GetRVAProgramMessage(rvpm_pdf_CannotRead));
    return mrAbort;
  }
  // The form's margins place the text on the page; the document's own background picture is
  // not drawn.
  rv->SetTopMargin(0);
  rv->SetBottomMargin(0);
  rv->SetBackgroundBitmap(nullptr);
  exportFileName = FileName;
  SetModalResult(mrNone);
  const TModalResult result = ShowModal();
  if (pdf->Printing()) pdf->Abort();
  return result == mrOk || result == mrAbort ? result : mrCancel;
}

int TfPDF::MarginToPixels(TDlgEdit* Box, int PixelsPerInch) {
  int mm = 0;
  const UnicodeString text = Trim(Box->GetCaption());
  if (!TryStrToInt(text, mm) || text.empty() || text[0] == u'$' || text.find(u'x') != UnicodeString::npos ||
      text.find(u'X') != UnicodeString::npos)
    mm = 0;
  Box->SetCaption(IntToStr(mm));
  return MulDiv(mm, PixelsPerInch * 5, 127);
}

TPDFPageSize TfPDF::GetPageSize() const {
  const int i = cmbPageSize->GetItemIndex();
  return static_cast<TPDFPageSize>(i < 0 ? psA4 : i);
}

TPDFPageOrientation TfPDF::GetOrientation() const {
  return rbLandscape->GetChecked() ? poPageLandscape : poPagePortrait;
}

void TfPDF::ShowError(const UnicodeString& Text) {
  MessageBoxW(nullptr, Text, GetRVAMessage(rvam_err_Title), MB_OK | MB_ICONERROR);
}

void TfPDF::Fail(const UnicodeString& Text) {
  FLastError = Text;
  ShowError(Text);
}

void TfPDF::btnSaveClick() {
  FLastError.clear();
  const int L = MarginToPixels(txtLeft, kRecordingPpi), T = MarginToPixels(txtTop, kRecordingPpi),
            R = MarginToPixels(txtRight, kRecordingPpi), B = MarginToPixels(txtBottom, kRecordingPpi);
  // Every check comes before the target is touched.
  for (TDlgEdit* box : {txtLeft, txtTop, txtRight, txtBottom})
    if (StrToInt(box->GetCaption()) < 0) {
      Fail(GetRVAProgramMessage(rvpm_pdf_NegativeMargin));
      box->SetFocus();
      return;
    }
  const TPDFPageSizeInfo& size = PDFPageSize(GetPageSize());
  int W = MulDiv(size.Width, kRecordingPpi, 72), H = MulDiv(size.Height, kRecordingPpi, 72);
  if (GetOrientation() == poPageLandscape) std::swap(W, H);
  if (W - R - L < kMinTextExtent) {
    Fail(GetRVAProgramMessage(rvpm_pdf_HorizontalTooLarge));
    txtLeft->SetFocus();
    return;
  }
  if (H - B - T < kMinTextExtent) {
    Fail(GetRVAProgramMessage(rvpm_pdf_VerticalTooLarge));
    txtTop->SetFocus();
    return;
  }
  bool written = false;
  UnicodeString text;
  {
    // The document is aborted on every other path, so that the next export can begin.
    const TFinally aborted([&] {
      if (!written && pdf->Printing()) pdf->Abort();
    });
    try {
      TWaitCursor wait;
      Export();
      written = true;
    } catch (const EPDFException& e) {
      text = e.Message();
    } catch (const std::bad_alloc&) {
      text = GetRVAProgramMessage(rvpm_file_OutOfMemoryWriting);
    } catch (const Exception& e) {
      // The document's data errors are told as the writer's are; any other fault goes on.
      RVRethrowUnlessDataError();
      text = e.Message();
    }
  }
  if (!written) {
    Fail(text.empty() ? GetRVAProgramMessage(rvpm_file_NotWritten) : text);
    SetModalResult(mrAbort);
    return;
  }
  if (chk_open->GetState() == dcsChecked) DesktopOpenFile(exportFileName);
  SetModalResult(mrOk);
}

void TfPDF::Export() {
  const TPDFPageSize size = GetPageSize();
  const TPDFPageOrientation orientation = GetOrientation();
  const int L = MarginToPixels(txtLeft, kRecordingPpi), T = MarginToPixels(txtTop, kRecordingPpi),
            R = MarginToPixels(txtRight, kRecordingPpi), B = MarginToPixels(txtBottom, kRecordingPpi);
  TReportViroZere* rv = rvrh->GetViroZere();

  // The document's own title and author, or none at all.
  TPDFDocInfo& info = pdf->DocumentInfo();
  info.Title.clear();
  info.Author.clear();
  info.Subject.clear();
  info.Keywords.clear();
  info.Creator = u"Tavrelopad";
  if (const TRVDocParameters* params = rv->GetDocParameters()) {
    info.Title = params->Title;
    info.Author = params->Author;
  }
  info.CreationDate = NowLocal();

  // Pages are recorded at kRecordingPpi, and the layout is made on a canvas of the same
  // resolution, so that glyphs keep their places finer than a screen pixel.
  pdf->AutoLaunch = false;
  pdf->SetResolution(kRecordingPpi);
  pdf->SetFileName(exportFileName);
  HDC ref = CreateCompatibleDC(nullptr);
  SetDeviceResolution(ref, kRecordingPpi, kRecordingPpi);
  pdf->EMFOptions().SetUsedDC(ref);
  DeleteDC(ref);

  pdf->BeginDoc();
  pdf->GetPage(0)->SetSize(size);
  pdf->GetPage(0)->SetOrientation(orientation);
  int W = MulDiv(PDFPageSize(size).Width, kRecordingPpi, 72), H = MulDiv(PDFPageSize(size).Height, kRecordingPpi, 72);
  if (orientation == poPageLandscape) std::swap(W, H);
  const int maxHeight = H - B - T;

  TBitmap layout;
  layout.SetSize(1, 1);
  SetDeviceResolution(layout.GetCanvas()->GetHandle(), kRecordingPpi, kRecordingPpi);
  layout.GetCanvas()->Font().SetPixelsPerInch(kRecordingPpi);
  // The form's margins are the paper around the renderer's pages.
  rvrh->SetPaperMargins(TRect(L, T, R, B));
  rvrh->Init(layout.GetCanvas(), W - R - L);
  while (rvrh->FormatNextPage(maxHeight)) {
  }
  const int pages = rvrh->GetPagesCount();
  // Links become link annotations over the rectangles the renderer draws them in.
  int page = 0;
  rvrh->OnDrawHyperlink = [&](TObject*, TCustomRVData* Data, int ItemNo, const TRect& R) {
    const std::string target = UnicodeToUtf8(AbsoluteLinkTarget(Trim(Data->GetItemTag(ItemNo))));
    if (!IsLinkAddress(target)) return;
    pdf->GetPage(page)->SetUrl(TRect(R.Left + L, R.Top + T, R.Right + L, R.Bottom + T), target);
  };
  struct TDropHandler {
    TRVReportHelper* H;
    ~TDropHandler() { H->OnDrawHyperlink = nullptr; }
  } drop{rvrh.get()};
  for (int i = 0; i < pages; ++i) {
    page = i;
    if (i > 0) {
      pdf->NewPage();
      pdf->GetPage(i)->SetSize(size);
      pdf->GetPage(i)->SetOrientation(orientation);
    }
    HDC dc = pdf->Canvas()->GetHandle();
    POINT old{};
    SetViewportOrgEx(dc, L, T, &old);
    rvrh->DrawPage(i + 1, pdf->Canvas(), false, maxHeight);
    SetViewportOrgEx(dc, old.X, old.Y, nullptr);
  }
  pdf->EndDoc();
  FPagesExported = pages;
}
