// A child process saves one note in place again and again and is killed
// with SIGKILL at a random moment, many times over. After every kill the
// note holds the old or the new content in full, or, when the kill tore the
// note itself, its ".tmp" copy does.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "CrashText.h"
#include "support/TestSupport.h"

namespace {

constexpr int kKills = 200;
// Large enough that writing the note takes a while, small enough that the
// sanitizer build restarts the child quickly.
constexpr std::size_t kNoteSize = 16 * 1024;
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
  // Starts the child and waits until it is ready to save.
  Saver Start() {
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
      execl(program.c_str(), program.c_str(), hostDir.c_str(), kNote, size.c_str(),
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

  void Reset(const std::string& text) {
    WriteHostFile(kNote, text);
    RemoveTree(hostDir + "/" + kNote + ".tmp");
  }
};

TEST_F(CrashSaveTest, OldOrNewContentSurvivesEveryKill) {
  const std::string texts[2] = {hardening::CrashText(0, kNoteSize),
                                hardening::CrashText(1, kNoteSize)};
  const std::string tmp = std::string(kNote) + ".tmp";
  auto whole = [&](const std::string& bytes) { return bytes == texts[0] || bytes == texts[1]; };

  // How long one save takes here (the sanitizer build is much slower), so
  // that the kills can be spread over the whole of a save.
  Reset(texts[0]);
  Saver calibration = Start();
  ASSERT_GT(calibration.pid, 0) << "the saver did not start";
  ASSERT_TRUE(calibration.WaitForSaves(1));
  const auto begin = Clock::now();
  ASSERT_TRUE(calibration.WaitForSaves(10));
  const auto saveUs =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count() / 10;
  ASSERT_TRUE(calibration.Kill());

  std::random_device seedSource;
  const unsigned seed = seedSource();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> savesBefore(0, 1);
  std::uniform_int_distribution<long> delayUs(0, saveUs + saveUs / 4);

  int intact = 0;     // the note itself held a whole content
  int recovered = 0;  // the note was torn; its ".tmp" held a whole content
  int newContent = 0;
  for (int i = 0; i < kKills; ++i) {
    Reset(texts[0]);
    Saver saver = Start();
    ASSERT_GT(saver.pid, 0) << "the saver did not start";
    // Let a few saves finish, then kill somewhere inside the next one.
    const bool running = saver.WaitForSaves(savesBefore(random));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(saver.Kill() && running) << "the saver ended by itself";

    const std::string note = HostExists(kNote) ? ReadHostFile(kNote) : std::string();
    if (HostExists(kNote) && whole(note)) {
      ++intact;
      if (note == texts[1]) ++newContent;
      continue;
    }
    ASSERT_TRUE(HostExists(tmp)) << "kill " << i << " (seed " << seed << "): the note is torn ("
                                 << note.size() << " bytes) and there is no .tmp copy";
    ASSERT_TRUE(whole(ReadHostFile(tmp)))
        << "kill " << i << " (seed " << seed << "): neither the note nor its .tmp is whole";
    ++recovered;
  }
  std::cout << "crash test: " << kKills << " kills (a save takes about " << saveUs << " us), "
            << intact << " with the note whole (" << newContent << " of them the new content), "
            << recovered << " with the note torn and its .tmp whole (seed " << seed << ")\n";
  RecordProperty("kills", kKills);
  RecordProperty("intact", intact);
  RecordProperty("recovered_from_tmp", recovered);
}

}  // namespace
