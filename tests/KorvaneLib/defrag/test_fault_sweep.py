"""A sample of the fault sweep. For each mode on aged NTFS, FAT and exFAT images, two volume calls of different kinds fail in
turn as a failing drive fails them, and one as for a file in use; then the weak places: the raw reads of the master file
table among thousands of files, the read of a name in an extension record, a bitmap read while a file is being laid and
a move in the middle of a file. Each run must end with every file's bytes and times as they were, a sound volume and no
file in more pieces than before, and either have done its job as a run without faults did, but for the file of the
failed call, or have failed with that call's own error and said so. The whole sweep is fault_sweep.py."""

import tempfile
import unittest
from pathlib import Path
from types import SimpleNamespace

from tests.harness import judges
from tests.harness.drives import Call
from tests.harness.judges import Seen
from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.defrag.fault_sweep import (ACCESS_DENIED, CRC, IO_DEVICE, MODES, NOT_READY, Case, Reference,
                                                 Sweep, free_space_left, held, is_own, room_at_turns, shared_image,
                                                 split_files, wrong_failure)
from tools.build import BUILD

CASES_PER_MODE = 2
# A file in use is a fault of that file alone: the run leaves it and goes on, and must still do the rest of its job.
ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_INVALID_PARAMETER = 5, 32, 87
IN_USE = [(Call.OPEN_FILE, ERROR_SHARING_VIOLATION), (Call.RETRIEVAL_POINTERS, ERROR_SHARING_VIOLATION),
          (Call.MOVE, ERROR_ACCESS_DENIED)]
SAMPLED_IMAGES = ["ntfs", "fat", "exfat"]
# The 32-bit programs on exFAT, in a mode that moves files and one that fills the free space.
SAMPLED_32 = [("exfat", "drive"), ("exfat", "free space"), ("exfat-512", "folder")]

# Where a failed call once lost files or gave the wrong error while the run said that it was done, and where one may
# split a file, grouped so that each group runs in a few modes.
WEAK_PLACES = {
    "ntfs_many_reads": [
        # The raw reads of the master file table. A stride tried the first and the last, but the records that the
        # 4th and 5th read hold were dropped, with 16 fragmented files among them, and the run said "Defrag Complete".
        Case("ntfs-many", "drive", Call.READ_VOLUME, 4),
        Case("ntfs-many", "quick", Call.READ_VOLUME, 5, error=CRC),
        # The read of the records of an attribute list lost their file.
        Case("ntfs-many", "drive", Call.READ_VOLUME, 8),
        # A failed read in a chosen folder ended as a failure, but with an error of its own and no "ERROR:" line.
        Case("ntfs-many", "folder", Call.READ_VOLUME, 2),
    ],
    "ntfs_many_large_files": [
        # The read of an extension record, which holds a file's name, lost that file.
        Case("ntfs-many", "large files", Call.READ_VOLUME, 7, error=NOT_READY),
        # A move, and the bitmap read after it, amid the hundred moves that lay the file of 300 pieces.
        Case("ntfs-many", "large files", Call.MOVE, 566),
        Case("ntfs-many", "large files", Call.BITMAP, 572, error=NOT_READY),
    ],
    "fat12_full": [
        # A nearly full FAT12 drive: a failed move, or bitmap read, while a file was being laid left it in more pieces
        # than it had.
        Case("fat12-full", "drive", Call.MOVE, 241),
        Case("fat12-full", "drive", Call.BITMAP, 245, error=CRC),
    ],
    "exfat": [
        # A folder that may not be listed, or the chosen folder itself, holds nothing that the run can see: it goes on
        # without the files below it, which the sweep took for work left undone.
        Case("exfat", "quick", Call.LIST, 7, error=ACCESS_DENIED),
        Case("exfat", "folder", Call.ATTRIBUTES, 1, error=ACCESS_DENIED),
        # The free-space run fills the blocks that the unlisted folder's files filled with others, and one file's
        # pieces then go into other blocks, two of them apart where they once went together; all of it was moved.
        Case("exfat", "free space", Call.LIST, 4, error=ACCESS_DENIED),
    ],
    "exfat_512": [
        # Where the clean run moved the unlisted folder's files and so made room, a file found none at its turn;
        # that a larger file's moves made room after it does not count.
        Case("exfat-512", "quick", Call.LIST, 5, error=ACCESS_DENIED),
    ],
    "fat_full": [
        # A move that failed as a file was laid left it split.
        Case("fat-full", "drive", Call.MOVE, 414, error=NOT_READY),
        # On a nearly full drive the file that fills the gaps is laid in some 140 moves: one amid them, and the bitmap
        # read after it.
        Case("fat-full", "drive", Call.MOVE, 471),
        Case("fat-full", "drive", Call.BITMAP, 2564, error=CRC),
        # A file in use stays where it is, and on a nearly full volume others then find no room to be made whole.
        Case("fat-full", "drive", Call.OPEN_FILE, 311, error=ACCESS_DENIED),
    ],
    "exfat_full": [
        Case("exfat-full", "drive", Call.OPEN_FILE, 31, error=ACCESS_DENIED),
        Case("exfat-full", "drive", Call.RETRIEVAL_POINTERS, 882, error=ERROR_SHARING_VIOLATION),
    ],
}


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


