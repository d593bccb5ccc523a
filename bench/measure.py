"""Usage: measure.py BUILD_FOLDER [WORKLOAD...]

Checks the report for each workload, and prints tables of times, ratios and peak memory.
"""

import collections
import os
import random
import statistics
import subprocess
import sys
import time
from pathlib import Path

import workloads

BUILD = Path(sys.argv[1])
CHOSEN = sys.argv[2:]
SCRATCH = BUILD / "bench"
OUTPUT = SCRATCH / "output"
REPEATS = BUILD / "native/repeats"
AWK_SCRIPT = '{ n[$0]++ } END { for (line in n) if (n[line] > 1) print n[line] "\\t" line }'
SEED = 1
ROUNDS = 3
MIB = 1 << 20


def run(command):
    """Runs a command with its output in a file, and returns how many seconds it took."""
    OUTPUT.unlink(missing_ok=True)
    with OUTPUT.open("wb") as output:
        start = time.perf_counter()
        subprocess.run(command, stdout=output, check=True, env={**os.environ, "LC_ALL": "C"})
        return time.perf_counter() - start


def best_times(commands):
    """The best time of each command, as they take turns."""
    rounds = [{name: run(command) for name, command in commands.items()} for _ in range(ROUNDS)]
    return {name: min(times[name] for times in rounds) for name in commands}


def peak_memory(*paths):
    # A child of this process would start out with all of its memory counted; one of time's does not.
    record = SCRATCH / "peak"
    run(["time", "--format=%M", f"--output={record}", REPEATS, *paths])
    return int(record.read_text()) * 1024


def prepare(name, lines):
    """Writes a workload and checks its report. Returns its path and the memory it may take."""
    path = SCRATCH / name
    with path.open("wb") as file:
        file.write(b"\n".join(lines) + b"\n")
        os.fsync(file)  # Or the writing back would go on during the timing.
    counts = collections.Counter([*lines, b""])
    run([REPEATS, path])
    expected = [b"%d\t%s\n" % (count, line) for line, count in counts.items() if count > 1]
    with OUTPUT.open("rb") as report:
        if sorted(report) != sorted(expected):
            sys.exit(f"the report for {name} is wrong")
    return path, path.stat().st_size + sum(len(line) + 64 for line in counts) + 16 * MIB


def chosen(makers):
    for make in makers:
        if not CHOSEN or make.__name__ in CHOSEN:
            yield make.__name__, make(random.Random(SEED))


def row(*cells):
    print("| " + " | ".join(cells) + " |", flush=True)


def heading(*cells):
    print()
    row(*cells)
    print("|---" + "|--:" * (len(cells) - 1) + "|")


def ordinary():
    heading("workload", "MB", "repeats", "sort", "mawk", "map", "vs. tools", "vs. map",
            "peak MiB", "named ×10", "bound")
    ratios, notes = [], []
    for name, lines in chosen(workloads.ORDINARY):
        path, bound = prepare(name, lines)
        commands = {
            "repeats": [REPEATS, path],
            "sort": ["sh", "-c", 'sort "$0" | uniq -cd', path],
            "mawk": ["mawk", AWK_SCRIPT, path],
            "map": [BUILD / "native/bench/bench_map", path],
        }
        if name == "pairs":
            shape = len(lines) // 2, len(b"2\t" + lines[0] + b"\n")
            commands["writes"] = [BUILD / "native/bench/bench_writes", *map(str, shape)]
        best = best_times(commands)
        ratio = min(best["sort"], best["mawk"]) / best["repeats"], best["map"] / best["repeats"]
        if name == "pairs":
            slowdown = best["repeats"] / best.pop("writes")
            notes.append(f"pairs takes {slowdown:.2f} times as long as its writes alone.")
        else:
            ratios.append(ratio)
        memory = peak_memory(path), peak_memory(*[path] * 10), bound
        row(name, f"{path.stat().st_size / 1e6:.0f}", *(f"{t:.3f} s" for t in best.values()),
            *(f"{r:.1f}×" for r in ratio), *(f"{size / MIB:.0f}" for size in memory))
    if ratios:
        tools, plain_map = map(statistics.geometric_mean, zip(*ratios))
        notes.append(f"Geometric mean without pairs: {tools:.1f}× vs. tools, {plain_map:.1f}× vs. map.")
    print("", *notes, sep="\n")


def hostile():
    heading("hostile lines", "repeats", "random lines of their sizes", "ratio")
    for name, lines in chosen(workloads.HOSTILE):
        rng = random.Random(SEED)
        harmless = [rng.randbytes(len(line)).translate(workloads.LETTERS) for line in lines]
        best = best_times({
            "hostile": [REPEATS, prepare(name, lines)[0]],
            "random": [REPEATS, prepare("random", harmless)[0]],
        })
        row(name, *(f"{t:.3f} s" for t in best.values()), f"{best['hostile'] / best['random']:.2f}")


if __name__ == "__main__":
    known = [make.__name__ for make in workloads.ORDINARY + workloads.HOSTILE]
    if not set(CHOSEN) <= set(known):
        sys.exit("the workloads are: " + " ".join(known))
    SCRATCH.mkdir(exist_ok=True)
    ordinary()
    hostile()
