"""Finds the tests, runs them side by side and counts them.

A job is one doctest source file (tests/**/*Test.cpp) in a sandbox of its own, or one method of a unittest class
(tests/**/test_*.py).
"""

import importlib
import os
import re
import time
import traceback
import unittest
from concurrent.futures import ProcessPoolExecutor, as_completed
from contextlib import ExitStack
from dataclasses import dataclass, field

from tests.harness.sandbox import Sandbox, loader_restarts
from tools.build import ROOT, output_folder

TESTS = ROOT / "tests"


@dataclass
class Outcome:
    passed: int
    failed: int
    report: str = ""
    restarts: list = field(default_factory=list)  # Of programs whose start Wine's loader gave up.


@dataclass
class UnitTests:
    folder: str
    file_pattern: str
    bits: int

    @property
    def name(self):
        return f"{self.folder}/{self.file_pattern}" + (" (32-bit)" if self.bits == 32 else "")

    def run(self):
        program = self.folder.replace("/", ".")
        with Sandbox(self.bits, display=Sandbox.PRIVATE_DISPLAY) as sandbox:
            sandbox.install(output_folder(self.bits) / "unit" / f"{program}.exe")
            result = sandbox.run(program, f"--source-file=*/{self.file_pattern}", "--no-intro", "--no-colors")
        counts = re.search(r"test cases: +\d+ \| +(\d+) passed \| +(\d+) failed", result.output)
        passed, failed = map(int, counts.groups()) if counts else (0, 0)
        if result.code != 0 or passed == 0:
            failed = max(failed, 1)
        return Outcome(passed, failed, f"{result.output}{result.errors}exit code {result.code}")


@dataclass
class ScriptedTest:
    identifier: str
    bits: int

    @property
    def name(self):
        return self.identifier.removeprefix("tests.").replace(".", "/")

    def run(self):
        result = unittest.TestResult()
        unittest.defaultTestLoader.loadTestsFromName(self.identifier).run(result)
        problems = [f"{test}\n{text}" for test, text in result.errors + result.failures + result.skipped]
        return Outcome(0, 1, "\n".join(problems)) if problems else Outcome(1, 0)


def select(filters, bits):
    jobs = [*_scripted_tests(), *_unit_tests()]
    if filters:
        jobs = [job for job in jobs if any(text.removeprefix("tests/") in job.name for text in filters)]
    if wanted := bits or (64 if filters else None):
        jobs = [job for job in jobs if job.bits == wanted]
    # The 32-bit jobs may need the emulator, and then take longest.
    return sorted(jobs, key=lambda job: job.bits)


def run(jobs, workers):
    """Returns the exit code."""
    passed = failed = restarts = 0
    workers = workers or int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", os.cpu_count()))
    with ProcessPoolExecutor(workers) as pool, ExitStack() as on_leaving:
        # An interrupted run starts no further job.
        on_leaving.callback(pool.shutdown, cancel_futures=True)
        pending = {pool.submit(_run_timed, job): job for job in jobs}
        for future in as_completed(pending):
            outcome, seconds = future.result()
            print(f"{'FAIL' if outcome.failed else 'ok':4} {seconds:5.1f} s  {pending[future].name}", flush=True)
            for restart in outcome.restarts:
                print(f"      {restart}", flush=True)
            if outcome.failed:
                print(outcome.report, flush=True)
            passed += outcome.passed
            failed += outcome.failed
            restarts += len(outcome.restarts)
    print(f"{passed} passed, {failed} failed{_restarts_told(restarts)}")
    return 0 if passed and not failed else 1


def _restarts_told(count):
    if not count:
        return ""
    times = "once" if count == 1 else f"{count} times"
    return f"; Wine's loader gave up {times} and was started again"


def _run_timed(job):
    start = time.monotonic()
    # A worker runs one job at a time, so the restarts made since it began are its own.
    earlier = len(loader_restarts)
    try:
        outcome = job.run()
    except Exception:
        outcome = Outcome(0, 1, traceback.format_exc())
    outcome.restarts = loader_restarts[earlier:]
    return outcome, time.monotonic() - start


def _unit_tests():
    sources = [path.relative_to(TESTS) for path in sorted(TESTS.rglob("*Test.cpp"))]
    yield from (UnitTests(str(source.parent), source.name, 64) for source in sources)
    # Starting a 32-bit program can be slow, so each is started once for all its files.
    yield from (UnitTests(folder, "*", 32) for folder in sorted({str(source.parent) for source in sources}))


def _scripted_tests():
    for path in sorted(TESTS.rglob("test_*.py")):
        module = importlib.import_module(".".join(path.relative_to(ROOT).with_suffix("").parts))
        for suite in unittest.defaultTestLoader.loadTestsFromModule(module):
            yield from (ScriptedTest(test.id(), getattr(test, "BITS", 64)) for test in suite)
