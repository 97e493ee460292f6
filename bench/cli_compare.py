#!/usr/bin/env python3
"""Times two commands side by side: runs them alternately, each with its
output to /dev/null, and prints both medians and the ratio of the first to
the second.

    bench/cli_compare.py --runs N --label TEXT [--names OURS_NAME THEIRS_NAME] \
        -- OURS... --vs THEIRS...

Both commands must exit 0 on every run; a failing run ends the comparison.
"""
import statistics
import subprocess
import sys
import time


def time_once(command):
    start = time.perf_counter_ns()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = (time.perf_counter_ns() - start) / 1e6
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (done.returncode, " ".join(command),
                                          done.stderr.decode(errors="replace")))
    return elapsed


def main():
    args = sys.argv[1:]
    runs, label, names = 15, "comparison", None
    while args and args[0] != "--":
        if args[0] == "--runs":
            runs = int(args[1])
        elif args[0] == "--label":
            label = args[1]
        elif args[0] == "--names":
            names = args[1:3]
            args = args[1:]
        else:
            sys.exit("unknown option " + args[0])
        args = args[2:]
    if not args or "--vs" not in args:
        sys.exit(__doc__)
    split = args.index("--vs")
    ours, theirs = args[1:split], args[split + 1:]
    # One warm-up run each, so both sides read the files from the page cache.
    time_once(ours)
    time_once(theirs)
    a, b = [], []
    for _ in range(runs):
        a.append(time_once(ours))
        b.append(time_once(theirs))
    ma, mb = statistics.median(a), statistics.median(b)
    print("%s (median of %d runs, milliseconds)" % (label, runs))
    if not names:
        names = [ours[0].rsplit("/", 1)[-1], theirs[0].rsplit("/", 1)[-1]]
    print("  %-52s %9.2f" % (names[0], ma))
    print("  %-52s %9.2f" % (names[1], mb))
    print("  %-52s %9.2f" % ("median ratio %s / %s" % (names[0], names[1]), ma / mb))


if __name__ == "__main__":
    main()
