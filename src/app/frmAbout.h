// The about form: a picture of the program with its version in the caption.
#pragma once

#include <memory>

#include "platform/ui/DlgForms.h"

class TPngImage;

class TFormAbout : public TDlgForm {
  TAVRELO_PERSISTENT(TFormAbout, TDlgForm)
 public:
  explicit TFormAbout(TComponent* AOwner);
  ~TFormAbout() override;
  // "Version major.minor, build N" of the running program, in the program's language.
  static UnicodeString ReadVersionCaption();

 private:
  class TPicturePane;
  TPicturePane* img1 = nullptr;
  std::unique_ptr<TPngImage> FIcon;
};
