"""What the benchmarks share. Other load only ever adds time, so a figure is the best of several rounds."""

import functools
import time

from tests.harness import images
from tests.harness.sandbox import Sandbox

MILLION = 1_000_000
ROUNDS = 5


def report(name, figure, limit, unit=""):
    """Prints a figure that should be at most the limit."""
    verdict = "met" if figure <= limit else "missed"
    print(f"{name}: {figure:.3g}{unit}, target at most {limit:.3g}{unit}, {verdict}", flush=True)


def report_at_least(name, figure, floor, unit=""):
    """Prints a figure that should be at least the floor."""
    verdict = "met" if figure >= floor else "missed"
    print(f"{name}: {figure:.3g}{unit}, target at least {floor:.3g}{unit}, {verdict}", flush=True)


def best_seconds(action, rounds=ROUNDS):
    def timed():
        start = time.monotonic()
        action()
        return time.monotonic() - start

    return min(timed() for _ in range(rounds))


def best_figures(sandbox, program, *arguments, rounds=ROUNDS):
    """Runs a program that prints lines of a name and a number, and returns the least number for each name."""
    return best_figures_of_each(sandbox, program, [arguments], rounds)[0]


def best_figures_of_each(sandbox, program, argument_lists, rounds=ROUNDS):
    """Like best_figures for each list of arguments, taken in turn in every round, so that a spell of other load on the
    machine falls on all of them alike rather than on whichever ran then."""
    best = [{} for _ in argument_lists]
    for _ in range(rounds):
        for arguments, figures in zip(argument_lists, best):
            result = sandbox.run(program, *arguments)
            if result.code != 0:
                raise RuntimeError(f"{program} ended with {result.code}:\n{result.output}{result.errors}")
            for name, figure in (line.rsplit(maxsplit=1) for line in result.output.splitlines()):
                figures[name] = min(float(figure), figures.get(name, float("inf")))
    return best


@functools.cache
def million_file_analysis():
    """The "seconds", "peak_bytes" and "items" of analysing the million-file image: the yardstick of other figures."""
    with Sandbox() as sandbox:
        sandbox.attach("D", images.many_files(MILLION))
        return best_figures(sandbox, "AnalysisBench", "analyze", "D")
