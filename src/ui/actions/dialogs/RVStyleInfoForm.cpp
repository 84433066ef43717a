#include "ui/actions/dialogs/RVStyleInfoForm.h"

#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"

TAVRELO_CLASS_INFO(TfrmRVInfo, TForm)

TfrmRVInfo::TfrmRVInfo(TComponent* AOwner)
    : TForm(AOwner), FStyle(std::make_unique<TRVStyle>(nullptr)), FViewer(std::make_unique<TViroZere>(nullptr)) {
  SetFormBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  SetBounds(GetLeft(), GetTop(), 300, 400);
  FViewer->SetStyle(FStyle.get());
  FViewer->SetParent(this);
  FViewer->SetBounds(0, 0, GetWidth(), GetHeight());
}

TfrmRVInfo::~TfrmRVInfo() {
  // The viewer goes before its style sheet and the window it stands in.
  FViewer.reset();
}

void TfrmRVInfo::Resize() {
  TForm::Resize();
  // The viewer fills the window.
  if (FViewer) FViewer->SetBounds(0, 0, GetWidth(), GetHeight());
}
