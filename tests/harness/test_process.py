"""Programs as the tests start them."""

import os
import tempfile
import unittest
from pathlib import Path

from tests.harness.sandbox import LOADER_FAILURE, Process


class ProcessTest(unittest.TestCase):
    def test_only_a_start_that_the_loader_gave_up_is_made_again(self):
        loader = f"err:virtual:virtual_alloc_first_teb wine: {LOADER_FAILURE}: c0000018"
        own = "the program's own complaint"
        for complaint, expected in [(loader, (0, "start 2\n", "")), (own, (1, "start 1\n", own + "\n"))]:
            with self.subTest(complaint), tempfile.TemporaryDirectory() as folder:
                # Fails with the complaint at its first start only.
                script = ('echo >> starts; n=$(wc -l < starts); echo "start $n"; '
                          f'[ $n = 1 ] || exit 0; echo "{complaint}" >&2; exit 1')
                process = Process(["sh", "-c", script], {"PATH": os.environ["PATH"]}, folder, Path(folder) / "p")
                result = process.wait()
                self.assertEqual((result.code, result.output, result.errors), expected)
