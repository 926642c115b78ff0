"""The drives of a sandbox: images and memory drives, each kept by a server on the host, and folders."""

import itertools
import os
import socket
import struct
import subprocess
from contextlib import AbstractContextManager
from dataclasses import dataclass, field
from enum import IntEnum
from pathlib import Path
from typing import NamedTuple

from tests.harness.waiting import wait_until
from tools.build import BUILD

SERVER = BUILD / "host/drive-server"
HOLE = -1
FOREVER = 2**31 - 1
LONGEST_PATH = 32767  # in characters, the most that Windows takes
FOLDER_ATTRIBUTE = 0x10
REMOVABLE, FIXED, REMOTE = 2, 3, 4
SOLID_STATE, NO_IDENTITY = 1, -1

Call = IntEnum("Call", "ANY INFO OPEN_VOLUME READ_VOLUME FLUSH BITMAP OPEN_FILE ATTRIBUTES LIST READ_FILE "
                       "RETRIEVAL_POINTERS MOVE", start=0)
Mobility = IntEnum("Mobility", "MOVABLE UNMOVABLE LOCKED", start=0)


class Refusal(Exception):
    """A drive's answer to what it cannot do, with Windows' error code."""


class Info(NamedTuple):
    file_system: str
    label: str
    sector_size: int
    cluster_size: int
    clusters: int
    free_clusters: int
    partition_bytes: int
    record_size: int
    mft_lcn: int
    mft_zone: tuple[int, int]


class Entry(NamedTuple):
    node: int
    name: str
    attributes: int
    size: int
    times: tuple[int, int, int]
    locked: bool


@dataclass
class Memory:
    """A memory drive, as tests/rig/drives/Layout.h describes it. Runs are (LCN, count).

        Memory(8192, {"a.txt": [(100, 10), (200, 10)], "docs\\\\b.txt": [(130, 30)]}, unmovable={"a.txt"})
        Memory(2**20, aged_files=20_000)
    """

    clusters: int = 8192
    files: dict = field(default_factory=dict)
    unmovable: set = frozenset()
    locked: set = frozenset()
    mft_zone: tuple = (0, 0)
    reserved: list = ()
    fat: bool = False
    cluster_size: int = 4096
    label: str = ""
    aged_files: int = 0
    full_percent: int = 60
    fragmented_percent: int = 20
    seed: int = 1

    def message(self):
        no_size, no_attributes, in_2020 = [], 0, 132_223_104_000_000_000
        files = [(path, list(runs), self._mobility(path), no_size, no_attributes, in_2020)
                 for path, runs in self.files.items()]
        aging = (self.aged_files, self.clusters, self.full_percent, self.fragmented_percent, self.seed)
        return _message(self.clusters, files, self.mft_zone, list(self.reserved), self.fat, self.cluster_size,
                        self.label, [aging] if self.aged_files else [])

    def _mobility(self, path):
        if path in self.locked:
            return Mobility.LOCKED
        return Mobility.UNMOVABLE if path in self.unmovable else Mobility.MOVABLE


class Drive(AbstractContextManager):
    """An image or a memory drive, and its server. Paths start below the root; tests/rig/MemoryDrive.h tells what the
    faults mean. An image is up to date at all times, so the judges may look at it while it is attached."""

    def __init__(self, source):
        in_memory = isinstance(source, Memory)
        # In a session of its own, a Ctrl+C cannot stop it in the middle of a move.
        self._server = subprocess.Popen([SERVER, *([] if in_memory else [source])], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, start_new_session=True)
        if in_memory:
            self._server.stdin.write(source.message())
            self._server.stdin.flush()
        with self._server.stdout as announcement:
            self.port = int(announcement.readline() or 0)
        if not self.port:
            self._server.stdin.close()
            raise Refusal(f"no drive can be made of {source}; the server ended with {self._server.wait()}")
        with socket.create_connection(("127.0.0.1", self.port)) as connection:
            self._connection = connection.makefile("rwb")

    def __exit__(self, *_):
        self.close()

    def close(self):
        self._connection.close()
        self._server.stdin.close()
        self._server.wait()

    def ask(self, request, *arguments, result=None):
        self._connection.write(_message(request, *arguments))
        self._connection.flush()
        _length, error = _read(self._connection, tuple[int, int])
        if error:
            raise Refusal(error, request)
        return result and _read(self._connection, result)

    @property
    def info(self):
        return self.ask("info", result=Info)

    @property
    def server_pid(self):
        return self._server.pid

    @property
    def moves(self):
        """How many have succeeded."""
        return self.ask("moves", result=int)

    @property
    def clusters_moved(self):
        return self.ask("clusters moved", result=int)

    def calls(self, call):
        return self.ask("calls", call, result=int)

    def entries(self, folder=""):
        return self.ask("list", self.stream(folder)[0], result=list[Entry])

    def stream(self, path):
        """What the server knows "file" or "file:stream" by."""
        name, _, stream = path.partition(":")
        return self.ask("find", name, result=Entry).node, stream

    def runs(self, path):
        return self.ask("runs", self.stream(path), result=list[tuple[int, int]])

    def fragments(self, path):
        return len(join_runs(self.runs(path)))

    def free_runs(self):
        return self.ask("free runs", result=list[tuple[int, int]])

    def move(self, path, vcn, lcn, count):
        self.ask("move", self.stream(path), vcn, lcn, count)

    def fail(self, call=Call.ANY, nth=1, times=1, error=1117):
        self.ask("fail", call, nth, times, error)

    def take_target(self, nth):
        self.ask("take target", nth)

    def hold_vacated(self, moves, look_used=False):
        self.ask("hold vacated", moves, look_used)

    def slow_moves(self, milliseconds):
        self.ask("slow moves", milliseconds)

    def allow_moves(self, moves=FOREVER):
        self.ask("allow moves", moves)

    def wait_for_held_move(self):
        wait_until(lambda: self.ask("is move waiting", result=int), "a move to arrive at the gate")


