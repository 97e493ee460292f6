// A folder or note whose host name is not UTF-8 is searched like any other:
// its name maps into the program and back unchanged, so the walk neither
// skips it nor fails on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypt/PasswordManager.h"
#include "foundation/Strings.h"
#include "search/SearchEngine.h"
#include "search/TreeWalk.h"
#include "settings/Property.h"
#include "support/TestSupport.h"

namespace {

using HostNameWalkTest = TempDirTest;

TEST_F(HostNameWalkTest, NamesThatAreNotUtf8AreSearched) {
  Property::Instance().topDir = dir;
  WriteHostFile("d\xE9j\xE0/n\xFF.txt", "hit\r\n");
  WriteHostFile("d\xE9j\xE0/plain.txt", "miss\r\n");
  WriteHostFile("z.txt", "hit\r\n");
  PasswordManager passwords;
  passwords.Init(nullptr);
  SearchEngine engine;
  ASSERT_TRUE(engine.Init(false, false, &passwords));
  std::string error;
  ASSERT_TRUE(engine.Prepare(u"hit", true, error)) << error;

  std::vector<std::string> found;
  TreeWalkRequest request;
  request.engine = &engine;
  request.forward = true;
  request.skipFirst = false;
  request.rootFolder = dir;
  request.startPath = dir + u"\\";
  TreeWalkOutcome outcome = WalkTree(request);
  while (outcome.result == WalkResult::kFound && found.size() < 5) {
    found.push_back(ToUtf8(outcome.reachedPath));
    request.startPath = dir + u"\\" + outcome.reachedPath;
    request.skipFirst = true;
    outcome = WalkTree(request);
  }
  EXPECT_EQ(outcome.result, WalkResult::kNotFound);
  EXPECT_EQ(found, (std::vector<std::string>{"d\xE9j\xE0\\n\xFF.txt", "z.txt"}));
}

}  // namespace
