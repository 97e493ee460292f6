#!/usr/bin/env python3
"""Writes a note tree for the search benchmarks: 20,000 plain notes of about
2 KiB in three folder levels (10 x 10 x 10 folders, 20 notes in each of the
innermost ones), CR LF line breaks, deterministic for a given seed.

About one note in a hundred holds the word "zeppelin", so a pattern for it
has a known, modest set of matches; nothing holds "xyzzy".

    bench/make_tree.py ROOT [--seed N] [--notes-per-folder N]
"""
import argparse
import os
import random

WORDS = (
    "meeting agenda project budget review draft note call email follow up "
    "monday tuesday wednesday thursday friday weekend garden kitchen shop "
    "milk bread coffee tea apples paper pencil ticket train station office "
    "client report summary plan idea list todo done later maybe urgent "
    "house car repair invoice receipt tax holiday flight hotel dinner lunch "
    "birthday present family friend book film music walk run swim doctor"
).split()


def note_text(rng, index):
    lines = [f"Note {index:05d} {rng.choice(WORDS)} {rng.choice(WORDS)}"]
    size = len(lines[0])
    target = rng.randint(1900, 2200)
    while size < target:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 14)))
        lines.append(line)
        size += len(line) + 2
    if rng.random() < 0.01:
        at = rng.randrange(1, len(lines))
        lines[at] += " zeppelin"
    return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--seed", type=int, default=20240607)
    parser.add_argument("--notes-per-folder", type=int, default=20)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    index = 0
    for a in range(10):
        for b in range(10):
            for c in range(10):
                folder = os.path.join(args.root, f"L1-{a}", f"L2-{b}", f"L3-{c}")
                os.makedirs(folder, exist_ok=True)
                for _ in range(args.notes_per_folder):
                    path = os.path.join(folder, f"note{index:05d}.txt")
                    with open(path, "wb") as out:
                        out.write(note_text(rng, index).encode("ascii"))
                    index += 1
    print(f"{index} notes in {args.root}")


if __name__ == "__main__":
    main()
