/*
 * Shows a fixed-size window with the program's icon and name on white, and the version in its
 * caption. The constructor decodes the 256x256 icon from the built-in icon data and lends it to
 * the pane, which scales it whenever it paints.
 */
#include "app/frmAbout.h"

#include "app/uAppIcons.h"
#include "app/uVersion.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Png.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

TAVRELO_CLASS_INFO(TFormAbout, TDlgForm)

// The picture filling the form: white, the program's icon and its name, centred.
class TFormAbout::TPicturePane : public TDlgCustomControl {
 public:
  TPicturePane(TDlgForm* Form, TPngImage* Icon) : TDlgCustomControl(Form), FIcon(Icon) { SetTabStop(false); }
  void Paint(TCanvas& Canvas) override {
    const int w = GetWidth(), h = GetHeight();
    Canvas.Brush().SetColor(clWhite);
    Canvas.FillRect(TRect(0, 0, w, h));
    // At a height of 301 the side is min(261, 160) = 160: the icon runs from y 70 to 230 and the
    // name starts at x 220.
    const int side = std::min(h - 40, 160);
    if (FIcon && side > 0) Canvas.StretchDraw(TRect(40, (h - side) / 2, 40 + side, (h + side) / 2), FIcon);
    Canvas.Font().SetName(u"DejaVu Sans");
    Canvas.Font().SetSize(28);
    Canvas.Font().SetColor(TColor(0x8C5B2D));
    Canvas.Brush().SetStyle(bsClear);
    Canvas.TextOut(60 + side, h / 2 - Canvas.TextHeight(u"T") / 2, u"Tavrelopad");
  }

 private:
  TPngImage* FIcon;
};

TFormAbout::TFormAbout(TComponent* AOwner) : TDlgForm(AOwner) {
  for (int i = 0; i < AppIconFileCount; ++i)
    if (std::string(AppIconFiles[i].Folder) == "256x256") {
      TMemoryStream stream;
      stream.Write(AppIconFiles[i].Data, static_cast<std::int64_t>(AppIconFiles[i].Length));
      // Writing left the position at the end, and the decoder has to start at the first byte.
      stream.SetPosition(0);
      FIcon = std::make_unique<TPngImage>();
      FIcon->LoadFromStream(stream);
    }
  // Made after the loop because the pane copies the pointer: made earlier it would keep null and
  // draw no icon.
  img1 = new TPicturePane(this, FIcon.get());
  Place(img1, 0, 0);
  SetRowStretch(0, 1);
  SetColumnStretch(0, 1);
  SetFixedClientSize(596, 301);
  SetCaption(ReadVersionCaption());
}

TFormAbout::~TFormAbout() = default;

UnicodeString TFormAbout::ReadVersionCaption() {
  const TProgramVersion v = ReadOwnVersion();
  return RVAFormat(GetRVAProgramMessage(rvpm_about_Version),
                   {IntToStr(v.Major) + u"." + IntToStr(v.Minor), IntToStr(v.Build)});
}
