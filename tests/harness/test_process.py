"""Programs as the tests start them."""

import os
import tempfile
import unittest
from pathlib import Path

from tests.harness.sandbox import LOADER_ATTEMPTS, LOADER_FAILURE, Process

LOADER = f"err:virtual:virtual_alloc_first_teb wine: {LOADER_FAILURE}: c0000018"
OWN = "the program's own complaint"


def failing_starts(folder, complaint, failures):
    """A program that prints which start it is, then fails with the complaint at its first starts, else says "ready"."""
    script = ('echo >> starts; n=$(wc -l < starts); echo "start $n"; '
              f'if [ $n -le {failures} ]; then echo "{complaint}" >&2; exit 1; fi; echo ready')
    return Process(["sh", "-c", script], {"PATH": os.environ["PATH"]}, folder, Path(folder) / "p")


class ProcessTest(unittest.TestCase):
    def test_only_a_start_that_the_loader_gave_up_is_made_again_and_not_for_ever(self):
        for complaint, failures, expected in [
            (LOADER, 1, (0, "start 2\nready\n", "")),
            (LOADER, 99, (1, f"start {LOADER_ATTEMPTS}\n", LOADER + "\n")),
            (OWN, 1, (1, "start 1\n", OWN + "\n")),
        ]:
            with self.subTest(complaint=complaint, failures=failures), tempfile.TemporaryDirectory() as folder:
                result = failing_starts(folder, complaint, failures).wait()
                self.assertEqual((result.code, result.output, result.errors), expected)

    def test_awaited_output_outlives_a_start_that_the_loader_gave_up(self):
        with tempfile.TemporaryDirectory() as folder:
            failing_starts(folder, LOADER, 1).wait_for_output("ready")
        with tempfile.TemporaryDirectory() as folder, self.assertRaisesRegex(AssertionError, "ended without printing"):
            failing_starts(folder, OWN, 1).wait_for_output("ready")
