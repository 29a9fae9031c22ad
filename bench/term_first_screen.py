#!/usr/bin/python3
"""Time from start to the first full screen in tmux: the reader on the demo's start page beside `less`
opening the same page's `folianta-tool export text` in the same tmux server, alternately, in one run;
with --before, an earlier build of the reader too, in the same alternation.

    term_first_screen.py --reader build/folianta --tool build/folianta-tool --demo build/demo [--runs 21]
        [--before OTHER/folianta]

Each start is a new tmux window running the program; the screen counts as shown once capture-pane finds
its last row in place (the status line, or less's prompt). Both sides share tmux's start of a window and
the polling, so the ratio is what the two programs themselves take. Once a reader's screen shows, the
shared objects mapped into it (/proc/PID/maps) are counted.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

TIMEOUT = 10


def shared_objects(pid):
    """The file names of the shared objects mapped into the process."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {line.split()[-1] for line in f if "/" in line and ".so" in line}
    return sorted({os.path.basename(p) for p in paths})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reader", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--before", help="an earlier build of the reader, timed in the same run")
    args = parser.parse_args()
    args.reader, args.tool, args.demo = (os.path.abspath(p) for p in (args.reader, args.tool, args.demo))
    if args.before:
        args.before = os.path.abspath(args.before)
    work = tempfile.mkdtemp(prefix="folianta-first-screen-")
    socket = f"folianta-first-screen-{os.getpid()}"
    conf = os.path.join(work, "tmux.conf")
    with open(conf, "w") as f:
        f.write('set -g default-terminal "tmux-256color"\nset -s escape-time 0\nset -g status off\n')

    def tmux(*a):
        return subprocess.run(["tmux", "-L", socket, "-f", conf] + list(a), capture_output=True, text=True,
                              check=True, timeout=TIMEOUT).stdout

    try:
        exported = os.path.join(work, "export.txt")
        subprocess.run([args.tool, "export", "text", "-d", os.path.join(args.demo, "text.dta"), exported],
                       check=True, timeout=TIMEOUT)
        lines = open(exported, encoding="utf-8").read().split("\n")
        start = lines.index("#START")
        end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("#"))
        page = os.path.join(work, "start.txt")
        with open(page, "w", encoding="utf-8") as f:
            f.write("\n".join(lines[start + 1:end]) + "\n")
        tmux("new-session", "-d", "-s", "bench", "-x", "80", "-y", "26", "-e", "COLORTERM=truecolor", "sleep 600")
        # exec: the pane's process is the program, whose maps are read.
        programs = {"folianta": (f"cd '{args.demo}' && exec '{args.reader}' --terminal", "Folianta by Tamrisk")}
        if args.before:
            programs["before"] = (f"cd '{args.demo}' && exec '{args.before}' --terminal", "Folianta by Tamrisk")
        programs["less"] = (f"exec less '{page}'", None)
        times = {name: [] for name in programs}
        mapped = {}
        for run in range(args.runs):
            for name, (command, last_row) in programs.items():
                began = time.monotonic()
                tmux("new-window", "-d", "-t", "bench:9", command)
                while True:
                    rows = tmux("capture-pane", "-p", "-t", "bench:9").rstrip("\n").split("\n")
                    bottom = rows[-1] if rows else ""
                    if (last_row and last_row in bottom) or (not last_row and (bottom.endswith("(END)") or bottom == ":")):
                        break
                    if time.monotonic() - began > TIMEOUT:
                        raise SystemExit(f"{name}: no full screen within {TIMEOUT} s")
                times[name].append(time.monotonic() - began)
                if last_row and name not in mapped:
                    mapped[name] = shared_objects(int(tmux("display", "-p", "-t", "bench:9", "#{pane_pid}")))
                tmux("kill-window", "-t", "bench:9")
        medians = {name: statistics.median(t) for name, t in times.items()}
        for name, median in medians.items():
            print(f"{name:10s} median {median * 1000:7.1f} ms over {args.runs} starts")
        for name, objects in mapped.items():
            print(f"{name:10s} {len(objects)} shared objects mapped: {' '.join(objects)}")
        for name in programs:
            if name != "less":
                print(f"ratio {name} / less: {medians[name] / medians['less']:.2f}")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