class SweepSample(SandboxTest):
    def check(self, index, name, mode):
        box = self.sandbox()
        sweep = Sweep(BUILD / "sweep", self.BITS)
        sweep.prepare_one(box, name, mode)
        for kind, nth, error in sample(index, sweep.references[name, mode].calls):
            case = Case(name, mode, kind, nth, error=error)
            with self.subTest(str(case)):
                cause = sweep.judge(box, case)
                self.assertTrue(held(cause), cause)


class FaultSweep(SweepSample):
    pass


def add_tests():
    pairs = [(name, mode) for name in SAMPLED_IMAGES for mode in MODES]
    for index, (name, mode) in enumerate(pairs):
        method = f"test_{name}_{mode.replace(', ', '_').replace(' ', '_')}"
        setattr(FaultSweep, method, lambda self, index=index, name=name, mode=mode: self.check(index, name, mode))


add_tests()


class FaultSweep32(SweepSample):
    BITS = 32


for index, (name, mode) in enumerate(SAMPLED_32):
    setattr(FaultSweep32, f"test_{name.replace('-', '_')}_{mode.replace(', ', '_').replace(' ', '_')}",
            lambda self, index=index, name=name, mode=mode: self.check(index, name, mode))


class WeakPlaces(SandboxTest):
    def check(self, group):
        box = self.sandbox()
        sweep = Sweep(BUILD / "sweep")
        cases = WEAK_PLACES[group]
        sweep.prepare(box, sorted({case.image for case in cases}), sorted({case.mode for case in cases}))
        for case in cases:
            with self.subTest(str(case)):
                cause = sweep.judge(box, case)
                self.assertTrue(held(cause), cause)


for group in WEAK_PLACES:
    setattr(WeakPlaces, f"test_{group}", lambda self, group=group: self.check(group))


class Judge(unittest.TestCase):
    """The sweep's rules for what a run may leave, on made-up outcomes."""

    def test_a_failed_run_exits_with_the_error_of_its_call_and_tells_it(self):
        error_line = ["Defrag Failed", "ERROR: I/O device error."]
        cases = [
            (IO_DEVICE, 0x8007045D, error_line, True),
            (CRC, 0x80070017, ["ERROR: Data error (cyclic redundancy check)."], True),
            (IO_DEVICE, 0x80004005, ["Building File List Failed", "Finish"], False),
            (NOT_READY, 0x8007045D, error_line, False),
            (IO_DEVICE, 0x8007045D, ["Defrag Failed", "Finish"], False),
        ]
        for error, code, lines, told in cases:
            with self.subTest(error=error, code=hex(code), lines=lines):
                case = Case("ntfs", "drive", Call.READ_VOLUME, 4, error=error)
                self.assertEqual(wrong_failure(case, code, lines) is None, told)

    def test_only_the_file_that_the_failed_call_concerned_is_its_own(self):
        sweep = Sweep(BUILD / "sweep")
        sweep.names["ntfs"] = {30: ["Docs\\A.txt", "Other\\Link to a.txt"], 31: ["Docs"]}
        cases = [
            (("runs", "", (30, "")), {"docs\\a.txt", "other\\link to a.txt"}),
            (("move", "", (30, "summary")), {"docs\\a.txt", "other\\link to a.txt"}),
            (("find", "Docs\\A.TXT", (0, "")), {"docs\\a.txt"}),
            (("find", "Docs\\", (0, "")), {"docs"}),
            (("list", "", (31, "")), {"docs"}),
            (("read bitmap", "", (0, "")), set()),
            (("", "", (0, "")), set()),
            (None, set()),
        ]
        for call, own in cases:
            with self.subTest(call=call):
                self.assertEqual(sweep.own_paths("ntfs", call), own)

    def test_what_lies_in_a_folder_of_the_failed_call_is_its_own(self):
        own = {"docs\\letters"}
        for path, mine in [("Docs\\Letters", True), ("Docs\\Letters\\a.txt", True), ("docs\\LETTERS\\Old\\b", True),
                           ("Docs\\Letters2\\a.txt", False), ("Docs\\a.txt", False), ("Letters\\a.txt", False)]:
            with self.subTest(path):
                self.assertEqual(is_own(path, own), mine)

    def test_a_file_in_more_pieces_than_before_is_harm_unless_a_run_that_could_not_mend_it_names_it(self):
        before = layout(a=[(10, 5), (20, 5)], b=[(40, 5)], c=[(60, 5), (70, 5)])
        clean = layout(a=[(100, 10)], b=[(40, 5)], c=[(60, 5), (70, 5)])
        after = layout(a=[(100, 5), (20, 5)], b=[(40, 2), (80, 3)], c=[(60, 2), (70, 5), (90, 3)])
        self.assertEqual(split_files(before, after, clean), ["b", "c"])
        self.assertEqual(split_files(before, after, clean, "Could not bring back D:\\b"), ["c"])


