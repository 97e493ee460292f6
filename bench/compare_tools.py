#!/usr/bin/env python3
"""Runs several commands side by side, interleaved (A B C A B C ...), and
prints each one's median wall time and median peak memory, with the ratio
of the first to each of the others. The first run of each also gives the
set of notes it lists, and the sets must agree.

    bench/compare_tools.py --runs N --label TEXT --strip PREFIX... \
        -- NAME1 CMD1... --- NAME2 CMD2... [--- ...]

Each command's output lines are turned into note paths by removing the
first --strip prefix that matches (with --last-field, only what follows a
line's last tab is kept first, so that a listing's other columns need no
pipeline of their own inside the timed command); "sh -c" commands are fine. A command
that fails, or output that differs, ends the comparison with status 1.
"""
import os
import statistics
import subprocess
import sys
import time


PEAK_FILE = "/tmp/compare_tools.%d.peak" % os.getpid()


def run_measured(command):
    """Wall milliseconds, peak resident KiB and the output of one run.

    The peak comes from GNU time around the command: a child forked from
    this (much larger) Python process would report Python's size as its own
    peak."""
    start = time.perf_counter_ns()
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", PEAK_FILE] + command,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    status = proc.wait()
    elapsed = (time.perf_counter_ns() - start) / 1e6
    if status != 0:
        sys.exit("failed (%d): %s" % (status, " ".join(command)))
    with open(PEAK_FILE) as f:
        peak = int(f.read().split()[-1])
    return elapsed, peak, out


def notes(output, strips, last_field=False):
    found = set()
    for line in output.decode("utf-8", errors="replace").splitlines():
        if not line:
            continue
        if last_field:
            line = line.rsplit("\t", 1)[-1]
        for prefix in strips:
            if line.startswith(prefix):
                line = line[len(prefix):]
                break
        found.add(line)
    return found


def main():
    args = sys.argv[1:]
    runs, label, strips, last_field = 11, "comparison", [], False
    while args and args[0] != "--":
        if args[0] == "--runs":
            runs = int(args[1]); args = args[2:]
        elif args[0] == "--label":
            label = args[1]; args = args[2:]
        elif args[0] == "--last-field":
            last_field = True; args = args[1:]
        elif args[0] == "--strip":
            strips.append(args[1]); args = args[2:]
        else:
            sys.exit("unknown option " + args[0])
    if not args:
        sys.exit(__doc__)
    groups, current = [], []
    for a in args[1:]:
        if a == "---":
            groups.append(current); current = []
        else:
            current.append(a)
    groups.append(current)
    names = [g[0] for g in groups]
    commands = [g[1:] for g in groups]

    # One warm-up run each (the page cache), which also gives the notes.
    sets = []
    for command in commands:
        _, _, out = run_measured(command)
        sets.append(notes(out, strips, last_field))
    for name, found in zip(names[1:], sets[1:]):
        if found != sets[0]:
            only_ours = sorted(sets[0] - found)[:5]
            only_theirs = sorted(found - sets[0])[:5]
            print("%s: %s and %s list different notes (%d vs %d); only first: %s; only second: %s"
                  % (label, names[0], name, len(sets[0]), len(found), only_ours, only_theirs))
            sys.exit(1)
    times = [[] for _ in commands]
    memory = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            ms, rss, _ = run_measured(command)
            times[i].append(ms)
            memory[i].append(rss)
    medians = [statistics.median(t) for t in times]
    peaks = [statistics.median(m) for m in memory]
    print("%s: %d notes listed by each, median of %d interleaved runs" % (label, len(sets[0]), runs))
    for name, ms, kib in zip(names, medians, peaks):
        print("  %-34s %9.1f ms %8.1f MiB" % (name, ms, kib / 1024.0))
    for name, ms, kib in zip(names[1:], medians[1:], peaks[1:]):
        print("  ratio %-28s %9.2f time %6.2f memory" % (names[0] + " / " + name, medians[0] / ms,
                                                         peaks[0] / kib))
    # One line for the summary table: label, our median, then each ratio.
    print("RESULT\t%s\t%.1f\t%s" % (label, medians[0], "\t".join(
        "%s=%.2f" % (n, medians[0] / m) for n, m in zip(names[1:], medians[1:]))))


if __name__ == "__main__":
    main()
