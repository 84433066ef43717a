// The vertical measures of a device context's font before they are rounded to whole units.
#pragma once

#include "platform/graphics/DeviceContext.h"

// The ascent, descent and line gap of the font selected into a device context, in logical
// units, as the face's design gives them at the font's size: what GetTextMetricsW rounds into
// tmAscent, tmDescent and tmExternalLeading. Lines stacked from these keep their exact pitch,
// where the rounded measures lose up to a unit on every line. False without a font.
struct TFontLineMetrics {
  double Ascent = 0, Descent = 0, LineGap = 0;
};
bool GetFontLineMetrics(HDC dc, TFontLineMetrics& Metrics);
