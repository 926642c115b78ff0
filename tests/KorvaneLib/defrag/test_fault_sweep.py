"""A sample of the fault sweep: for each mode on aged NTFS and FAT images, two volume calls of different kinds fail in
turn as a failing drive fails them, and one as for a file in use. Each run must end with every file's bytes and times as
they were and a sound volume. After a drive's fault it must have done the job or shown a failure with a non-zero exit
code; after a file in use it may leave just that file. The whole sweep is fault_sweep.py."""

import unittest
from types import SimpleNamespace

from tests.harness.drives import Call
from tests.harness.judges import Seen
from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.defrag.fault_sweep import (IMAGES, IO_DEVICE, LEFT_ALONE, MODES, Case, Reference, Sweep,
                                                 free_space_left)
from tools.build import BUILD

CASES_PER_MODE = 2
# A file in use is a fault of that file alone: the run leaves it and goes on, and must still do the rest of its job.
ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION = 5, 32
IN_USE = [(Call.OPEN_FILE, ERROR_SHARING_VIOLATION), (Call.RETRIEVAL_POINTERS, ERROR_SHARING_VIOLATION),
          (Call.MOVE, ERROR_ACCESS_DENIED)]


def sample(index, calls):
    """Cases of a mode: calls that the drive fails, of kinds in turn from one mode to the next so that the sample covers
    them all, each at a point of its own, and then one call that fails for a file in use."""
    kinds = [kind for kind in Call if calls.get(kind)]
    for number in range(CASES_PER_MODE):
        kind = kinds[(index * CASES_PER_MODE + number) % len(kinds)]
        yield kind, max(1, calls[kind] * (2 * number + 1) // (2 * CASES_PER_MODE)), IO_DEVICE
    in_use = [(kind, error) for kind, error in IN_USE if calls.get(kind)]
    kind, error = in_use[index % len(in_use)]
    yield kind, max(1, calls[kind] // 2), error


class FaultSweep(SandboxTest):
    def check(self, index, name, mode):
        box = self.sandbox()
        sweep = Sweep(BUILD / "sweep")
        sweep.prepare_one(box, name, mode)
        for kind, nth, error in sample(index, sweep.references[name, mode].calls):
            case = Case(name, mode, kind, nth, error=error)
            with self.subTest(str(case)):
                cause = sweep.judge(box, case)
                # A drive that fails a call must fail the run, unless the run still did all of its job.
                if cause and error == IO_DEVICE:
                    self.fail(cause)
                elif cause:
                    self.assertTrue(cause.startswith(LEFT_ALONE), cause)


def add_tests():
    pairs = [(name, mode) for name in IMAGES for mode in MODES]
    for index, (name, mode) in enumerate(pairs):
        method = f"test_{name}_{mode.replace(', ', '_').replace(' ', '_')}"
        setattr(FaultSweep, method, lambda self, index=index, name=name, mode=mode: self.check(index, name, mode))


add_tests()


class FreeSpaceLeft(unittest.TestCase):
    """How the sweep judges what a free-space run left, on 100 clusters where x (0+10), y (20+10) and z (40+20) stay,
    and a run without faults moves a (60+10), b (70+5) and c (75+5) into the gaps at 10 and 30."""

    def test_only_the_room_that_the_file_of_the_failed_call_would_have_filled_is_excused(self):
        before = layout(x=[(0, 10)], y=[(20, 10)], z=[(40, 20)], a=[(60, 10)], b=[(70, 5)], c=[(75, 5)])
        clean = {**before, **layout(a=[(10, 10)], b=[(30, 5)], c=[(35, 5)])}
        reference = Reference(set(), 1, {}, clean, loose_free=0)
        cases = [
            ("a stayed, and the others filled the first gap", {"b": [(10, 5)], "c": [(15, 5)]},
             [(30, 10), (70, 30)], (10, 10, ["a"], True)),
            ("a stayed, and its gap was given up", {"b": [(30, 5)], "c": [(35, 5)]}, [(10, 10), (70, 30)],
             (10, 10, ["a"], True)),
            ("the run ended when a failed", {}, [(10, 10), (30, 10), (80, 20)], (20, 20, ["a", "b", "c"], False)),
        ]
        volume = SimpleNamespace(clusters=100, mft_zone=(0, 0))
        for name, moved, free_runs, expected in cases:
            with self.subTest(name):
                after = {**before, **layout(**moved)}
                left = free_space_left(free_runs, volume, before, after, reference, split=False)
                self.assertEqual((left.more_free, left.clusters, left.movable, left.excused), expected)


def layout(**runs):
    return {name: Seen(0, file_runs, "", (), False, 0) for name, file_runs in runs.items()}
