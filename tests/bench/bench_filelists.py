"""A file list of 100,000 rows, against the analysis of the million files that they come from."""

from tests.bench.measuring import best_figures, million_file_analysis, report
from tests.harness.sandbox import Sandbox

# Twice the rows may take twice the time, and a little more for being kept in order.
GROWTH_LIMIT = 2.5


def main():
    limit = million_file_analysis()["seconds"] / 4
    with Sandbox(display=Sandbox.PRIVATE_DISPLAY) as sandbox:
        seconds = best_figures(sandbox, "FileListBench")
    report("Sorting by the slowest column, against a quarter of the analysis", seconds["sort"], limit, " s")
    report("Selecting all rows, against a quarter of the analysis", seconds["select_all"], limit, " s")
    report("Highlighting a folder that holds them all, likewise", seconds["highlight_folder"], limit, " s")
    report("Filling with twice the rows", seconds["fill_twice_as_many"] / seconds["fill"], GROWTH_LIMIT, " times")