class DriveTable:
    """Tells the rig in each program of a sandbox which drives there are; tests/rig/system/MountTable.cpp reads it."""

    _RECORD = struct.Struct("<IIIiq")
    _SERIAL_SIZE = 4

    def __init__(self, path):
        self._path = path
        self._serials = itertools.count(1)
        path.write_bytes(bytes(26 * self._RECORD.size))

    def add(self, letter, port, kind, rotation_rate, folder_bytes):
        record = self._RECORD.pack(next(self._serials), port, kind, rotation_rate, folder_bytes)
        # Running programs look at the serial number first, so it is written last.
        self._write(letter, bytes(self._SERIAL_SIZE) + record[self._SERIAL_SIZE:])
        self._write(letter, record)

    def remove(self, letter):
        self._write(letter, bytes(self._SERIAL_SIZE))

    def _write(self, letter, record):
        with open(self._path, "r+b") as table:
            table.seek((ord(letter) - ord("A")) * self._RECORD.size)
            table.write(record)


def cast_shadow(drive, host_folder, most_entries=2000):
    """Gives Wine's dialogs and the current folder something to stand on: the upper levels, with empty files. As Windows
    lists no deeper than its longest path, and a damaged folder may lead back into one above it, no folder is entered
    that begins where one entered before does."""
    host_folder.mkdir()
    if not drive.info.file_system:
        return
    root = drive.stream("")[0]
    waiting, entered = [(root, host_folder, 0)], {_start(drive, root)}
    for node, folder, length in waiting:
        try:
            for entry in drive.ask("list", node, result=list[Entry])[:most_entries]:
                most_entries -= 1
                path = folder / entry.name.replace("/", "_")
                if entry.attributes & FOLDER_ATTRIBUTE:
                    path.mkdir()
                    start, deeper = _start(drive, entry.node), length + 1 + len(entry.name)
                    if start not in entered and deeper <= LONGEST_PATH:
                        entered.add(start)
                        waiting.append((entry.node, path, deeper))
                else:
                    path.touch(exist_ok=False)
        except (Refusal, OSError, ValueError):
            pass  # The folder is damaged, or has a name that the host cannot hold.
        if most_entries <= 0:
            break


def _start(drive, node):
    """Where a folder begins: its first cluster, or the folder itself where it has none to tell."""
    try:
        runs = drive.ask("runs", (node, ""), result=list[tuple[int, int]])
    except Refusal:
        runs = []
    return runs[0][0] if runs else ("node", node)


def room_taken(folder):
    """In bytes, with a cluster's slack for each file."""
    return sum(os.lstat(Path(parent, name)).st_size + 4096 for parent, _, names in os.walk(folder) for name in names)


def join_runs(runs):
    """The fragments that runs make: holes are dropped, and runs that touch are one."""
    fragments = []
    for lcn, count in runs:
        if lcn == HOLE:
            continue
        if fragments and sum(fragments[-1]) == lcn:
            fragments[-1] = (fragments[-1][0], fragments[-1][1] + count)
        else:
            fragments.append((lcn, count))
    return fragments


def _message(*values):
    """The form that tests/rig/drives/Message.h describes. A tuple stands for a structure."""
    return _pack(_pack(values))


def _pack(value):
    match value:
        case int():
            return struct.pack("<q", value)
        case str():
            text = value.encode("utf-16-le", "surrogatepass")
            return _pack(len(text) // 2) + text
        case bytes():
            return _pack(len(value)) + value
        case list():
            return _pack(len(value)) + _pack(tuple(value))
        case _:
            return b"".join(map(_pack, value))


def _read(stream, kind):
    if kind in (int, bool):
        return kind(struct.unpack("<q", stream.read(8))[0])
    if kind is str:
        return stream.read(2 * _read(stream, int)).decode("utf-16-le", "surrogatepass")
    if hasattr(kind, "_fields"):
        return kind(*(_read(stream, member) for member in kind.__annotations__.values()))
    if kind.__origin__ is list:
        return [_read(stream, kind.__args__[0]) for _ in range(_read(stream, int))]
    return tuple(_read(stream, member) for member in kind.__args__)
