// The information window: a small tool window above the program's windows holding a read-only
// viewer with a style sheet of its own; closing it only hides it. The style inspector shows the
// styles at the caret in it.
#pragma once

#include <memory>

#include "platform/ui/Forms.h"

class TRVStyle;
class TViroZere;

class TfrmRVInfo : public TForm {
  TAVRELO_PERSISTENT(TfrmRVInfo, TForm)
 public:
  explicit TfrmRVInfo(TComponent* AOwner);
  ~TfrmRVInfo() override;
  TViroZere* Viewer() const { return FViewer.get(); }
  TRVStyle* ViewerStyle() const { return FStyle.get(); }

 protected:
  void Resize() override;

 private:
  std::unique_ptr<TRVStyle> FStyle;
  std::unique_ptr<TViroZere> FViewer;
};
