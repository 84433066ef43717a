// The settings store's reader: any bytes at the store's name. Reading never raises; a first write
// keeps a file it could not read whole aside, byte for byte, and what it writes reads back whole
// with every value it had read.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzCommon.h"
#include "platform/base/Registry.h"

namespace {

std::string Folder() {
  // A folder in memory where there is one: every write is synced.
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  const std::filesystem::path dir = base / ("tavrelo-fuzz-settings-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string ReadAll(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz::MaxInput) return 0;
  static const std::string dir = Folder();
  const std::string file = dir + "/settings.ini", aside = file + ".bad";
  std::filesystem::remove(aside);
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const UnicodeString name = Utf8ToUnicode(file);
  TRegistry reg(name);
  const bool damaged = reg.Damaged();
  // The values a person would find under the program's key, as read.
  const char16_t* const names[] = {u"Thumbnails", u"Skin", u"Speller", u"ToolBar0_Order", u"A"};
  TRegDataType types[5];
  int sizes[5];
  const bool hadKey = reg.OpenKey(u"Software\\Tavrelopad", false);
  for (int i = 0; i < 5; ++i) {
    types[i] = reg.GetDataType(names[i]);
    sizes[i] = reg.GetDataSize(names[i]);
  }
  reg.CloseKey();
  try {
    if (!reg.OpenKey(u"Software\\Tavrelopad", true)) std::abort();
    reg.WriteInteger(u"Fuzz", 1);
  } catch (const ERegistryException&) {
    std::abort();  // a plain folder of this process's own always takes the write
  }
  if (damaged != (reg.TakeKeptAside() == Utf8ToUnicode(aside))) std::abort();
  if (damaged && ReadAll(aside) != fuzz::Bytes(data, size)) std::abort();
  TRegistry again(name);
  if (again.Damaged() || !again.OpenKey(u"Software\\Tavrelopad", false)) std::abort();
  if (again.GetDataType(u"Fuzz") != rdInteger || again.ReadInteger(u"Fuzz") != 1) std::abort();
  if (hadKey)
    for (int i = 0; i < 5; ++i)
      if (again.GetDataType(names[i]) != types[i] || again.GetDataSize(names[i]) != sizes[i]) std::abort();
  return 0;
}
