#!/usr/bin/env python3
"""Checks the #include lines of src/ and cli/ against the layers of the code.

    scripts/check-layers.py [SRC_FOLDER]
    scripts/check-layers.py --self-test   checks the checker on a made-up tree

A file may include headers of its own layer and of the layers below it, never
of a layer above. The core layers come first, lowest first; the GUI layers
follow, so every GUI folder may use the whole core and no core folder may use
any GUI folder. A core file never includes Qt. Includes that name no folder
of src/ (the standard library, C libraries, uic's ui_*.h) are not layered.

Prints one line per offending include and exits 1 when there is any.
"""
import fnmatch
import os
import re
import sys

# The core, lowest first: a folder may use the folders listed before it.
CORE_LAYERS = [
    ("platform", ["platform"]),
    ("foundation", ["foundation"]),
    ("settings", ["settings"]),
    ("crypt", ["crypt"]),
    ("store", ["store"]),
    ("search", ["search"]),
    ("vfolder", ["vfolder"]),
]

# The Qt program, lowest first, above the whole core. Each entry is a layer
# name and the folders (below src/, fnmatch patterns) it holds; a new GUI
# folder gets an entry of its own or joins one. GUI patterns are tried before
# the core names, so "crypt/dialogs" is GUI. Every dialogs folder is a layer
# of its own, so two of them never include each other both ways: the
# password dialog needs nothing above ui, the options pages are what the
# find and virtual-folder dialogs borrow, and those two stay apart.
GUI_LAYERS = [
    ("ui", ["ui"]),
    ("views", ["views"]),
    ("crypt/dialogs", ["crypt/dialogs"]),
    ("settings/dialogs", ["settings/dialogs"]),
    ("search/dialogs", ["search/dialogs"]),
    ("vfolder/dialogs", ["vfolder/dialogs"]),
    ("shell", ["shell"]),
]
# A dialogs folder that is not in the table above has no layer (reported),
# rather than passing as part of the core folder it sits in.
UNLISTED_GUI = ["*/dialogs"]

# Folders outside src/ whose includes are checked, with the highest layer
# they may use: nerlo-cli links the core only.
OTHER_FOLDERS = [
    ("cli", "vfolder"),
]

LAYERS = CORE_LAYERS + GUI_LAYERS
RANK = {name: rank for rank, (name, _) in enumerate(LAYERS)}
CORE = {name for name, _ in CORE_LAYERS}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]|^qt[a-z]*/|^Qt[A-Z]")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def layer_of(folder):
    """The layer of a folder below src/ ("store", "crypt/dialogs"), or None."""
    for name, patterns in GUI_LAYERS:
        for pattern in patterns:
            if fnmatch.fnmatchcase(folder, pattern) or fnmatch.fnmatchcase(folder, pattern + "/*"):
                return name
    for pattern in UNLISTED_GUI:
        if fnmatch.fnmatchcase(folder, pattern) or fnmatch.fnmatchcase(folder, pattern + "/*"):
            return None
    top = folder.split("/", 1)[0]
    for name, patterns in CORE_LAYERS:
        if top in patterns:
            return name
    return None


def check_file(path, shown, own_layer, top_dirs, problems, who=None):
    who = who or own_layer
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            where = f"{shown}:{number}"
            if own_layer in CORE and bracket == "<" and QT_HEADER.match(header):
                problems.append(f"{where}: core layer {who} includes Qt <{header}>")
                continue
            if bracket != '"' or "/" not in header or header.split("/", 1)[0] not in top_dirs:
                continue
            folder = os.path.dirname(header)
            included = layer_of(folder)
            if included is None:
                continue
            if RANK[included] > RANK[own_layer]:
                kind = "GUI layer" if included not in CORE else "layer"
                problems.append(
                    f'{where}: {who} includes "{header}" of {kind} {included}, above it'
                )


