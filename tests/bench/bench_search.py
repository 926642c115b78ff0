"""A search that finds all of a million files, and the saving of a list, against their analysis."""

from tests.bench.measuring import MILLION, best_figures, million_file_analysis, report
from tests.harness import images
from tests.harness.sandbox import Sandbox


def main():
    analysis = million_file_analysis()["seconds"]
    with Sandbox() as sandbox:
        sandbox.attach("D", images.many_files(MILLION))
        figures = best_figures(sandbox, "SearchBench")
    if figures["hits"] < MILLION:
        raise RuntimeError(f"only {figures['hits']:.0f} files were found")
    report("Search that finds every file, against the analysis", figures["search_seconds"], analysis, " s")
    report("Memory for each hit, in the results and in the list", figures["bytes"] / figures["hits"], 200, " bytes")
    report("Saving 100,000 rows, against a quarter of the analysis", figures["export_seconds"], analysis / 4, " s")
