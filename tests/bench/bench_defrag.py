"""How the defragmentation methods scale, on aged memory drives where a move costs nothing."""

from tests.bench.measuring import MILLION, best_figures, best_figures_of_each, million_file_analysis, report
from tests.harness.sandbox import Sandbox

FEW_FILES, MANY_FILES = 50_000, 200_000
SINGLE_PASS = "single pass"
LARGE_FILES = "large files"
# Drives where the files laid at the front have to push the pieces of others aside again and again.
NEARLY_FULL = {"files": 2_000, "percent": 95, "seeds": range(1, 5)}


def bench_growth(sandbox):
    few, many = best_figures_of_each(sandbox, "DefragBench", [[FEW_FILES], [MANY_FILES]])
    for method in (name.removesuffix("/seconds") for name in many if name.endswith("/seconds")):
        seconds, moved = many[f"{method}/seconds"], many[f"{method}/moved"]
        moves = f"{few[f'{method}/moves']:.0f} to {many[f'{method}/moves']:.0f} moves"
        shares = f"{few[f'{method}/moving']:.0%} and {many[f'{method}/moving']:.0%} of the time in them"
        processor = many[f"{method}/cpu"] / max(few[f"{method}/cpu"], 0.001)
        report(f"Four times the files, {method} ({seconds:.2f} s; {moves}, {shares}; moves {moved:.2f} of the data; "
               f"{processor:.2f} times the processor time)", seconds / few[f"{method}/seconds"], 5, " times")


def bench_million_files(sandbox):
    figures = best_figures(sandbox, "DefragBench", MILLION, SINGLE_PASS, rounds=2)
    seconds = figures[f"{SINGLE_PASS}/seconds"]
    report(f"Single pass over a million files ({seconds:.1f} s), against their analysis",
           seconds / million_file_analysis()["seconds"], 30, " times")
    report("Clusters that it moves, against those in use", figures[f"{SINGLE_PASS}/moved"], 2.5, " times")


def bench_nearly_full(sandbox):
    """The moves are counted, not timed, so one round of each drive tells them."""
    most = max(best_figures(sandbox, "DefragBench", NEARLY_FULL["files"], LARGE_FILES, NEARLY_FULL["percent"], seed,
                            rounds=1)[f"{LARGE_FILES}/most moves of a piece"] for seed in NEARLY_FULL["seeds"])
    report(f"Large files on four drives {NEARLY_FULL['percent']}% full: the moves of the piece moved most often", most,
           40)


def main():
    with Sandbox() as sandbox:
        bench_growth(sandbox)
        bench_million_files(sandbox)
        bench_nearly_full(sandbox)
