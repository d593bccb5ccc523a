"""Usage: measure.py BUILD_FOLDER [WORKLOAD...]

Checks the report for each workload, and prints tables of times, ratios and peak memory.
Each time and ratio is given twice: for a first run, after a pause, and for a run at once again.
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

BUILD = Path(sys.argv[1]).resolve()
CHOSEN = sys.argv[2:]
SCRATCH = BUILD / "bench"
OUTPUT = SCRATCH / "output"
REPEATS = BUILD / "native/repeats"
AWK_SCRIPT = '{ n[$0]++ } END { for (line in n) if (n[line] > 1) print n[line] "\\t" line }'
SEED = 1
ROUNDS = 3
# Long enough for a virtual machine to hand freed memory back to its host.
PAUSE_SECONDS = 4
MIB = 1 << 20


def run(command, pause=0):
    """Runs a command with its output in a file, and returns how many seconds it took."""
    OUTPUT.unlink(missing_ok=True)
    time.sleep(pause)
    with OUTPUT.open("wb") as output:
        start = time.perf_counter()
        subprocess.run(command, stdout=output, check=True, env={**os.environ, "LC_ALL": "C"})
        return time.perf_counter() - start


def median_times(commands):
    """Each command's median times, as they take turns: after a pause, and at once again."""
    rounds = collections.defaultdict(list)
    for _ in range(ROUNDS):
        for name, command in commands.items():
            rounds[name].append((run(command, PAUSE_SECONDS), run(command)))
    return {name: [*map(statistics.median, zip(*times))] for name, times in rounds.items()}


def ratios(times, other_times):
    return [a / b for a, b in zip(times, other_times)]


def contenders(*paths):
    return {
        "repeats": [REPEATS, *paths],
        "sort": ["sh", "-c", 'sort "$@" | uniq -cd', "sh", *paths],
        "mawk": ["mawk", AWK_SCRIPT, *paths],
    }


def lead_over_tools(times):
    return ratios(map(min, times["sort"], times["mawk"]), times["repeats"])


def peak_memory(*paths):
    # A child of this process would start out with all of its memory counted; one of time's does not.
    record = SCRATCH / "peak"
    run(["time", "--format=%M", f"--output={record}", REPEATS, *paths])
    return int(record.read_text()) * 1024


def prepare(name, contents):
    """Writes a workload's files and checks its report. Returns their paths and its memory bound."""
    paths = [f"{name}.{i}" for i in range(len(contents))]
    counts = collections.Counter()
    for path, content in zip(paths, contents):
        Path(path).write_bytes(content)
        counts.update(content.split(b"\n"))
    os.sync()  # Or the writing back would go on during the timing.
    run([REPEATS, *paths])
    expected = [b"%d\t%s\n" % (count, line) for line, count in counts.items() if count > 1]
    with OUTPUT.open("rb") as report:
        if sorted(report) != sorted(expected):
            sys.exit(f"the report for {name} is wrong")
    return paths, max(map(len, contents)) + sum(len(line) + 64 for line in counts) + 16 * MIB


def one_file(lines):
    return [b"\n".join(lines) + b"\n"]


def chosen(makers):
    for make in makers:
        if not CHOSEN or make.__name__ in CHOSEN:
            yield make.__name__, make(random.Random(SEED))


def both(figures, decimals=2):
    return " / ".join(f"{figure:.{decimals}f}" for figure in figures)


def seconds(times):
    return [both(figures, 3) for figures in times.values()]


def row(*cells):
    print("| " + " | ".join(cells) + " |", flush=True)


def heading(*cells):
    print()
    row(*cells)
    print("|---" + "|--:" * (len(cells) - 1) + "|")


def ordinary():
    heading("workload", "MB", "repeats", "sort", "mawk", "map", "vs. tools", "vs. map",
            "peak MiB", "named ×10", "bound")
    leads, notes = collections.defaultdict(list), []
    for name, lines in chosen(workloads.ORDINARY):
        [path], bound = prepare(name, one_file(lines))
        commands = {**contenders(path), "map": [BUILD / "native/bench/bench_map", path]}
        if name == "pairs":
            shape = len(lines) // 2, len(b"2\t" + lines[0] + b"\n")
            commands["writes"] = [BUILD / "native/bench/bench_writes", *map(str, shape)]
        times = median_times(commands)
        lead = {"tools": lead_over_tools(times), "map": ratios(times["map"], times["repeats"])}
        if name == "pairs":
            slowdown = ratios(times["repeats"], times.pop("writes"))
            notes.append(f"pairs takes {both(slowdown)} times as long as its writes alone.")
        else:
            for rival, figures in lead.items():
                leads[rival].append(figures)
        memory = peak_memory(path), peak_memory(*[path] * 10), bound
        row(name, f"{os.path.getsize(path) / 1e6:.0f}", *seconds(times), *map(both, lead.values()),
            *(f"{size / MIB:.0f}" for size in memory))
    for rival, figures in leads.items():
        means = map(statistics.geometric_mean, zip(*figures))
        notes.append(f"Geometric mean without pairs, vs. {rival}: {both(means)}.")
    print("", *notes, sep="\n")


def many_files():
    heading("workload", "files", "MB", "repeats", "sort", "mawk", "vs. tools")
    for name, contents in chosen(workloads.MANY_FILES):
        paths, _ = prepare(name, contents)
        times = median_times(contenders(*paths))
        row(name, f"{len(paths):,}", f"{sum(map(len, contents)) / 1e6:.0f}", *seconds(times),
            both(lead_over_tools(times)))


def hostile():
    heading("hostile lines", "repeats", "random lines of their sizes", "ratio")
    for name, lines in chosen(workloads.HOSTILE):
        rng = random.Random(SEED)
        harmless = [rng.randbytes(len(line)).translate(workloads.LETTERS) for line in lines]
        times = median_times({
            "hostile": [REPEATS, *prepare(name, one_file(lines))[0]],
            "random": [REPEATS, *prepare("random", one_file(harmless))[0]],
        })
        row(name, *seconds(times), both(ratios(times["hostile"], times["random"])))


if __name__ == "__main__":
    makers = workloads.ORDINARY + workloads.MANY_FILES + workloads.HOSTILE
    known = [make.__name__ for make in makers]
    if not set(CHOSEN) <= set(known):
        sys.exit("the workloads are: " + " ".join(known))
    SCRATCH.mkdir(exist_ok=True)
    os.chdir(SCRATCH)  # Short paths, so that thousands of them fit on a command line.
    print("Seconds and ratios are for a first run / at once again.")
    ordinary()
    many_files()
    hostile()
