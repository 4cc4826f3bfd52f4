#!/usr/bin/env python3
"""The memory an editor adds to the test host and what stays after its closing, read from outside.

Runs `qnx-testhost <bundle> wait-until ready info editor <shot.png> wait-until opened close-editor
wait-until closed` (under the X display of the caller; the screenshot, as the end-to-end checks take
it, is the host's: its pictures are made and freed in the host's heap), reads the host's
/proc/<pid>/status every 100 ms and makes each flag file once the memory it waits for holds still:
"ready" once the host's start has settled (the resident memory still within 0.125 MiB for 6 s),
"opened" and "closed" at the steady states below; the host waits for each at most 60 s. "Before" is
the last reading before the editor is asked for; "open" the first reading at a steady state while
it is open (the shared memory back to less than half a window-sized picture beyond "before": JUCE
dropped its repaint pictures; the resident memory then still for 6 s); "closed" the same after the
closing. Prints one "name value" a line, in MiB (a state not reached is said, and its last reading
given).

usage: testhost_memory.py <qnx-testhost> <bundle>
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

STILL_S = 6.0
STILL_MIB = 0.125


def status(pid):
    figures = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "RssShmem", "RssAnon", "RssFile"):
                    figures[key] = int(value.split()[0]) / 1024.0
    except OSError:
        return None
    return figures if "VmRSS" in figures else None


def steady(samples, start, end, before, picture):
    """The first reading in [start, end) after which the memory holds still for STILL_S."""
    stretch = [s for s in samples if start <= s[0] < end]
    for i, (at, figures) in enumerate(stretch):
        if picture > 0 and figures["RssShmem"] - before["RssShmem"] >= picture / 2:
            continue
        later = [f for t, f in stretch[i:] if t <= at + STILL_S]
        if stretch[-1][0] < at + STILL_S:
            break
        if all(abs(f["VmRSS"] - figures["VmRSS"]) < STILL_MIB for f in later):
            return figures, at - start, True
    return (stretch[-1][1] if stretch else before), end - start, False


def main():
    host, bundle = sys.argv[1], os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp()
    shot = os.path.join(work, "editor.png")
    opening = ["window", "editor"] if os.environ.get("QNX_TESTHOST_MEMORY_NO_SHOT") == "1" else ["editor", shot]
    process = subprocess.Popen(["stdbuf", "-oL", host, bundle, "wait-until", "ready", "info", *opening,
                                "wait-until", "opened", "close-editor", "wait-until", "closed"],
                               stdout=subprocess.PIPE, text=True, cwd=work)
    marks = {}
    size = [0, 0]

    def read():
        for line in process.stdout:
            now = time.monotonic()
            if line.startswith("name\t"):
                marks.setdefault("asked", now)
            elif line.startswith("editor\t") and "x" in line:
                marks.setdefault("open", now)
                width, _, height = line.split("\t")[1].strip().partition("x")
                size[0], size[1] = int(width), int(height)
            elif line.startswith("editor closed"):
                marks.setdefault("closed", now)

    def flag(name):
        if not os.path.exists(os.path.join(work, name)):
            open(os.path.join(work, name), "w").close()

    reader = threading.Thread(target=read)
    reader.start()
    samples = []
    started = time.monotonic()
    while process.poll() is None:
        figures = status(process.pid)
        if figures is not None:
            samples.append((time.monotonic(), figures))
        # Each flag once the memory the host waits for holds still (the reader sets the marks).
        if "asked" not in marks and samples and steady(samples, started, float("inf"), samples[0][1], 0.0)[2]:
            flag("ready")
        elif "open" in marks and "closed" not in marks and samples:
            base = [f for t, f in samples if t < marks["asked"]][-1]
            picture = 4.0 * size[0] * size[1] / (1024.0 * 1024.0)
            if steady(samples, marks["open"], float("inf"), base, picture)[2]:
                flag("opened")
        elif "closed" in marks and steady(samples, marks["closed"], float("inf"), samples[0][1], 0.0)[2]:
            flag("closed")
        time.sleep(0.1)
    reader.join()
    if not {"asked", "open", "closed"} <= marks.keys():
        print("error the host did not open and close the editor", file=sys.stderr)
        return 1
    before = [f for t, f in samples if t < marks["asked"]][-1]
    picture = 4.0 * size[0] * size[1] / (1024.0 * 1024.0)
    opened, open_s, open_reached = steady(samples, marks["open"], marks["closed"], before, picture)
    closed, closed_s, closed_reached = steady(samples, marks["closed"], float("inf"), before, 0.0)
    peak = max(f["VmRSS"] for t, f in samples if marks["asked"] <= t < marks["closed"])
    print(f"rss_before_MiB {before['VmRSS']:.2f}")
    print(f"open_peak_MiB {peak - before['VmRSS']:.2f}")
    print(f"editor_open_MiB {opened['VmRSS'] - before['VmRSS']:.2f}")
    print(f"open_steady {int(open_reached)}\nopen_steady_ms {1000 * open_s:.0f}")
    print(f"after_close_MiB {closed['VmRSS'] - before['VmRSS']:.2f}")
    print(f"anon_after_close_MiB {closed['RssAnon'] - before['RssAnon']:.2f}")
    print(f"file_after_close_MiB {closed['RssFile'] - before['RssFile']:.2f}")
    print(f"closed_steady {int(closed_reached)}\nclosed_steady_ms {1000 * closed_s:.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
