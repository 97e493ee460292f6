/*
 * Gives each test a throwaway folder and points the registry and user-folder variables into it.
 * SetUp makes the folder, saves the user-folder variables and replaces them; TearDown puts them
 * back and deletes the folder. The saved values sit in one process-wide array, so each SetUp needs
 * its TearDown before the next one runs. The file helpers resolve names against hostDir and so
 * work only after SetUp.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>

#include "platform/Win32.h"

namespace fs = std::filesystem;

std::string MakeTempDir() {
  std::string templ = (fs::temp_directory_path() / "nerlo-test-XXXXXX").string();
  // mkdtemp replaces the trailing X's in place, so it needs the writable buffer of templ; the
  // return copies the name out before templ goes.
  char* made = mkdtemp(templ.data());
  if (!made) std::abort();
  return made;
}

unsigned TestSeed(const char* what) {
  unsigned seed = 0;
  const char* fixed = std::getenv("NERLO_TEST_SEED");
  char* end = nullptr;
  const unsigned long parsed = fixed && *fixed ? std::strtoul(fixed, &end, 10) : 0;
  // The whole text must be a number that fits 32 bits: "12x" parses as 12 but leaves end at "x",
  // so a random seed is drawn instead.
  if (fixed && *fixed && end && *end == '\0' && parsed <= 0xFFFFFFFFul) {
    seed = static_cast<unsigned>(parsed);
  } else {
    if (fixed && *fixed) std::cerr << "NERLO_TEST_SEED=" << fixed << " is not a number: ignored\n";
    seed = std::random_device{}();
  }
  std::cout << what << ": seed " << seed << " (NERLO_TEST_SEED=" << seed << " repeats it)\n";
  return seed;
}

void RemoveTree(const std::string& hostPath) {
  std::error_code ec;
  // With an error code given, a failed removal does not throw, and a missing folder counts as
  // nothing to do.
  fs::remove_all(hostPath, ec);
}

namespace {

// The user's folders, pointed into each test's folder and put back after it.
constexpr const char* kUserFolderVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};

struct SavedVariable {
  // Tells an unset variable from an empty one, so that TearDown unsets the former.
  bool set = false;
  std::string value;
};
SavedVariable savedUserFolders[std::size(kUserFolderVariables)];

}  // namespace

void TempDirTest::SetUp() {
  hostDir = MakeTempDir();
  dir = FromHostPath(hostDir);
  // Every test has a registry file of its own, and user folders of its own
  // ("vfolder.xml" and the message file of an installed program live there).
  setenv("NERLO_REGISTRY", (hostDir + "/registry.reg").c_str(), 1);
  for (std::size_t i = 0; i < std::size(kUserFolderVariables); ++i) {
    const char* old = std::getenv(kUserFolderVariables[i]);
    // Copies the text before the setenv calls below, which may invalidate what getenv returned.
    savedUserFolders[i] = {old != nullptr, old ? old : ""};
  }
  setenv("XDG_CONFIG_HOME", (hostDir + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (hostDir + "/data").c_str(), 1);
}

void TempDirTest::TearDown() {
  SetClockForTesting(nullptr);
  SetACPForTesting(0);
  DisarmFaults();
  unsetenv("NERLO_REGISTRY");
  for (std::size_t i = 0; i < std::size(kUserFolderVariables); ++i) {
    if (savedUserFolders[i].set) {
      setenv(kUserFolderVariables[i], savedUserFolders[i].value.c_str(), 1);
    } else {
      unsetenv(kUserFolderVariables[i]);
    }
  }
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
  // A missing file reads as "", just like an empty one; HostExists tells them apart.
  ss << in.rdbuf();
  return ss.str();
}

bool TempDirTest::HostExists(const std::string& relative) const {
  return fs::exists(fs::path(hostDir) / relative);
}

void TempDirTest::MakeHostDir(const std::string& relative) {
  fs::create_directories(fs::path(hostDir) / relative);
}
