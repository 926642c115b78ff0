"""The boot-time program's search for the largest free block among 2^30 clusters, against counting their bits."""

from tests.bench.measuring import best_figures, report
from tests.harness.sandbox import Sandbox


def main():
    with Sandbox() as sandbox:
        for longest_gap in 60, 300, 100_000:
            figures = best_figures(sandbox, "NativeBench", longest_gap, rounds=3)
            report(f"Largest free block among gaps of up to {longest_gap:,} clusters, against a bit count",
                   figures["search"] / figures["count"], 5, " times")