def check_tree(src):
    """The problems of the tree below `src` (a folder named src), as lines."""
    root = os.path.dirname(src)
    top_dirs = {entry for entry in os.listdir(src) if os.path.isdir(os.path.join(src, entry))}
    problems = []
    unknown = []
    for folder, _, files in sorted(os.walk(src)):
        relative = os.path.relpath(folder, src).replace(os.sep, "/")
        sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
        if relative == "." or not sources:
            continue
        own = layer_of(relative)
        if own is None:
            unknown.append(relative)
            continue
        for name in sources:
            path = os.path.join(folder, name)
            check_file(path, os.path.relpath(path, root), own, top_dirs, problems)
    for other, highest in OTHER_FOLDERS:
        folder = os.path.join(root, other)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                check_file(path, os.path.relpath(path, root), highest, top_dirs, problems, other)
    for folder in unknown:
        problems.append(f"src/{folder}: a folder of no layer (add it to scripts/check-layers.py)")
    return problems


# A made-up tree: each file with the problems the check must report for it
# (empty: none).
SELF_TEST_FILES = {
    "src/platform/Fine.h": ('#include <string>\n#include "platform/Other.h"\n', []),
    "src/platform/Qt.h": ("#include <QString>\n", ["src/platform/Qt.h:1: core layer platform includes Qt <QString>"]),
    "src/store/Up.cpp": (
        '#include "crypt/Low.h"\n#include "vfolder/High.h"\n',
        ['src/store/Up.cpp:2: store includes "vfolder/High.h" of layer vfolder, above it'],
    ),
    "src/search/Gui.cpp": (
        '  #  include "crypt/dialogs/Box.h"\n',
        ['src/search/Gui.cpp:1: search includes "crypt/dialogs/Box.h" of GUI layer crypt/dialogs, above it'],
    ),
    "src/crypt/dialogs/Box.cpp": ('#include <QDialog>\n#include "vfolder/High.h"\n#include "ui_box.h"\n', []),
    "src/views/View.cpp": (
        '#include "ui/Base.h"\n#include "shell/Frame.h"\n#include "store/Note.h"\n',
        ['src/views/View.cpp:2: views includes "shell/Frame.h" of GUI layer shell, above it'],
    ),
    "src/settings/dialogs/Page.cpp": (
        '#include "views/View.h"\n#include "crypt/dialogs/Box.h"\n#include "search/dialogs/Find.h"\n',
        ['src/settings/dialogs/Page.cpp:3: settings/dialogs includes "search/dialogs/Find.h" of GUI layer search/dialogs, above it'],
    ),
    "src/search/dialogs/Find.cpp": (
        '#include "settings/dialogs/Page.h"\n#include "vfolder/dialogs/List.h"\n',
        ['src/search/dialogs/Find.cpp:2: search/dialogs includes "vfolder/dialogs/List.h" of GUI layer vfolder/dialogs, above it'],
    ),
    "src/vfolder/dialogs/List.cpp": ('#include "search/dialogs/Find.h"\n#include "crypt/dialogs/Box.h"\n', []),
    "src/store/dialogs/Ask.cpp": ("", ["src/store/dialogs: a folder of no layer (add it to scripts/check-layers.py)"]),
    "src/shell/Frame.cpp": ('#include "crypt/dialogs/Box.h"\n#include "ui/Base.h"\n', []),
    "src/vfolder/High.h": ("", []),
    "src/stray/Where.h": ("", ["src/stray: a folder of no layer (add it to scripts/check-layers.py)"]),
    "cli/Main.cpp": (
        '#include "store/Note.h"\n#include "views/View.h"\n',
        ['cli/Main.cpp:2: cli includes "views/View.h" of GUI layer views, above it'],
    ),
}


def self_test():
    import tempfile

    with tempfile.TemporaryDirectory() as work:
        for relative, (text, _) in SELF_TEST_FILES.items():
            path = os.path.join(work, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        found = sorted(check_tree(os.path.join(work, "src")))
    expected = sorted(p for _, problems in SELF_TEST_FILES.values() for p in problems)
    if found != expected:
        print("layer check self-test failed", file=sys.stderr)
        for line in sorted(set(expected) - set(found)):
            print(f"  not reported: {line}", file=sys.stderr)
        for line in sorted(set(found) - set(expected)):
            print(f"  reported wrongly: {line}", file=sys.stderr)
        return 1
    print(f"layer check self-test: {len(expected)} problems found, nothing else")
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    src = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src"))
    problems = check_tree(src)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
