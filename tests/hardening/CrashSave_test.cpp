// A child process saves one note of a few megabytes in place again and
// again and is killed with SIGKILL at a random moment, many times over.
// After every kill the note's own name holds the old or the new content in
// full. NERLO_CRASH_KILLS sets the number of kills for a longer run (the
// default keeps the test short). Two children saving the same note at once
// leave one whole version.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "CrashText.h"
#include "support/TestSupport.h"

namespace {

constexpr int kKills = 40;
// A note of a few megabytes: writing and flushing it takes a while, so the
// kills land inside the writing as often as around the rename.
constexpr std::size_t kNoteSize = 3 * 1024 * 1024;

int Kills() {
  const char* wanted = std::getenv("NERLO_CRASH_KILLS");
  const int n = wanted ? std::atoi(wanted) : 0;
  return n > 0 ? n : kKills;
}
constexpr char kNote[] = "Crash.txt";

using Clock = std::chrono::steady_clock;

// The child and the pipe on which it reports its saves. The pipe stays open
// until the child is gone, so that a write to it never ends the child.
struct Saver {
  pid_t pid = -1;
  int reports = -1;

  // Waits for the next `count` saves to finish; false when the child ended.
  bool WaitForSaves(int count) {
    for (int i = 0; i < count; ++i) {
      char c = 0;
      if (read(reports, &c, 1) != 1) return false;
    }
    return true;
  }

  // SIGKILL, then reaps it; true when the kill ended it.
  bool Kill() {
    kill(pid, SIGKILL);
    int status = 0;
    const bool killed = waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
    close(reports);
    return killed;
  }
};

class CrashSaveTest : public TempDirTest {
 protected:
  // Starts the child and waits until it is ready to save; `variant` picks
  // the pair of texts it writes.
  Saver Start(int variant = 0) {
    Saver saver;
    int out[2];
    if (pipe(out) != 0) return saver;
    const std::string program = std::string(NERLO_BIN_DIR) + "/hardening_crash_saver";
    const std::string size = std::to_string(kNoteSize);
    saver.pid = fork();
    if (saver.pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string which = std::to_string(variant);
      execl(program.c_str(), program.c_str(), hostDir.c_str(), kNote, size.c_str(), which.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    saver.reports = out[0];
    char ready[6] = {};
    std::size_t got = 0;
    while (saver.pid > 0 && got < sizeof ready) {
      const ssize_t n = read(saver.reports, ready + got, sizeof ready - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (std::string(ready, got) != "ready\n") {
      if (saver.pid > 0) saver.Kill();
      saver.pid = -1;
    }
    return saver;
  }

  // The note with `text` and nothing else in the folder.
  void Reset(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator(hostDir)) {
      std::filesystem::remove_all(entry.path());
    }
    WriteHostFile(kNote, text);
  }

  // Files besides the note: only the temporary files of saves a kill cut
  // short ("~s" and three characters) may be there.
  void ExpectOnlySaveLeftovers(const std::string& context) {
    for (const auto& entry : std::filesystem::directory_iterator(hostDir)) {
      const std::string name = entry.path().filename().string();
      if (name == kNote) continue;
      EXPECT_TRUE(name.size() == 5 && name.rfind("~s", 0) == 0) << context << ": " << name;
    }
  }
};

TEST_F(CrashSaveTest, TheNoteHoldsTheWholeOldOrNewTextAfterEveryKill) {
  const std::string texts[2] = {hardening::CrashText(0, kNoteSize),
                                hardening::CrashText(1, kNoteSize)};
  auto whole = [&](const std::string& bytes) { return bytes == texts[0] || bytes == texts[1]; };

  // How long one save takes here (the sanitizer build is much slower), so
  // that the kills can be spread over the whole of a save.
  Reset(texts[0]);
  Saver calibration = Start();
  ASSERT_GT(calibration.pid, 0) << "the saver did not start";
  ASSERT_TRUE(calibration.WaitForSaves(1));
  const auto begin = Clock::now();
  ASSERT_TRUE(calibration.WaitForSaves(5));
  const auto saveUs =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count() / 5;
  ASSERT_TRUE(calibration.Kill());

  // The kill moments follow the seed; the save's own timing still varies
  // from run to run, so a replay repeats the same schedule of kills.
  const unsigned seed = TestSeed("crash test");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> savesBefore(0, 1);
  std::uniform_int_distribution<long> delayUs(0, saveUs + saveUs / 4);

  const int kills = Kills();
  int oldContent = 0;
  int newContent = 0;
  int leftovers = 0;  // kills that cut a save short and left its new file
  for (int i = 0; i < kills; ++i) {
    Reset(texts[0]);
    Saver saver = Start();
    ASSERT_GT(saver.pid, 0) << "the saver did not start";
    // Let a few saves finish, then kill somewhere inside the next one.
    const bool running = saver.WaitForSaves(savesBefore(random));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(saver.Kill() && running) << "the saver ended by itself";

    const std::string context =
        "kill " + std::to_string(i) + " (seed " + std::to_string(seed) + ")";
    ASSERT_TRUE(HostExists(kNote)) << context << ": the note is gone";
    const std::string note = ReadHostFile(kNote);
    ASSERT_TRUE(whole(note)) << context << ": the note is torn (" << note.size() << " bytes)";
    ++(note == texts[0] ? oldContent : newContent);
    ExpectOnlySaveLeftovers(context);
    if (std::distance(std::filesystem::directory_iterator(hostDir),
                      std::filesystem::directory_iterator()) > 1) {
      ++leftovers;
    }
  }
  std::cout << "crash test: " << kills << " kills during saves of a " << kNoteSize / 1024
            << " KB note (a save takes about " << saveUs << " us): the note whole every time, "
            << oldContent << " with the old text, " << newContent << " with the new, " << leftovers
            << " with a cut-short save's file beside it (seed " << seed << ")\n";
  RecordProperty("kills", kills);
  RecordProperty("old_content", oldContent);
  RecordProperty("new_content", newContent);
}

// Two copies of the program saving the same note at once: every save
// reports success, and the note always holds one whole text of one saver.
TEST_F(CrashSaveTest, TwoSaversAtOnceLeaveOneWholeVersion) {
  const std::string texts[4] = {
      hardening::CrashText(0, kNoteSize), hardening::CrashText(1, kNoteSize),
      hardening::CrashText(2, kNoteSize), hardening::CrashText(3, kNoteSize)};
  auto whole = [&](const std::string& bytes) {
    return std::find(std::begin(texts), std::end(texts), bytes) != std::end(texts);
  };
  Reset(texts[0]);
  Saver first = Start(0);
  Saver second = Start(1);
  ASSERT_GT(first.pid, 0);
  ASSERT_GT(second.pid, 0);
  int checked = 0;
  for (int round = 0; round < 20; ++round) {
    // A save failing (the child ends) shows as a missing report.
    ASSERT_TRUE(first.WaitForSaves(1)) << "the first saver failed a save";
    ASSERT_TRUE(second.WaitForSaves(1)) << "the second saver failed a save";
    const std::string note = ReadHostFile(kNote);
    EXPECT_TRUE(whole(note)) << "round " << round << ": " << note.size() << " bytes";
    ++checked;
  }
  ASSERT_TRUE(first.Kill());
  ASSERT_TRUE(second.Kill());
  EXPECT_TRUE(whole(ReadHostFile(kNote)));
  ExpectOnlySaveLeftovers("after both savers");
  RecordProperty("rounds", checked);
}

}  // namespace
