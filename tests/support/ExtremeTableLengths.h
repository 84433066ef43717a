// The cases of a table's lengths written at an Integer's extremes, and a length a real document
// holds (20 inches), in a file of either units read into a sheet of either; shared by the readers'
// tests of the bounds lengths are held to when read.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/styles/RVStyle.h"

struct TExtremeTableLength {
  TRVStyleUnits FileUnits, SheetUnits;
  int Written;  // in the file's units
  // What a length comes in as: 200 inches with its sign, a negative width (a percentage) at 1,000
  // per cent; 20 inches as it was.
  int Expected(bool Width) const {
    if (Kind == 0) return Inches(20, SheetUnits);
    if (Kind > 0) return Inches(200, SheetUnits);
    return Width ? -1000 : -Inches(200, SheetUnits);
  }
  static int Inches(int N, TRVStyleUnits Units) { return TRVStyle::TwipsToUnitsEx(N * 1440, Units); }
  int Kind;  // 1 largest, -1 smallest, 0 20 inches
};

// Calls Test for each case, traced with its name.
template <typename TTest>
void ForEachExtremeTableLength(TTest&& Test) {
  const struct {
    const char* Name;
    int Kind;
  } values[] = {{"largest", 1}, {"smallest", -1}, {"20 inches", 0}};
  for (const TRVStyleUnits fileUnits : {rvstuPixels, rvstuTwips})
    for (const TRVStyleUnits sheetUnits : {rvstuPixels, rvstuTwips})
      for (const auto& v : values) {
        SCOPED_TRACE(std::string(v.Name) + (fileUnits == rvstuTwips ? ", twips file" : ", pixels file") +
                     (sheetUnits == rvstuTwips ? ", twips sheet" : ", pixels sheet"));
        const int written = v.Kind > 0 ? INT_MAX : v.Kind < 0 ? INT_MIN : TExtremeTableLength::Inches(20, fileUnits);
        Test(TExtremeTableLength{fileUnits, sheetUnits, written, v.Kind});
      }
}
