"""The analysis of a million files, and the drive map of a huge volume."""

from tests.bench.measuring import MILLION, best_figures, best_seconds, million_file_analysis, report
from tests.harness import images, judges
from tests.harness.sandbox import Sandbox

WHOLE_BITMAP_MEGABYTES = 2**30 / 8 / images.MEGABYTE
SHARE_OF_OUTSIDE_TIME, PEAK_BYTES_PER_FILE = 0.4, 300


def bench_million_files():
    analysis = million_file_analysis()
    if analysis["items"] < MILLION:
        raise RuntimeError(f"the analysis found only {analysis['items']:.0f} items")
    outside_seconds = best_seconds(lambda: judges.assert_clean(images.many_files(MILLION)), rounds=3)
    report(f"Analysis of a million files, against {SHARE_OF_OUTSIDE_TIME} times ntfsresize's {outside_seconds:.3g} s",
           analysis["seconds"], SHARE_OF_OUTSIDE_TIME * outside_seconds, " s")
    report("Peak memory of the whole process, for each file", analysis["peak_bytes"] / MILLION, PEAK_BYTES_PER_FILE,
           " bytes")


def bench_huge_volume():
    with Sandbox() as sandbox:
        figures = best_figures(sandbox, "AnalysisBench", "map")
    report("Memory to open 2^30 clusters, against a tenth of their bitmap", figures["opening_bytes"] / images.MEGABYTE,
           WHOLE_BITMAP_MEGABYTES / 10, " MiB")
    report("Drive-map summary of 2^30 clusters, against three plain bit counts", figures["summary_seconds"],
           3 * figures["count_seconds"], " s")


def main():
    bench_million_files()
    bench_huge_volume()
