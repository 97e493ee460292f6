// The registry store's file reader on arbitrary files. Whatever it accepts
// and writes back must be a fixed point: reading the written file and
// writing it again gives the same bytes, so no value changes on the way
// through a save.
#include <fstream>
#include <sstream>

#include "FuzzSupport.h"
#include "platform/Registry.h"

namespace {

std::string gHost;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opens the key, touches one value so that the whole file is written again.
std::string Rewrite() {
  RegistryKey key;
  fuzz::Check(key.Create(u"Software\\marnwick\\Nerlo"), "Create on a readable file");
  fuzz::Check(key.SetDword(u"FuzzTouch", 1), "SetDword");
  fuzz::Check(key.Flush(), "Flush");
  key.Close();
  return Slurp(gHost);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHost = fuzz::ScratchPath("Nerlo.reg");
  setenv("NERLO_REGISTRY", gHost.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteFileOrDie(gHost, data, size);
  {
    RegistryKey key;
    fuzz::Check(key.Create(u"Software\\marnwick\\Nerlo"), "Create on a readable file");
    std::u16string text;
    DWORD number = 0;
    std::vector<std::uint8_t> bytes;
    RegValue value;
    for (const char16_t* name : {u"TopDir", u"PassTimeOut", u"FingerPrint", u"WinSize2",
                                 u"BookMark", u"", u"DateFormat1"}) {
      (void)key.Query(name, &value);
      (void)key.QueryString(name, &text);
      (void)key.QueryDword(name, &number);
      (void)key.QueryBinary(name, &bytes);
    }
    // Closing an unchanged key writes nothing.
    key.Close();
    fuzz::Check(Slurp(gHost) == std::string(reinterpret_cast<const char*>(data), size),
                "an unchanged key rewrote the file");
  }
  const std::string first = Rewrite();
  const std::string second = Rewrite();
  fuzz::Check(first == second, "a value changed between two saves");
  return 0;
}
