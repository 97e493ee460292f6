// Fixtures shared by the core tests: each test gets its own temporary folder
// and its own registry file and user folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME),
// so no test touches the user's notes or settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary folder, host form ("/tmp/nerlo-test-XXXX") and inside form
  // ("\tmp\nerlo-test-XXXX"), without a trailing separator.
  std::string hostDir;
  std::u16string dir;

  // Writes / reads a file below the folder; `relative` uses "/".
  void WriteHostFile(const std::string& relative, const std::string& bytes);
  std::string ReadHostFile(const std::string& relative) const;
  bool HostExists(const std::string& relative) const;
  void MakeHostDir(const std::string& relative);
};

// The seed of a test that draws random cases: NERLO_TEST_SEED when it is set
// (to replay a failure), else a fresh one. `what` names the test in the line
// that prints the seed, so every run says how to repeat it.
unsigned TestSeed(const char* what);

// Makes a fresh temporary folder (host path). Removed by RemoveTree.
std::string MakeTempDir();
void RemoveTree(const std::string& hostPath);