class FreeSpaceLeft(unittest.TestCase):
    """How the sweep judges what a free-space run left, on 100 clusters where x (0+10), y (20+10) and z (40+20) stay,
    and a run without faults moves a (60+10), b (70+5) and c (75+5) into the gaps at 10 and 30."""

    def test_only_the_room_that_the_file_of_the_failed_call_would_have_filled_is_excused(self):
        before = layout(x=[(0, 10)], y=[(20, 10)], z=[(40, 20)], a=[(60, 10)], b=[(70, 5)], c=[(75, 5)])
        clean = {**before, **layout(a=[(10, 10)], b=[(30, 5)], c=[(35, 5)])}
        reference = Reference(set(), 1, {}, clean, loose_free=0)
        cases = [
            ("a stayed, and the others filled the first gap", {"b": [(10, 5)], "c": [(15, 5)]},
             [(30, 10), (70, 30)], {"a"}, (10, 10, ["a"], True)),
            ("a stayed, and its gap was given up", {"b": [(30, 5)], "c": [(35, 5)]}, [(10, 10), (70, 30)], {"a"},
             (10, 10, ["a"], True)),
            ("a stayed, but the failed call was b's", {"b": [(30, 5)], "c": [(35, 5)]}, [(10, 10), (70, 30)], {"b"},
             (10, 10, ["a"], False)),
            ("the run ended when a failed", {}, [(10, 10), (30, 10), (80, 20)], {"a"},
             (20, 20, ["a", "b", "c"], False)),
        ]
        volume = SimpleNamespace(clusters=100, mft_zone=(0, 0))
        for name, moved, free_runs, own, expected in cases:
            with self.subTest(name):
                after = {**before, **layout(**moved)}
                left = free_space_left(free_runs, volume, before, after, reference, split=False)
                self.assertEqual((left.more_free, left.clusters, left.movable, left.excused(own)), expected)


class RoomAtTurns(unittest.TestCase):
    """The room that a file had, replayed from the moves of a run on 20 clusters where 0+3 and 16+4 are free, x lies at
    3+4, a at 7+2 and 12+2, and b at 9+3 and 14+2."""

    def test_a_file_had_what_was_free_just_before_its_first_move_and_a_replay_that_disagrees_shows_nothing(self):
        before = layout(x=[(3, 4)], a=[(7, 2), (12, 2)], b=[(9, 3), (14, 2)])
        names = {1: ["x"], 2: ["a"], 3: ["b"]}
        # x goes to the end, a into the room that x left, b into what a left; then 9+7 is free.
        moves = [(1, 0, (16, 4)), (2, 0, (0, 4)), (3, 0, (4, 5))]
        cases = [
            ("the drive shows what the moves leave", [(9, 7)], {"x": 4, "a": 7, "b": 5}),
            ("the drive shows other room than the moves leave", [(9, 6)], {}),
        ]
        for name, free_after, expected in cases:
            with self.subTest(name):
                self.assertEqual(room_at_turns([(0, 3), (16, 4)], before, names, moves, free_after), expected)


class SharedImages(unittest.TestCase):
    def test_images_that_differ_only_in_their_suffix_are_not_made_in_one_file(self):
        unfinished = []

        def make(path):
            unfinished.append(path)
            path.write_bytes(b"image")

        with tempfile.TemporaryDirectory(dir=BUILD) as folder:
            for name in ("failing-reads.ntfs", "failing-reads.fat32"):
                self.assertEqual(shared_image(Path(folder, name), make).read_bytes(), b"image")
        self.assertEqual(len(set(unfinished)), 2, "tests that run side by side would write one file at once")


def layout(**runs):
    return {name: Seen(0, file_runs, "", (), False, 0) for name, file_runs in runs.items()}


class RoomAfterARefusal(SandboxTest):
    def test_a_move_refused_after_the_walk_still_has_the_others_laid_where_the_room_allows(self):
        # Move 586 is filler.bin's, as what the walk left is defragmented. Refused, it keeps the room that file193.dat
        # was to be made whole in by the same step; pushing others aside makes room for it all the same.
        box = self.sandbox()
        sweep = Sweep(BUILD / "sweep")
        sweep.prepare_one(box, "fat-full", "large files")
        self.assertEqual(sweep.references["fat-full", "large files"].seen["Pictures\\file193.dat"].fragments, 1)
        cause = sweep.judge(box, Case("fat-full", "large files", Call.MOVE, 586, error=ERROR_INVALID_PARAMETER))
        self.assertTrue(held(cause), cause)
        self.assertEqual(judges.files(box.folder / "fat-full.img")["Pictures\\file193.dat"].fragments, 1)
