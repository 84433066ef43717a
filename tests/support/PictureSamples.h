// A picture as documents of the tests hold one: a red 24-bit bitmap of Width x Height pixels, as a
// new paragraph of Doc, on the baseline.
#pragma once

#include <memory>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVGraphicItem.h"
#include "platform/graphics/Pictures.h"

inline TRVGraphicItemInfo* AddRedPicture(TCustomRVData& Doc, int Width, int Height) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(Width, Height);
  bmp->GetCanvas()->Brush().SetColor(clRed);
  bmp->GetCanvas()->FillRect(TRect(0, 0, Width, Height));
  auto* picture = new TRVGraphicItemInfo(&Doc, std::move(bmp), rvvaBaseline);
  picture->ParaNo = 0;
  Doc.AddItem(u"", picture);
  return picture;
}
