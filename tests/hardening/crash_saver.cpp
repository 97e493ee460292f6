// The crash test's child: sets the note store up over a root folder and
// saves one note in place through the repository's Update, the two contents
// of CrashText in turn, until it is killed.
//
//   hardening_crash_saver ROOT NOTE SIZE [VARIANT]
//
// ROOT is a host path; NOTE a file name in it; VARIANT 1 writes the second
// pair of texts (two savers at once tell their texts apart). Prints "ready" once the store
// is set up, then saves without end and writes one "s" after each save, so
// that the test can tell how far it got and how long a save takes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CrashText.h"
#include "foundation/Strings.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "store/Repository.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s ROOT NOTE SIZE [VARIANT]\n", argv[0]);
    return 2;
  }
  const std::u16string root = FromHostPath(argv[1]);
  const std::size_t size = std::strtoul(argv[3], nullptr, 10);
  Property::Instance().topDir = root;
  if (!Repository::Instance().Init(root, RepositoryOptions{}, nullptr)) return 3;
  NoteURI uri;
  if (!uri.Init(u"nerlo://default/" + FromUtf8(argv[2]))) return 4;
  const int variant = argc == 5 ? std::atoi(argv[4]) : 0;
  const std::u16string texts[2] = {FromUtf8(hardening::CrashText(2 * variant, size)),
                                   FromUtf8(hardening::CrashText(2 * variant + 1, size))};
  std::printf("ready\n");
  std::fflush(stdout);
  for (unsigned long i = 1;; ++i) {
    NoteURI newUri;
    std::u16string headline;
    if (!Repository::Instance().Update(uri, texts[i % 2], newUri, headline)) {
      std::fprintf(stderr, "save %lu failed: %u\n", i, GetLastError());
      return 5;
    }
    if (write(STDOUT_FILENO, "s", 1) != 1) return 6;
  }
}
