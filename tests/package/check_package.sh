#!/usr/bin/env bash
# Checks a Debian package of Nerlo: its control data names dependencies, it
# holds the files of an install under /usr, the programs unpacked from it
# (dpkg-deb -x, nothing installed on the system) start and tell their
# version, and lintian reports no errors.
#   check_package.sh PACKAGE.deb SOURCE_DIR
set -euo pipefail
deb=$(realpath "$1")
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

dpkg-deb --field "$deb" Package Version Architecture Depends
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libgcrypt20 libonig5 libexpat1 libqt6widgets6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends does not name $library"
done

dpkg-deb -x "$deb" "$work/root"
(cd "$work/root/usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/files.txt"
diff -u "$source/tests/package/installed-files.txt" "$work/files.txt" ||
  fail "the package holds other files than an install"

"$work/root/usr/bin/nerlo" --version | grep -q '^Nerlo version ' || fail "unpacked nerlo --version"
"$work/root/usr/bin/nerlo-cli" --version | grep -q '^nerlo-cli version ' ||
  fail "unpacked nerlo-cli --version"

if command -v lintian >/dev/null; then
  # Errors fail the check; warnings are shown.
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
else
  fail "no lintian (scripts/install-deps.sh installs it)"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed: $(basename "$deb")"
