#!/usr/bin/env python3
"""The tables of a bench.sh run, from the Google Benchmark JSON files its runs wrote.

usage: bench-summary.py <bench folder> <manifest>...

The manifest has one line per run: program, run number (1-based, the line of its folder's `runs`),
folder of the program in bench/, the run's line and its JSON file, separated by tabs. Prints two
Markdown tables: every row of every run with the min / median / max over its repetitions of the
real time, the processor time and each counter; then the ratios that the programs' folders name
in a file `ratios`, each taken repetition by repetition (the numerator's repetition i over the
denominator's repetition i, both of the same run; a pair in which either is 0, a median of no
blocks, is left out and the count of pairs tells it), with their min / median / max. A line of
`ratios` reads

    run | field | numerator row | denominator row | what it measures | goal

run being the run's number (1 when the folder has no `runs`), field `real_time`, `cpu_time` or a
counter, the rows named as the program names them without `/iterations:`, `/repeats:`,
`/real_time`, `/manual_time` and `/min_time:` (a denominator of `-` takes the numerator's field
itself, for a figure the row already gives as a ratio). Several manifests (bench.sh runs one after
the other) pool their repetitions: the second run's repetition 0 follows the first run's last.
Exits 1 when a row reported an error or a ratio's rows are missing.
"""

import json
import re
import statistics
import sys
from collections import defaultdict
from pathlib import Path

DECORATIONS = re.compile(r"/(iterations:\d+|repeats:\d+|real_time|manual_time|min_time:[0-9.]+s?|threads:\d+)")
FIXED = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
         "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
         "aggregate_name", "aggregate_unit", "label", "error_occurred", "error_message", "big_o", "rms"}


def row_name(run_name):
    return DECORATIONS.sub("", run_name)


def figure(value):
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 1000:
        return f"{value:,.0f}"
    if magnitude >= 100:
        return f"{value:.1f}"
    if magnitude >= 1:
        return f"{value:.2f}"
    return f"{value:.3g}"


def spread(values):
    return f"{figure(min(values))} / {figure(statistics.median(values))} / {figure(max(values))}"


def main():
    arguments = [Path(a) for a in sys.argv[1:]]
    bench = next(a for a in arguments if a.is_dir())
    manifests = [a for a in arguments if a != bench]
    failed = False
    # (program, run) -> row -> repetition index -> the repetition's JSON object
    runs = {}
    folders = {}
    for manifest in manifests:
        for entry in manifest.read_text().splitlines():
            program, run, folder, _, path = entry.split("\t")
            key = (program, int(run))
            folders[program] = folder
            rows = runs.setdefault(key, defaultdict(dict))
            try:
                data = json.loads(Path(path).read_text())
            except (OSError, ValueError):
                continue  # the program failed before writing: bench.sh marked it
            # This run's repetitions follow those of the runs before it.
            offset = {name: max(reps) + 1 for name, reps in rows.items() if reps}
            for b in data.get("benchmarks", []):
                if b.get("run_type") == "aggregate":
                    continue
                name = row_name(b["run_name"])
                rows[name][offset.get(name, 0) + b.get("repetition_index", 0)] = b

    print("| program | run | benchmark | repetitions | real time (min / median / max) | CPU time | counters (min / median / max) |")
    print("|---|---|---|---:|---|---|---|")
    for (program, run), rows in runs.items():
        for name, repetitions in rows.items():
            reps = [repetitions[i] for i in sorted(repetitions)]
            errors = [r.get("error_message", "") for r in reps if r.get("error_occurred")]
            if errors:
                failed = True
                print(f"| {program} | {run} | {name} | {len(reps)} | ERROR: {errors[0]} | | |")
                continue
            unit = reps[0].get("time_unit", "ns")
            counters = sorted(k for k in reps[0] if k not in FIXED and isinstance(reps[0][k], (int, float)))
            text = "; ".join(f"{k} {spread([r[k] for r in reps if k in r])}" for k in counters)
            label = reps[0].get("label", "")
            if label:
                text += ("; " if text else "") + "label (first): " + label
            print(f"| {program} | {run} | {name} | {len(reps)} | {spread([r['real_time'] for r in reps])} {unit} "
                  f"| {spread([r['cpu_time'] for r in reps])} {unit} | {text} |")

    ratios = []
    for program, folder in folders.items():
        file = bench / folder / "ratios"
        if not file.is_file():
            continue
        for line in file.read_text().splitlines():
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 6:
                print(f"bench-summary: {file}: a line of six fields expected: {line}", file=sys.stderr)
                failed = True
                continue
            ratios.append((program, *parts))
    if not ratios:
        return 1 if failed else 0
    print()
    print("| program | run | measure | field | numerator / denominator | figure (min / median / max) | repetitions | goal |")
    print("|---|---|---|---|---|---|---:|---|")
    for program, run, field, numerator, denominator, what, goal in ratios:
        key = (program, int(run))
        if key not in runs:
            continue  # that run was not asked for (a filter, or a program left out)
        rows = runs[key]
        top = rows.get(numerator, {})
        bottom = top if denominator == "-" else rows.get(denominator, {})
        pairs = []
        for i in sorted(top):
            a, b = top[i], bottom.get(i)
            if b is None or a.get("error_occurred") or b.get("error_occurred") or field not in a or field not in b:
                continue
            if denominator != "-" and (a[field] == 0 or b[field] == 0):
                continue  # a median of no blocks (a row that met no such block): no ratio
            pairs.append((a[field], 1.0 if denominator == "-" else b[field]))
        if not pairs:
            failed = True
            print(f"| {program} | {run} | {what} | {field} | {numerator} / {denominator}: missing | | | {goal} |")
            continue
        values = [n / d for n, d in pairs]
        shown = "" if denominator == "-" else f"{spread([n for n, _ in pairs])} / {spread([d for _, d in pairs])}"
        print(f"| {program} | {run} | {what} | {field} | {shown} | {spread(values)} | {len(values)} | {goal} |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
