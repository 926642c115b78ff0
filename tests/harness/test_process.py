"""Programs as the tests start them."""

import io
import os
import tempfile
import unittest
from contextlib import redirect_stdout
from dataclasses import dataclass
from pathlib import Path

from tests.harness import runner, wine
from tests.harness.gui import Gui
from tests.harness.sandbox import LOADER_ATTEMPTS, LOADER_FAILURE, Process, Sandbox, loader_restarts
from tests.harness.waiting import wait_until

LOADER = f"err:virtual:virtual_alloc_first_teb wine: {LOADER_FAILURE}: c0000018"
OWN = "the program's own complaint"


def failing_starts(folder, complaint, failures):
    """A program that prints which start it is, then fails with the complaint at its first starts, else says "ready"."""
    script = ('echo >> starts; n=$(wc -l < starts); echo "start $n"; '
              f'if [ $n -le {failures} ]; then echo "{complaint}" >&2; exit 1; fi; echo ready')
    return Process(["sh", "-c", script], {"PATH": os.environ["PATH"]}, folder, Path(folder) / "p", "the script")


@dataclass
class LoaderFailuresJob:
    """A runner's job whose program the loader fails at its first starts."""

    failures: int
    name = "a job"
    bits = 64

    def run(self):
        with tempfile.TemporaryDirectory() as folder:
            result = failing_starts(folder, LOADER, self.failures).wait()
        return runner.Outcome(result.code == 0, result.code != 0)


class ProcessTest(unittest.TestCase):
    def setUp(self):
        # The loader's failures here are made up, and are not for the run that holds this test to count.
        earlier = len(loader_restarts)
        self.addCleanup(lambda: loader_restarts.__delitem__(slice(earlier, None)))

    def test_only_a_start_that_the_loader_gave_up_is_made_again_and_not_for_ever(self):
        for complaint, failures, expected in [
            (LOADER, 1, (0, "start 2\nready\n", "")),
            (LOADER, 99, (1, f"start {LOADER_ATTEMPTS}\n", LOADER + "\n")),
            (OWN, 1, (1, "start 1\n", OWN + "\n")),
        ]:
            with self.subTest(complaint=complaint, failures=failures), tempfile.TemporaryDirectory() as folder:
                earlier = len(loader_restarts)
                result = failing_starts(folder, complaint, failures).wait()
                self.assertEqual((result.code, result.output, result.errors), expected)
                restarts = min(failures, LOADER_ATTEMPTS - 1) if complaint == LOADER else 0
                self.assertEqual(len(loader_restarts) - earlier, restarts)

    def test_the_run_tells_each_restart_under_its_job_and_counts_those_of_every_worker(self):
        restarted = f"Wine's loader gave up starting the script ({LOADER_FAILURE}); it was started again"
        started_again = "and was started again"
        for jobs, told in [
            ([LoaderFailuresJob(0)], ["1 passed, 0 failed"]),
            ([LoaderFailuresJob(1)], [restarted, f"1 passed, 0 failed; Wine's loader gave up once {started_again}"]),
            ([LoaderFailuresJob(1), LoaderFailuresJob(99)],
             [restarted] * 3 + [f"1 passed, 1 failed; Wine's loader gave up 3 times {started_again}"]),
        ]:
            with self.subTest(jobs=jobs), redirect_stdout(io.StringIO()) as printed:
                runner.run(jobs, workers=2)
            lines = [line.strip() for line in printed.getvalue().splitlines()]
            self.assertEqual([line for line in lines if line and not line.startswith(("ok", "FAIL"))], told)

    def test_awaited_output_outlives_a_start_that_the_loader_gave_up(self):
        with tempfile.TemporaryDirectory() as folder:
            failing_starts(folder, LOADER, 1).wait_for_output("ready")
        with tempfile.TemporaryDirectory() as folder, self.assertRaisesRegex(AssertionError, "ended without printing"):
            failing_starts(folder, OWN, 1).wait_for_output("ready")


class GivingUpTest(unittest.TestCase):
    def test_a_wait_that_gives_up_tells_how_each_program_of_the_sandbox_fares(self):
        with Sandbox() as sandbox:
            ended = sandbox.start("C:\\windows\\system32\\cmd.exe", "/c", "echo the last words>&2& exit 3")
            ended.wait()
            sandbox.start("C:\\windows\\system32\\cmd.exe", "/k").wait_for_output(">")
            with self.assertRaises(AssertionError) as raised:
                wait_until(lambda: False, "nothing", timeout=0, explain=lambda: "what the caller knows")
        for expected in [
            r"^gave up waiting for nothing\nwhat the caller knows\n",
            rf"\ncmd\.exe \(process {ended.popen.pid}\) has ended with exit code 3; its errors:\n +the last words\n",
            r"\ncmd\.exe \(process \d+\) is still running",
            # In the order of their ids, which start again from the bottom once they run out.
            r"\nThe processes of its prefix:\n(.*\n)* +\d+ \w /\S+/wineserver64 -p(\n|$)",
            r"\n +\d+ \w C:\\windows\\system32\\cmd\.exe /k",
        ]:
            self.assertRegex(str(raised.exception), expected)


class LayoutTest(unittest.TestCase):
    ADDR_NO_RANDOMIZE = 0x0040000

    def test_every_process_of_a_prefix_has_the_fixed_layout_that_wines_loader_needs(self):
        with Sandbox(display=Sandbox.PRIVATE_DISPLAY) as sandbox:
            Gui(sandbox).listing()  # Which starts the desktop.
            sandbox.start("C:\\windows\\system32\\cmd.exe", "/k").wait_for_output(">")
            wait_until(lambda: any("explorer.exe" in command for *_, command in wine.processes(sandbox.variables)),
                       "the desktop")
            layouts = {command: int(Path("/proc", str(pid), "personality").read_text(), 16)
                       for pid, _, command in wine.processes(sandbox.variables)}
        self.assertGreaterEqual(len(layouts), 8)
        self.assertEqual([command for command, layout in layouts.items() if not layout & self.ADDR_NO_RANDOMIZE], [])
