// Runs the built nerlo-cli as a child process over a private root folder,
// registry file and program folder, with no controlling terminal (so every
// question the tool would ask on the terminal gets its "no terminal" answer).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "settings/Property.h"
#include "support/TestSupport.h"

struct CliResult {
  int status = -1;  // exit status; -1 when the child did not exit normally
  std::string out;
  std::string err;
};

class CliTest : public TempDirTest {
 protected:
  void SetUp() override;

  // nerlo-cli ARGS with `input` on standard input, run in hostDir.
  CliResult RunRaw(const std::vector<std::string>& args, const std::string& input = "");
  // The same with "--root <root>" in front.
  CliResult Run(const std::vector<std::string>& args, const std::string& input = "");
  // The same with "--password-file" naming a file that holds `password`.
  CliResult RunWithPassword(const std::string& password, const std::vector<std::string>& args,
                            const std::string& input = "");

  // nerlo-cli --root <root> ARGS on a terminal of its own (a pseudo
  // terminal that is its controlling terminal and its standard streams).
  // Each answer is typed when the tool has written a prompt (text ending
  // with ": " or "] "). Everything it wrote goes to `out`.
  CliResult RunOnTerminal(const std::vector<std::string>& args,
                          const std::vector<std::string>& answers);

  // Files below the root ("/" separators), sorted, folders left out.
  std::vector<std::string> RootFiles() const;
  std::string ReadRootFile(const std::string& relative) const {
    return ReadHostFile("root/" + relative);
  }
  void WriteRootFile(const std::string& relative, const std::string& bytes) {
    WriteHostFile("root/" + relative, bytes);
  }
  bool RootHas(const std::string& relative) const { return HostExists("root/" + relative); }

  // Writes settings into the test's registry file.
  void SetDword(const char16_t* name, unsigned value);
  void SetString(const char16_t* name, const std::u16string& value);

  // Host folder of the copied program (its "vfolder.xml" lives there).
  std::string programDir;
  std::string rootDir;

 private:
  std::string program_;
};

// The header is shared by the test files of this folder, which are the only
// sources the test target takes; hence the definitions live here.
inline void CliTest::SetUp() {
  TempDirTest::SetUp();
  // A copy of the program in a folder of its own: "vfolder.xml" and
  // "NerloMsg.txt" are looked for beside the executable.
  programDir = hostDir + "/program";
  rootDir = hostDir + "/root";
  std::filesystem::create_directories(programDir);
  std::filesystem::create_directories(rootDir);
  program_ = programDir + "/nerlo-cli";
  std::filesystem::copy_file(std::string(NERLO_BIN_DIR) + "/nerlo-cli", program_);
  std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
}

inline CliResult CliTest::RunRaw(const std::vector<std::string>& args, const std::string& input) {
  CliResult result;
  // A tool that refuses its arguments exits without reading its input; the
  // write below must then fail with EPIPE instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    // No controlling terminal: /dev/tty cannot be opened by the tool.
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(hostDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen || in[1] >= 0) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    fds[0].fd = outOpen ? out[0] : -1;
    fds[1].fd = errOpen ? err[0] : -1;
    if (poll(fds, 3, 30000) <= 0) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN) written = input.size();
      if (written >= input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline CliResult CliTest::Run(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> all = {"--root", rootDir};
  all.insert(all.end(), args.begin(), args.end());
  return RunRaw(all, input);
}

inline CliResult CliTest::RunWithPassword(const std::string& password,
                                          const std::vector<std::string>& args,
                                          const std::string& input) {
  WriteHostFile("password", password + "\n");
  // Private, as a password file should be (a shared one draws a warning).
  chmod((hostDir + "/password").c_str(), 0600);
  std::vector<std::string> all = {"--password-file", hostDir + "/password"};
  all.insert(all.end(), args.begin(), args.end());
  return Run(all, input);
}

inline std::vector<std::string> CliTest::RootFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(rootDir)) {
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), rootDir).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline void CliTest::SetDword(const char16_t* name, unsigned value) {
  RegistryKey key;
  ASSERT_TRUE(key.Create(kPropertyKey));
  ASSERT_TRUE(key.SetDword(name, value));
  ASSERT_TRUE(key.Flush());
}

inline void CliTest::SetString(const char16_t* name, const std::u16string& value) {
  RegistryKey key;
  ASSERT_TRUE(key.Create(kPropertyKey));
  ASSERT_TRUE(key.SetString(name, value));
  ASSERT_TRUE(key.Flush());
}

inline CliResult CliTest::RunOnTerminal(const std::vector<std::string>& args,
                                        const std::vector<std::string>& answers) {
  CliResult result;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  const std::string slave = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // The first terminal a session leader opens becomes its controlling one.
    int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    close(master);
    if (chdir(hostDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    std::vector<std::string> all = {"--root", rootDir};
    all.insert(all.end(), args.begin(), args.end());
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }
  std::size_t next = 0;
  std::size_t seen = 0;  // output up to here has been answered
  for (;;) {
    pollfd pfd = {master, POLLIN, 0};
    if (poll(&pfd, 1, 10000) <= 0) break;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    result.out.append(buffer, static_cast<std::size_t>(n));
    const std::string_view pending = std::string_view(result.out).substr(seen);
    const bool prompt = pending.size() >= 2 && (pending.substr(pending.size() - 2) == ": " ||
                                                pending.substr(pending.size() - 2) == "] ");
    if (prompt && next < answers.size()) {
      const std::string line = answers[next++] + "\n";
      if (write(master, line.data(), line.size()) < 0) break;
      seen = result.out.size();
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
