"""One pass of vrd over a large file, against a plain flushed write of the same size."""

import os
import time

from tests.harness.sandbox import Sandbox

LARGE, SMALL = 256, 4
ROUNDS = 7
TARGET_RATIO = 1.3


def _run(sandbox, program, *arguments):
    """The seconds and the peak memory, in megabytes, of a program."""
    sandbox.command(program)  # Boots the sandbox.
    start = time.monotonic()
    process = sandbox.start(program, *arguments)
    _, status, usage = os.wait4(process.popen.pid, 0)
    assert status == 0, process.output
    return time.monotonic() - start, usage.ru_maxrss / 1024


def _write_then_shred(sandbox, megabytes):
    path = "C:\\bench.bin"
    write_seconds, _ = _run(sandbox, "PlainWrite", path, megabytes)
    shred_seconds, memory = _run(sandbox, "vrd", "-n", 1, "-r", path)
    return write_seconds, shred_seconds, memory


def main():
    with Sandbox() as sandbox:
        sandbox.attach("C", sandbox.host_path("C:"), megabytes=2 * LARGE)
        small_memory = _write_then_shred(sandbox, SMALL)[2]
        write, shred, memory = map(min, zip(*(_write_then_shred(sandbox, LARGE) for _ in range(ROUNDS))))
    print(f"vrd, one pass over {LARGE} MiB: {shred:.2f} s, {shred / write:.2f} times a plain flushed write "
          f"(at most {TARGET_RATIO})")
    print(f"vrd, peak memory: {memory:.0f} MB, against {small_memory:.0f} MB for {SMALL} MiB (constant)")
