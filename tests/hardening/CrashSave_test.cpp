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
// Large enough that copying and writing the note take a while, so that the
// kills land inside the steps of a save and not only between saves.
constexpr std::size_t kNoteSize = 256 * 1024;
constexpr char kNote[] = "Crash.txt";

class CrashSaveTest : public TempDirTest {
 protected:
  // Starts the child and waits for it to be ready; its pid, or -1.
  pid_t StartSaver() {
    int out[2];
    if (pipe(out) != 0) return -1;
    const std::string program = std::string(NERLO_BIN_DIR) + "/hardening_crash_saver";
    const std::string size = std::to_string(kNoteSize);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(program.c_str(), program.c_str(), hostDir.c_str(), kNote, size.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    char ready[6] = {};
    std::size_t got = 0;
    while (pid > 0 && got < sizeof ready) {
      const ssize_t n = read(out[0], ready + got, sizeof ready - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    close(out[0]);
    if (pid > 0 && std::string(ready, got) != "ready\n") {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    return pid;
  }
};

TEST_F(CrashSaveTest, OldOrNewContentSurvivesEveryKill) {
  const std::string texts[2] = {hardening::CrashText(0, kNoteSize),
                                hardening::CrashText(1, kNoteSize)};
  const std::string tmp = std::string(kNote) + ".tmp";
  auto whole = [&](const std::string& bytes) { return bytes == texts[0] || bytes == texts[1]; };

  std::random_device seedSource;
  const unsigned seed = seedSource();
  std::mt19937 random(seed);
  // Up to a few saves' worth of time after the child is ready.
  std::uniform_int_distribution<int> delayUs(0, 6000);

  int intact = 0;     // the note itself held a whole content
  int recovered = 0;  // the note was torn; its ".tmp" held a whole content
  int newContent = 0;
  for (int i = 0; i < kKills; ++i) {
    WriteHostFile(kNote, texts[0]);
    RemoveTree(hostDir + "/" + tmp);
    const pid_t pid = StartSaver();
    ASSERT_GT(pid, 0) << "the saver did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself, status " << status;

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
  std::cout << "crash test: " << kKills << " kills, " << intact << " with the note whole ("
            << newContent << " of them the new content), " << recovered
            << " with the note torn and its .tmp whole (seed " << seed << ")\n";
  RecordProperty("kills", kKills);
  RecordProperty("intact", intact);
  RecordProperty("recovered_from_tmp", recovered);
}

}  // namespace
