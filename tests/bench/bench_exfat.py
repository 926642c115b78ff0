"""How the exFAT analysis and the defragmentation methods scale, on aged exFAT memory drives, where the analysis asks
the file system about every file and reads the table and every folder's entry sets."""

from tests.bench.measuring import best_figures_of_each, report
from tests.harness.sandbox import Sandbox

FEW_FILES, MANY_FILES = 50_000, 200_000


def bench_growth(sandbox):
    few, many = best_figures_of_each(sandbox, "ExFatBench", [[FEW_FILES], [MANY_FILES]])
    for name in (name.removesuffix("/seconds") for name in many if name.endswith("/seconds")):
        seconds = many[f"{name}/seconds"]
        moves = f"; {few[f'{name}/moves']:.0f} to {many[f'{name}/moves']:.0f} moves" if f"{name}/moves" in many else ""
        report(f"Four times the files on exFAT, {name} ({seconds:.2f} s{moves})", seconds / few[f"{name}/seconds"], 5,
               " times")


def main():
    with Sandbox() as sandbox:
        bench_growth(sandbox)
