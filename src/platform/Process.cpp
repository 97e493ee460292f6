// Process-wide settings the programs make at start.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>

#include "platform/Win32.h"

bool DisableCoreDumps() {
  bool ok = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_CORE, &none) != 0) ok = false;
  if (!ok) SetLastError(ErrnoToWin32(errno));
  return ok;
}
