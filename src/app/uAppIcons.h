// The program's icon as installed into the icon theme: the scalable drawing and its pictures at
// the usual sizes, built into the program from src/app/icons; and the commands' own icons, the
// SVG drawings of src/app/icons/commands by their file names.
#pragma once

#include <cstddef>

struct TAppIconFile {
  const char* Folder;     // the theme's size folder: "16x16" ... "256x256", or "scalable"
  const char* Extension;  // ".png" or ".svg"
  const unsigned char* Data;
  std::size_t Length;
};

extern const TAppIconFile AppIconFiles[];
extern const int AppIconFileCount;

struct TCommandDrawingFile {
  const char* Name;  // the file name without ".svg"
  const unsigned char* Data;
  std::size_t Length;
};

extern const TCommandDrawingFile CommandDrawingFiles[];
extern const int CommandDrawingFileCount;
