#!/usr/bin/env bash
# Installs a build into a staging prefix and checks what a distribution
# checks: the installed file list, the AppStream metadata and the desktop
# entry, the manual pages (they render without warnings and name every
# command, option and environment variable of the programs), the bash
# completion; then runs the installed programs as an ordinary user would:
# a virtual folder saved goes to $XDG_CONFIG_HOME/marnwick/vfolder.xml, the
# German message file from share/nerlo is used once linked as the message
# file, and the documented uninstall leaves nothing behind.
#   check_install.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when a checking tool is missing, except under CI
# (CI set), whose machine has them all from scripts/install-deps.sh: there a
# missing tool fails the check.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in appstreamcli desktop-file-validate man col zsh; do
  command -v "$tool" >/dev/null && continue
  if [[ -n "${CI:-}" ]]; then
    echo "FAIL: no $tool (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  echo "skipped: no $tool (scripts/install-deps.sh)"
  exit 77
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/stage/usr"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# 1. The file list.
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/files.txt"
if ! diff -u "$source/tests/package/installed-files.txt" "$work/files.txt"; then
  fail "installed files differ from tests/package/installed-files.txt"
fi

# 2. Metadata and desktop entry.
for file in "$prefix"/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$file" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate $file"; }
done
for file in "$prefix"/share/applications/*.desktop; do
  desktop-file-validate "$file" || fail "desktop-file-validate $file"
done

# 3. Manual pages: no warnings, and every option, command and environment
# variable of the program they describe.
render() { MANWIDTH=80 man --warnings -l "$1" 2>"$work/man-warnings.txt" | col -b; }
check_page() {
  local page="$1" help="$2" text token
  text=$(render "$page")
  [[ -s "$work/man-warnings.txt" ]] && { cat "$work/man-warnings.txt"; fail "warnings in $page"; }
  for token in $(grep -oE '(^|[ [])--?[a-z][a-z-]*' <<<"$help" | tr -d ' [' | sort -u); do
    grep -qF -- "$token" <<<"$text" || fail "$(basename "$page") does not name $token"
  done
}
cli="$prefix/bin/nerlo-cli"
cli_help=$("$cli" --help)
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$cli_help" | sed -n 's/^  \([a-z][a-z]*\).*/\1/p')
for command in $commands; do cli_help+=$'\n'$("$cli" help "$command"); done
check_page "$prefix/share/man/man1/nerlo-cli.1.gz" "$cli_help"
check_page "$prefix/share/man/man1/nerlo.1.gz" "$("$prefix/bin/nerlo" --help)"
cli_page=$(render "$prefix/share/man/man1/nerlo-cli.1.gz")
for command in $commands; do
  grep -qE "^ +$command( |$)" <<<"$cli_page" || fail "nerlo-cli.1 does not describe '$command'"
done
both_pages=$(render "$prefix/share/man/man1/nerlo.1.gz")$cli_page
for variable in $(grep -rhoE '(getenv|qEnvironmentVariable)\("NERLO_[A-Z_]+' "$source/src" "$source/cli" |
                  grep -oE 'NERLO_[A-Z_]+' | sort -u); do
  grep -qF "$variable" <<<"$both_pages" || fail "no manual page names $variable"
  grep -qF "$variable" "$source/README.md" || fail "README.md does not name $variable"
done

# 4. The installed programs, as a user with folders of their own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime"
unset NERLO_REGISTRY NERLO_CODEPAGE NERLO_INSTANCE_NAME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
root="$work/notes"
mkdir -p "$root/Work/Sub" "$root/Home"
printf 'Plan\r\nbudget review\r\n' >"$root/Work/Plan.txt"
printf 'Call Anna\r\nabout the budget\r\n' >"$root/Work/Sub/Call.txt"
printf 'My garden\r\nroses\r\n' >"$root/Home/My garden.txt"

"$prefix/bin/nerlo" --version | grep -q '^Nerlo version ' || fail "nerlo --version"
"$cli" --version | grep -q '^nerlo-cli version ' || fail "nerlo-cli --version"

"$cli" --root "$root" grep --save Budget budget Work >"$work/saved.txt" ||
  fail "nerlo-cli grep --save"
[[ -f "$XDG_CONFIG_HOME/marnwick/vfolder.xml" ]] ||
  fail "the saved virtual folder is not in \$XDG_CONFIG_HOME/marnwick/vfolder.xml"
