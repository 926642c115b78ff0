"""Files to shred, and a gate that holds the console tool at a flush."""

import os
import re

from tests.harness.waiting import wait_until

SECRET = b"the secret " * 1000


def make_file(sandbox, path, data=SECRET):
    host_path = sandbox.host_path(path)
    host_path.parent.mkdir(parents=True, exist_ok=True)
    host_path.write_bytes(data)
    return host_path


def witness(sandbox, host_path):
    """A second hard link, through which the file's bytes can be read whatever happens to its name."""
    link = sandbox.folder / f"witness-{host_path.stat().st_ino}"
    os.link(host_path, link)
    return link


def folder_drive(sandbox, letter, megabytes, **options):
    folder = sandbox.folder / f"drive-{letter}"
    folder.mkdir()
    sandbox.attach(letter, folder, megabytes=megabytes, **options)
    return folder


def bytes_in(folder):
    return sum(path.stat().st_size for path in folder.iterdir())


class FlushGate:
    def __init__(self, sandbox):
        self._sandbox = sandbox
        self._reached = 0
        sandbox.set_switch("allowed-flushes", 0)

    def advance(self):
        """Lets the held flush through, waits for the next one to be held, and returns the id of its process."""
        self._sandbox.set_switch("allowed-flushes", self._reached)
        self._reached += 1
        return int(wait_until(lambda: self.processes[self._reached - 1:], "the tool to flush")[0])

    def open(self):
        self._sandbox.set_switch("allowed-flushes", 2**31 - 1)

    @property
    def processes(self):
        """Of every flush so far."""
        return re.findall(r"FlushFileBuffers in process (\d+)", "\n".join(self._sandbox.recorded_calls()))
