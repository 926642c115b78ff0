"""Makes Windows calls in a sandbox, through DriveProbe."""

import struct
import subprocess

from tests.harness.drives import HOLE

GET_STATISTICS, GET_NTFS_DATA, GET_BITMAP, GET_RETRIEVAL_POINTERS = 0x90060, 0x90064, 0x9006F, 0x90073
GET_PARTITION = 0x74004
(SUCCESS, INVALID_FUNCTION, ACCESS_DENIED, WRITE_PROTECT, SHARING_VIOLATION, HANDLE_EOF, NOT_SUPPORTED,
 INVALID_PARAMETER, DISK_FULL, INSUFFICIENT_BUFFER, INVALID_NAME, MORE_DATA) = 0, 1, 5, 19, 32, 38, 50, 87, 112, 122, \
    123, 234
FILE_CORRUPT = 1392


class Probe:
    def __init__(self, sandbox, native=False):
        self.process = sandbox.enter_context(subprocess.Popen(
            sandbox.command("DriveProbe", *(["native"] if native else [])), env=sandbox.variables, encoding="utf-8",
            cwd=sandbox.program_folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL))
        sandbox.callback(self.process.kill)

    def send(self, *fields):
        print(*fields, sep="\t", file=self.process.stdin, flush=True)

    def call(self, *fields):
        """Returns the error and the data."""
        self.send(*fields)
        error, data = self.process.stdout.readline().split(":")
        return int(error), bytes.fromhex(data)

    def move(self, path, vcn, lcn, count):
        return self.call("move", path, vcn, lcn, count)[0]

    def list(self, pattern):
        """The error, and the names that the search found."""
        error, data = self.call("list", pattern)
        return error, data.decode().splitlines()

    def describe(self, root):
        """The drive's type, file system, label, size and free bytes."""
        kind, file_system, label, size, free = self.call("describe", root)[1].decode().split("|")
        return int(kind), file_system, label, int(size), int(free)

    def clusters(self, path):
        """The LCN of each VCN, read a few extents at a time."""
        lcns = []
        error = MORE_DATA
        while error == MORE_DATA:
            error, data = self.call("query", path, GET_RETRIEVAL_POINTERS, len(lcns), 16 + 3 * 16)
            for next_vcn, lcn in struct.iter_unpack("<qq", data[16:]):
                lcns += spread([(lcn, next_vcn - len(lcns))])
        assert error == (SUCCESS if lcns else HANDLE_EOF), f"the extents of {path} give error {error}"
        return lcns

    def used_clusters(self, volume="D:"):
        """Read a small window at a time."""
        used = set()
        start, error = 0, MORE_DATA
        while error == MORE_DATA:
            error, data = self.call("query", volume, GET_BITMAP, start, 16 + 1000)
            first, left = struct.unpack_from("<qq", data)
            count = min(left, 8 * len(data[16:]))
            used |= {first + bit for bit in range(count) if data[16 + bit // 8] >> bit % 8 & 1}
            start = first + count
        assert error == SUCCESS, f"the bitmap gives error {error}"
        return used


def spread(runs):
    """Runs as the LCN of each VCN."""
    return [HOLE if lcn == HOLE else lcn + offset for lcn, count in runs for offset in range(count)]