[[ ! -e "$prefix/bin/vfolder.xml" ]] || fail "vfolder.xml written beside the installed program"
"$cli" --root "$root" vfolder Budget >"$work/again.txt" || fail "nerlo-cli vfolder Budget"
cmp -s "$work/saved.txt" "$work/again.txt" || fail "the saved virtual folder lists other notes"
[[ $(wc -l <"$work/again.txt") == 2 ]] || fail "the saved virtual folder lists $(cat "$work/again.txt")"

# Message 32, "Can't open memo", in German once the translation is the
# message file: linked in the install's data folder, or copied to the user's.
german="Notiz kann nicht geöffnet werden"
says() { { "$cli" --root "$root" cat Nowhere.txt 2>&1 || true; } | grep -qF "$1"; }
says "Can't open memo" || fail "the built-in text is not used without a message file"
ln -s NerloMsg.de.txt "$prefix/share/nerlo/NerloMsg.txt"
says "$german" || fail "share/nerlo/NerloMsg.txt (a link to NerloMsg.de.txt) is not used"
rm "$prefix/share/nerlo/NerloMsg.txt"
mkdir -p "$XDG_DATA_HOME/nerlo"
cp "$prefix/share/nerlo/NerloMsg.de.txt" "$XDG_DATA_HOME/nerlo/NerloMsg.txt"
says "$german" || fail "\$XDG_DATA_HOME/nerlo/NerloMsg.txt is not used"

# The installed window program starts, draws its window and ends.
inside=${root//\//\\\\}
mkdir -p "$XDG_CONFIG_HOME/marnwick"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n"TopDir"="%s"\n"PassTimeOut"=dword:00000005\n' \
  "$inside" >"$XDG_CONFIG_HOME/marnwick/Nerlo.reg"
QT_QPA_PLATFORM=offscreen timeout 120 "$prefix/bin/nerlo" --screenshot "$work/shot.png" >"$work/gui.log" 2>&1 ||
  { cat "$work/gui.log"; fail "the installed nerlo did not start"; }
[[ -s "$work/shot.png" ]] || fail "the installed nerlo drew no window"
# It reads the German file from share/nerlo too: a first start (no
# PassTimeOut) with --screenshot cancels the Options sheet it would show and
# names the sheet's title, message 128, in German.
rm "$XDG_DATA_HOME/nerlo/NerloMsg.txt"
ln -s NerloMsg.de.txt "$prefix/share/nerlo/NerloMsg.txt"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]\n"TopDir"="%s"\n' \
  "$inside" >"$work/first.reg"
status=0
NERLO_REGISTRY="$work/first.reg" QT_QPA_PLATFORM=offscreen timeout 120 \
  "$prefix/bin/nerlo" --screenshot "$work/first.png" >"$work/first.log" 2>&1 || status=$?
[[ $status == 1 ]] || { cat "$work/first.log"; fail "a first start with --screenshot ended with $status"; }
grep -qF 'cancelled the dialog "Eigenschaften"' "$work/first.log" ||
  { cat "$work/first.log"; fail "the installed nerlo does not use share/nerlo/NerloMsg.txt"; }
rm "$prefix/share/nerlo/NerloMsg.txt"

# 5. Completion: bash through its completion function, zsh parsed.
complete_words() {
  PATH="$prefix/bin:$PATH" bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _nerlo_cli; ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$prefix/share/bash-completion/completions/nerlo-cli" "$@" 2>/dev/null | sort | tr '\n' ' '
}
expect_completion() {
  local expected="$1"; shift
  local got
  got=$(complete_words "$@")
  [[ "$got" == "$expected" ]] || fail "completing '$*': '$got', expected '$expected'"
}
expect_completion "grep " nerlo-cli gr
expect_completion "--password-file --paths " nerlo-cli grep --pa
expect_completion "--null " nerlo-cli grep --nu
expect_completion "" nerlo-cli list --nu
expect_completion "Home/ Work/ " nerlo-cli --root "$root" cat ""
expect_completion "Work/Plan.txt Work/Sub/ " nerlo-cli --root "$root" cat Work/
expect_completion 'Home/My\ garden.txt ' nerlo-cli --root "$root" cat Home/M
expect_completion "Work/ " nerlo-cli --root "$root" grep budget W
expect_completion "Budget " nerlo-cli --root "$root" vfolder B
zsh -n "$prefix/share/zsh/vendor-completions/_nerlo-cli" || fail "zsh cannot read _nerlo-cli"

# 6. The uninstall of README: the install manifest, then empty folders.
xargs -d '\n' rm -f <"$build/install_manifest.txt"
find "$work/stage" -depth -type d -empty -delete
[[ ! -e "$work/stage" ]] || { find "$work/stage"; fail "files left after the uninstall"; }

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install checks passed"
