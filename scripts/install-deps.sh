#!/usr/bin/env bash
# Installs the Debian packages Nerlo needs, and only those that are missing.
# Needs no display. Safe to run again.
#
#   install-deps.sh          what building, running and testing need (CI)
#   install-deps.sh --run    only what building and running the program need
#
# The sanitizer and fuzzer runtime is the one of the clang that is installed,
# whatever its version.
set -euo pipefail
mode="${1:-all}"
case "$mode" in
  all | --all) mode=all ;;
  --run) mode=run ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

# Building and running the program (the platform plugins show its window;
# the fonts give offscreen renders their text).
run_packages=(
  cmake ninja-build g++ pkg-config
  libgcrypt20-dev libonig-dev libexpat1-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  fonts-dejavu-core
)
# Tests, sanitizer and fuzz builds, benchmarks and the scripts around them.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openssl python3 bc time ripgrep
  clang
  appstream desktop-file-utils librsvg2-bin dpkg-dev fakeroot lintian man-db zsh
)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
updated=no
apt_update() {
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" apt-get update
    updated=yes
  fi
}
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  apt_update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

packages=("${run_packages[@]}")
if [ "$mode" = all ]; then packages+=("${test_packages[@]}"); fi
install_missing "${packages[@]}"
[ "$mode" = all ] || exit 0

# The runtime of clang's sanitizers and libFuzzer comes in a package named
# after clang's major version (libclang-rt-N-dev); libclang-rt-dev names the
# default one's and older releases keep it in libclang-common-N-dev.
resource="$(clang -print-resource-dir)"
if find "$resource/lib" -name 'libclang_rt.fuzzer*.a' 2>/dev/null | grep -q .; then
  exit 0
fi
major="$(clang -dumpversion | cut -d. -f1)"
apt_update
for candidate in "libclang-rt-$major-dev" libclang-rt-dev "libclang-common-$major-dev"; do
  if apt-cache show "$candidate" >/dev/null 2>&1; then
    install_missing "$candidate"
    if find "$resource/lib" -name 'libclang_rt.fuzzer*.a' 2>/dev/null | grep -q .; then
      exit 0
    fi
  fi
done
echo "no package gives the sanitizer and fuzzer runtime of clang $major" >&2
exit 1
