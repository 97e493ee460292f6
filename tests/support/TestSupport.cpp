#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Win32.h"

namespace fs = std::filesystem;

std::string MakeTempDir() {
  std::string templ = (fs::temp_directory_path() / "nerlo-test-XXXXXX").string();
  char* made = mkdtemp(templ.data());
  if (!made) std::abort();
  return made;
}

void RemoveTree(const std::string& hostPath) {
  std::error_code ec;
  fs::remove_all(hostPath, ec);
}

void TempDirTest::SetUp() {
  hostDir = MakeTempDir();
  dir = FromHostPath(hostDir);
  // Every test has a registry file of its own.
  setenv("NERLO_REGISTRY", (hostDir + "/registry.reg").c_str(), 1);
}

void TempDirTest::TearDown() {
  SetClockForTesting(nullptr);
  SetACPForTesting(0);
  DisarmFaults();
  unsetenv("NERLO_REGISTRY");
  RemoveTree(hostDir);
}

void TempDirTest::WriteHostFile(const std::string& relative, const std::string& bytes) {
  fs::path p = fs::path(hostDir) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirTest::ReadHostFile(const std::string& relative) const {
  std::ifstream in(fs::path(hostDir) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDirTest::HostExists(const std::string& relative) const {
  return fs::exists(fs::path(hostDir) / relative);
}

void TempDirTest::MakeHostDir(const std::string& relative) {
  fs::create_directories(fs::path(hostDir) / relative);
}
