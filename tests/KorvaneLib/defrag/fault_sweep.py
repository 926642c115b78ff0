"""Runs kr in each mode on aged NTFS, FAT and exFAT images while one volume call fails, for every kind of call and rising N,
and judges each run from outside: it ends in time, no file's bytes or times change, the checkers pass the volume, no
file is left in more pieces than it had, and either the job was done as a run without faults did it, but for the file
of the failed call, or the run failed with that call's own error and said so. Every call before the first move, which
are few, fails in turn; of the moves and what comes with them, every so many.

    python3 -m tests.KorvaneLib.defrag.fault_sweep [--workers 6] [--stride 10] [--persistent] [--only IMAGE]
        [--mode MODE] [--kind KIND] [--error CODE] [--table FILE]

prints one line for each case that did not hold and the figures at the end; --table appends a row for each of them to
a Markdown table. The tests run a sample of the same cases.
"""

import argparse
import re
import shutil
import sys
import threading
import traceback
from collections import Counter
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

from tests.harness import images, judges
from tests.harness.drives import FOLDER_ATTRIBUTE, FOREVER, HOLE, Call, Drive, Entry, Refusal
from tests.harness.images import MEGABYTE, File
from tests.harness.sandbox import PROGRAM_FOLDER, Result, Sandbox
from tests.harness.waiting import wait_until
from tools.build import BUILD, exclusive

IO_DEVICE, CRC, NOT_READY, ACCESS_DENIED, IN_USE = 1117, 23, 21, 5, 32
# The errors that a failing disk gives.
DISK_ERRORS = {"I/O": IO_DEVICE, "CRC": CRC, "not ready": NOT_READY}
# And those of a file or volume that another program holds.
ERRORS = {**DISK_ERRORS, "access denied": ACCESS_DENIED, "in use": IN_USE}
LEFT_ALONE = "only the file of the failed call was left: "
TIMEOUT_SECONDS = 300
# Fewer calls of a kind than this before the first move are the analysis' own; more are made for each file.
FEW_CALLS = 32
MODES = {
    "drive": ["D:"],
    "quick": ["D:", "/QD"],
    "free space": ["D:", "/fs"],
    "free space, split": ["D:", "/fsaf"],
    "large files": ["D:", "/Large", "*.iso", "1"],
    "folder": ["D:\\Documents", "/S"],
}
SPLITTING_MODE = "free space, split"
FAILING_KINDS = [kind for kind in Call if kind != Call.ANY]


LARGE = File("large.iso", 2 * MEGABYTE, fragments=7)


def make_ntfs(path):
    return images.ntfs(path, [*images.aged_files(12), LARGE], megabytes=28)


def make_ntfs_many(path):
    """Thousands of small files, and the files whose records are read in more than one place: a name in an extension
    record, an attribute list, a stream, a second name, and runs that compression and holes make."""
    special = [
        File("Special\\compressed.dat", 600_000, fragments=4, compressed=True),
        File("Special\\sparse.vhd", MEGABYTE, fragments=3, holes=[(128 * 1024, 256 * 1024), (640 * 1024, 128 * 1024)]),
        File("Special\\linked.txt", 90_000, fragments=3, links=["Documents\\linked copy.txt"]),
        File("Special\\streams.doc", 50_000, fragments=2),
        File("Special\\streams.doc:summary", 40_000),
        File("Special\\far name.txt", 70_000, fragments=3, name_in_extension_record=True),
        File("Special\\many pieces.bin", 3 * MEGABYTE, fragments=300),
    ]
    return images.ntfs(path, [*images.aged_files(16, count=3000), *special, LARGE], megabytes=48)


def make_ntfs_512(path):
    """Small clusters, so that a record spans two of them."""
    return images.ntfs(path, [*images.aged_files(6, cluster=512), LARGE], megabytes=16, cluster=512)


def make_fat(path):
    return images.fat(path, [*images.aged_files(12, cluster=512), LARGE], bits=32)


def make_fat_full(path):
    return images.fat(path, [*images.aged_files(20, cluster=512), LARGE], bits=32, full_percent=95)


def make_fat16(path):
    return images.fat(path, [*images.aged_files(16, count=300), LARGE], bits=16)


def make_fat12(path):
    return images.fat(path, [*images.aged_files(4, count=60), File("large.iso", MEGABYTE, fragments=5)], bits=12)


def make_fat12_full(path):
    return images.fat(path, [*images.aged_files(5, count=120), File("large.iso", MEGABYTE, fragments=5)], bits=12,
                      full_percent=93)


def whole_files(cluster):
    """exFAT files in one piece, with their links in the table and without, beside the fragmented ones."""
    return [File("Documents\\chained but whole.bin", 20 * cluster, chained=True),
            File("Documents\\whole without links.bin", 20 * cluster), File("Music\\chained.dat", 3 * cluster,
                                                                            chained=True)]


def make_exfat(path):
    return images.exfat(path, [*images.aged_files(12), *whole_files(4096), LARGE], megabytes=24)


def make_exfat_full(path):
    return images.exfat(path, [*images.aged_files(12), *whole_files(4096), LARGE], megabytes=20, full_percent=95)


def make_exfat_512(path):
    """Small clusters, so that a folder's entries take several of them."""
    files = [*images.aged_files(6, cluster=512), *whole_files(512), LARGE]
    return images.exfat(path, files, megabytes=12, cluster=512)


def make_exfat_128k(path):
    files = [*images.aged_files(40, count=60, cluster=128 * 1024), *whole_files(128 * 1024),
             File("large.iso", 4 * MEGABYTE, fragments=7)]
    return images.exfat(path, files, megabytes=80, cluster=128 * 1024)


IMAGES = {"ntfs": make_ntfs, "ntfs-many": make_ntfs_many, "ntfs-512": make_ntfs_512, "fat": make_fat,
          "fat-full": make_fat_full, "fat16": make_fat16, "fat12": make_fat12, "fat12-full": make_fat12_full,
          "exfat": make_exfat, "exfat-full": make_exfat_full, "exfat-512": make_exfat_512, "exfat-128k": make_exfat_128k}


@dataclass(frozen=True)
class Case:
    image: str
    mode: str
    kind: Call
    nth: int
    times: int = 1
    error: int = IO_DEVICE

    def __str__(self):
        persistent = " and every call after it" if self.times != 1 else ""
        error = f" with error {self.error}" if self.error != IO_DEVICE else ""
        return f"{self.image} {self.mode!r}: {self.kind.name} call {self.nth}{persistent} fails{error}"

    @property
    def hresult(self):
        """What a run that fails for this call exits with."""
        return 0x80070000 | self.error


@dataclass
class Reference:
    """What a run without faults leaves, and how many calls of each kind it makes: in all, and before its first move."""

    fragmented: set
    gaps: int
    calls: dict
    seen: dict
    loose_free: int = 0
    folders: dict = field(default_factory=dict)
    before_moves: dict = field(default_factory=dict)


class Sweep:
    def __init__(self, folder, bits=64):
        self.folder = Path(folder)
        self.bits = bits
        self.pristine = {}
        self.before = {}
        self.pristine_folders = {}
        self.names = {}
        self.free_before = {}
        self.references = {}

    def prepare_one(self, sandbox, name, mode):
        self.prepare(sandbox, [name], [mode])

    def prepare(self, sandbox, image_names, modes=MODES):
        for name in image_names:
            path = self.pristine[name] = make_image(self.folder, name)
            self.before[name] = judges.files(path)
            with Drive(path) as drive:
                self.names[name] = names_by_node(drive)
                self.free_before[name] = drive.free_runs()
        for name in image_names:
            for mode in modes:
                self.references[name, mode] = self.reference(sandbox, name, mode)

    def reference(self, sandbox, name, mode):
        """The run without faults stops at its first move until the calls before it are counted."""
        image = self.copy(name, sandbox.folder)
        drive = sandbox.attach("D", image)
        drive.allow_moves(0)
        process = start_kr(sandbox, MODES[mode])
        wait_until(lambda: drive.ask("is move waiting", result=int) or not process.running, "the first move")
        before_moves = {kind: drive.calls(kind) for kind in FAILING_KINDS}
        drive.allow_moves()
        result = finish_kr(process)
        calls = {kind: drive.calls(kind) for kind in FAILING_KINDS}
        sandbox.detach("D")
        if result.code != 0:
            raise AssertionError(f"{name} {mode!r} fails without a fault:\n{result.output}")
        after = judges.files(image)
        return Reference(set(judges.fragmented(after)), count_gaps(image), calls, after, count_loose_free(image),
                         movable_folders(image), before_moves)

    def cases(self, stride=1, persistent=False, kinds=FAILING_KINDS, errors=(IO_DEVICE,), analysis_stride=1):
        """Every call before the first move, with each error, and every so many after it, with the last one and the
        errors in turn. A kind of call that the analysis makes for each file (FAT's) may be tried every so many too."""
        times = FOREVER if persistent else 1
        for (name, mode), reference in self.references.items():
            for kind, count in reference.calls.items():
                if kind not in kinds or not count:
                    continue
                first = reference.before_moves[kind]
                each = first if first <= FEW_CALLS else 0
                for nth in range(1, each + 1):
                    for error in errors:
                        yield Case(name, mode, kind, nth, times, error)
                per_file = range(each + 1, first + 1, analysis_stride)
                later = sorted({*per_file, *range(first + 1, count + 1, stride), count} - set(range(1, each + 1)))
                for number, nth in enumerate(later):
                    yield Case(name, mode, kind, nth, times, errors[number % len(errors)])

    def folders_before(self, name):
        if name not in self.pristine_folders:
            self.pristine_folders[name] = movable_folders(self.pristine[name])
        return self.pristine_folders[name]

    def copy(self, name, folder):
        image = Path(folder) / f"{name}.img"
        shutil.copyfile(self.pristine[name], image)
        return image

    def judge(self, sandbox, case):
        """None when the case held, else why not. A run that ends as done with just the file of the failed call left
        as it was holds too, with a cause that starts with LEFT_ALONE. In the free-space modes that file may leave free
        among the data as many clusters as it would have filled, and no more, and the pieces of others may go into
        other blocks; in the other modes another file may be left only where it had no room to be whole after the run,
        or, in Quick Defrag, when the run first moved it."""
        image = self.copy(case.image, sandbox.folder)
        drive = sandbox.attach("D", image)
        drive.fail(case.kind, nth=case.nth, times=case.times, error=case.error)
        process = start_kr(sandbox, MODES[case.mode])
        try:
            result = finish_kr(process)
            own = self.own_paths(case.image, failed_call(drive))
            moves = drive.ask("move records", result=list[tuple[int, int, tuple[int, int]]])
        except AssertionError:
            process.kill()
            return f"the run did not end within {TIMEOUT_SECONDS} s"
        finally:
            sandbox.detach("D")
        return self.judge_outcome(case, image, result, own, moves)

    def own_paths(self, name, call):
        """The paths, folded, of the file or folder that the failed call concerned: none for a call about the volume."""
        if not call:
            return set()
        request, path, (node, _stream) = call
        if request == "find":
            return {path.strip("\\").casefold()}
        if request in ("list", "streams", "runs", "move", "read"):
            return {found.casefold() for found in self.names[name].get(node, ())}
        return set()

    def judge_outcome(self, case, image, result, own=frozenset(), moves=()):
        """own: the folded paths of the failed call's file, the only one that may be left; moves: (node, VCN, (LCN,
        count)) of each move that the drive made, in turn."""
        after = judges.files(image)
        if harm := self.harm(case, image, after, result):
            return harm
        if result.code != 0:
            return wrong_failure(case, result.code, result.output.splitlines(), self.bits)
        return self.unfinished(case, image, after, result.output.splitlines(), own, moves)

    def harm(self, case, image, after, result):
        """What the run did to the volume that no run may do, or None."""
        before = self.before[case.image]
        if changed := sorted(path for path in before if path not in after or judges.contents(
                {path: after[path]}) != judges.contents({path: before[path]})):
            return f"files changed: {changed[:5]}"
        try:
            judges.assert_clean(image)
        except AssertionError as error:
            return f"the checker finds fault: {str(error).splitlines()[:3]}"
        # Splitting files is that mode's way of filling the free space.
        if case.mode != SPLITTING_MODE and (split := split_files(
                before, after, self.references[case.image, case.mode].seen, result.output * (case.times != 1))):
            return f"left in more pieces than before: {split[:5]}"
        return None

    def unfinished(self, case, image, after, lines, own, moves=()):
        """Why a run that ended as done left work that a run without faults did, or None. A cause that starts with
        LEFT_ALONE tells that it left only the file of the failed call."""
        reference = self.references[case.image, case.mode]
        may_split = case.mode == SPLITTING_MODE
        free_space_mode = case.mode.startswith("free space")
        # Where files may be split, what a run left shows as free room among the data alone.
        left = [] if may_split else sorted(path for path, seen in after.items() if path in reference.seen
                                           and seen.fragments > max(reference.seen[path].fragments, 1))
        more_gaps = count_gaps(image) - reference.gaps if free_space_mode else 0
        if not left and more_gaps <= 0:
            return None
        before = self.before[case.image]
        before_all = {**self.folders_before(case.image), **before}
        others = [path for path in left if not is_own(path, own)]
        if free_space_mode:
            # A run that took the blocks in another order lays the same pieces elsewhere, and may join fewer of them
            # by chance; only a file of which it left data where it was is work left undone.
            stayed = left_data(before, after, reference.seen)
            others = [path for path in others if path in stayed]
        end = next((line for line in reversed(lines) if line != "Finish"), "")
        cause = (f"exit code 0 after {end!r}, with {len(left)} more files fragmented ({others[:3] or left[:3]}) and "
                 f"{more_gaps} more gaps")
        if free_space_mode:
            after_all = {**movable_folders(image), **after}
            with Drive(image) as drive:
                room = free_space_left(drive.free_runs(), drive.info, before_all, after_all, reference, may_split)
            cause += (f", {room.more_free} more free clusters among the data, {room.clusters} clusters left of what "
                      f"that run moved, and free room below for {movable(room.movable)}")
            return LEFT_ALONE + cause if not others and room.excused(own) else cause
        # On a nearly full volume the file left where it was may hold the room that another needed to be whole; and
        # Quick Defrag, which takes each file once, smallest first, gives none to a file that it reached before others
        # made room for it. The single pass goes over such files again, so there it is work left undone.
        with Drive(image) as drive:
            free_after = drive.free_runs()
        largest = max((count for _, count in free_after), default=0)
        with_room = [path for path in others if used_clusters(after[path].runs) <= largest]
        if with_room and case.mode == "quick":
            at_turns = room_at_turns(self.free_before[case.image], before_all, self.names[case.image], moves,
                                     free_after)
            with_room = [path for path in with_room if used_clusters(after[path].runs) <= at_turns.get(path, largest)]
        if others and not with_room:
            return LEFT_ALONE + cause + (f", and none of the others had room to be whole: no free run of the volume "
                                         f"({largest} clusters) holds it, or, in Quick Defrag, none did when the run "
                                         f"first moved it")
        return LEFT_ALONE + cause if not others else cause


def used_clusters(runs):
    return sum(count for _, _, count in placed(runs))


def room_at_turns(free_runs, before, names, moves, free_after):
    """The largest free run of the volume just before the run first moved each file, by path, replayed from the
    layout before the run (the free runs, and the runs of the files and folders by path) and the drive's moves in
    turn. Empty when the replay ends elsewhere than the free runs after the run: then the moves are not all that changed
    the room, or their clusters are not the files' as seen."""
    total = max((lcn + count for runs in [free_runs, free_after] for lcn, count in runs), default=0)
    used = cluster_map(free_runs, total)
    lcns_by_node = {}
    for node, paths in names.items():
        if known := [path for path in paths if path in before]:
            lcns_by_node[node] = dict(clusters(before[known[0]].runs))
    at_turns = {}
    for node, vcn, (lcn, count) in moves:
        for path in names.get(node, ()):
            if path not in at_turns:
                at_turns[path] = largest_free_run(used)
        lcns = lcns_by_node.get(node, {})
        vcns = [vcn + i for i in range(count) if vcn + i in lcns]
        for moved in vcns:
            used[lcns[moved]] = FREE
        for target, moved in enumerate(vcns, lcn):
            lcns[moved] = target
        used[lcn:lcn + len(vcns)] = USED * len(vcns)
    return at_turns if used == cluster_map(free_after, total) else {}


FREE, USED = 0, b"\1"


def cluster_map(free_runs, total):
    """A byte for each cluster up to total: FREE, or else used."""
    used = bytearray(USED * total)
    for lcn, count in free_runs:
        used[lcn:lcn + count] = bytes(count)
    return used


def largest_free_run(cluster_map):
    return max(map(len, re.findall(b"\0+", cluster_map)), default=0)


def is_own(path, own):
    """Whether the path is one of the failed call's, or lies in a folder of them: a folder that may not be listed holds
    nothing that the run can see."""
    folded = path.casefold()
    return any(folded == mine or folded.startswith(mine + "\\") for mine in own)


def movable(paths):
    return f"{len(paths)}: {paths[:3]}" if paths else "none of them"


def placed(runs):
    """(first VCN, LCN, count) of each run of a file that holds clusters."""
    vcn = 0
    for lcn, count in runs:
        if lcn != HOLE:
            yield vcn, lcn, count
        vcn += count


def clusters(runs):
    return {(vcn + i, lcn + i) for vcn, lcn, count in placed(runs) for i in range(count)}


def left_data(before, after, reference):
    """The clusters (VCN, LCN) that this run left where they were and a run without faults moved, by file."""
    left = {}
    for path, seen in before.items():
        if path in after and path in reference:
            if stayed := clusters(after[path].runs) & clusters(seen.runs) - clusters(reference[path].runs):
                left[path] = stayed
    return left


def loose_runs(free_runs, total, taken_as_free=frozenset()):
    """The free runs among the data, below the free space that reaches the end of the volume. Clusters taken as free
    join that space, so that a file left high up in it makes none of the space below it count."""
    edges = sorted([*free_runs, *((lcn, 1) for lcn in taken_as_free)], reverse=True)
    end = total
    for lcn, count in edges:
        if lcn + count >= end:
            end = min(end, lcn)
    return [(lcn, min(lcn + count, end) - lcn) for lcn, count in free_runs if lcn < end]


def movable_folders(image):
    """The folders by path, with the root as "\\" where it can move."""
    found = judges.folders(image)
    if root := judges.root_index_runs(image):
        found["\\"] = judges.Seen(0, root, "", (), True, judges.NTFS_ROOT_RECORD)
    return found


def count_loose_free(image):
    with Drive(image) as drive:
        return sum(count for _, count in loose_runs(drive.free_runs(), drive.info.clusters))


def pieces(vcn_lcns):
    """The fragments (LCN, count) that a file's clusters (VCN, LCN) make."""
    runs = []
    for vcn, lcn in sorted(vcn_lcns):
        if runs and runs[-1][0] + runs[-1][2] == vcn and runs[-1][1] + runs[-1][2] == lcn:
            runs[-1][2] += 1
        else:
            runs.append([vcn, lcn, 1])
    return [(lcn, count) for _, lcn, count in runs]


def outside(runs, zone):
    """The parts of the runs (LCN, count) that lie outside the zone (LCN, count)."""
    zone_start, zone_end = zone[0], sum(zone)
    for lcn, count in runs:
        if lcn < zone_start:
            yield lcn, min(lcn + count, zone_start) - lcn
        if lcn + count > zone_end:
            yield max(lcn, zone_end), lcn + count - max(lcn, zone_end)


@dataclass
class FreeSpaceLeft:
    more_free: int  # than a run without faults left among the data
    clusters: int  # of the data that that run moved, left where they were
    movable: list  # the files of those clusters that a free block below them could have taken

    def excused(self, own):
        """Only the file of the failed call (own: its folded paths) could have gone lower, and the room that the left
        data would have filled is all that stays free. Others may stay with it, when the room that they would have
        moved into is now too small; but a run that gave up work leaves files that still had room below."""
        return all(is_own(path, own) for path in self.movable) and self.more_free <= self.clusters


def free_space_left(free_runs, info, before, after, reference, split):
    """What a free-space run left of the work that a run without faults did, of files and folders alike, since it
    moves both. A left fragment fills no block, so the supply of data runs out that many clusters sooner. Without
    splitting a block takes only a piece that fits it whole, and no block is filled inside the MFT zone."""
    left = left_data(before, after, {**reference.folders, **reference.seen})
    stayed = {lcn for vcn_lcns in left.values() for _, lcn in vcn_lcns}
    loose = loose_runs(free_runs, info.clusters, stayed)
    # Room below a left piece counts wherever it lies, also among other left files at the end of the volume.
    blocks = list(outside(free_runs, info.mft_zone))
    movable = sorted(path for path, vcn_lcns in left.items() if any(
        lcn < start and (split or count >= size) for start, size in pieces(vcn_lcns) for lcn, count in blocks))
    # Data that would have packed against a left file lies elsewhere, and the room beside that file is its own doing.
    apart = [(lcn, count) for lcn, count in loose if lcn - 1 not in stayed and lcn + count not in stayed]
    return FreeSpaceLeft(sum(count for _, count in apart) - reference.loose_free, len(stayed), movable)


def split_files(before, after, reference, output=""):
    """The files in more pieces than they had and than a run without faults left them in, unless the output names
    them by their path: a run whose drive kept failing may be unable to bring a file back, but must say which it left
    so."""
    output = output.casefold()
    return sorted(path for path, seen in after.items() if path in before and seen.fragments > max(
        before[path].fragments, reference[path].fragments if path in reference else 0, 1)
        and f"\\{path}".casefold() not in output)


def wrong_failure(case, code, lines, bits=64):
    """Why a failed run did not tell the failure of its call as it should, or None: the exit code is that call's own
    HRESULT, and a line tells the error. Of a 32-bit run only the low byte of the code is seen."""
    code &= 0xFFFFFFFF
    if bits == 32 and code == case.hresult & 0xFF:
        code = case.hresult
    if code != case.hresult:
        return f"exit code 0x{code:08X}, not 0x{case.hresult:08X}, after {lines[-3:]}"
    if not any(line.startswith("ERROR:") for line in lines):
        return f"exit code 0x{code:08X} without an \"ERROR:\" line, after {lines[-3:]}"
    return None


def failed_call(drive):
    """What the drive was asked in the call that it failed on order: (request, path, (node, stream)), or None when no
    call failed, as when the run made fewer calls of that kind."""
    try:
        return drive.ask("failed call", result=tuple[str, str, tuple[int, str]])
    except Refusal:
        return None


def names_by_node(drive):
    """Every path of each file and folder, by the drive's own number for it, which no move changes."""
    found = {}
    waiting = [(drive.stream("")[0], "")]
    for folder, path in waiting:
        for entry in drive.ask("list", folder, result=list[Entry]):
            entry_path = f"{path}{entry.name}"
            found.setdefault(entry.node, []).append(entry_path)
            if entry.attributes & FOLDER_ATTRIBUTE and entry.node not in (folder, *(node for node, _ in waiting)):
                waiting.append((entry.node, entry_path + "\\"))
    return found


def start_kr(sandbox, arguments):
    """In a 64-bit sandbox through a program that passes on all 32 bits of the exit code; a 32-bit one can't start
    it, and its parent sees the low byte."""
    if sandbox.bits == 32:
        return sandbox.start("kr", *arguments)
    return sandbox.start("ExitCode", f"{PROGRAM_FOLDER}\\kr.exe", *arguments)


def finish_kr(process):
    """The exit code and the output. Throws AssertionError when kr doesn't end in time."""
    result = process.wait(TIMEOUT_SECONDS)
    if process.name != "ExitCode":
        return result
    return Result(int(result.errors.rpartition("exit code ")[2]), result.output, result.errors)


def run_kr(sandbox, arguments):
    return finish_kr(start_kr(sandbox, arguments))


def make_image(folder, name):
    return shared_image(Path(folder) / f"sweep-{name}.img", IMAGES[name])


def shared_image(path, make):
    """Made once for a build and shared, since the same arguments give the same image."""
    path.parent.mkdir(parents=True, exist_ok=True)
    # Images that differ only in their suffix are made side by side, so the unfinished one keeps the whole name.
    unfinished = path.with_name(f"{path.name}.new")
    with exclusive(path.name):
        if not path.exists():
            make(unfinished)
            unfinished.rename(path)
    return path


def count_gaps(image):
    with Drive(image) as drive:
        return len(drive.free_runs())


# How a run failed, by the start of the judge's cause.
FAILURE_KINDS = {"the run did not end": "no end", "files changed": "data changed", "the checker": "checker",
                 "left in more pieces": "file split", "exit code 0 after": "false success", "exit code": "wrong error"}


def failure_kind(cause):
    return next((kind for start, kind in FAILURE_KINDS.items() if cause.startswith(start)), "sweep fault")


def held(cause):
    return not cause or cause.startswith(LEFT_ALONE)


def table_row(case, cause):
    error = next((name for name, code in ERRORS.items() if code == case.error), str(case.error))
    persistent = " and after" if case.times != 1 else ""
    saw = cause.replace("|", "/").replace("\n", " ")
    return f"| {case.image} | {case.mode} | {case.kind.name} | {case.nth}{persistent} | {error} | {saw} |"


def summary(causes):
    """Tried, held and failed by image, mode and kind of call, and the failures by what went wrong."""
    kinds = sorted(set(FAILURE_KINDS.values()) | {"sweep fault"})
    places = sorted({(case.image, case.mode, case.kind.name) for case in causes})
    lines = [f"  {'image':10} {'mode':18} {'call':18} {'tried':>5} {'held':>5} {'left':>5} "
             + " ".join(f"{kind:>13}" for kind in kinds)]
    for place in places:
        chosen = {case: cause for case, cause in causes.items() if (case.image, case.mode, case.kind.name) == place}
        failed = Counter(failure_kind(cause) for cause in chosen.values() if not held(cause))
        left = sum(1 for cause in chosen.values() if cause and held(cause))
        held_count = sum(1 for cause in chosen.values() if held(cause))
        lines.append(f"  {place[0]:10} {place[1]:18} {place[2]:18} {len(chosen):5} {held_count:5} {left:5} "
                     + " ".join(f"{failed[kind]:13}" for kind in kinds))
    return lines


def judge_each(cases, judge, workers, fault, report, bits=64):
    """judge(sandbox, case) of each case, on so many threads with a sandbox of their own. A fault of the sweep itself
    counts against the case, as fault(its trace). Each result is reported as it comes, one at a time."""
    results = {}
    lock = threading.Lock()
    local = threading.local()
    sandboxes = []

    def judge_one(case):
        if not hasattr(local, "sandbox"):
            local.sandbox = Sandbox(bits)
            with lock:
                sandboxes.append(local.sandbox)
        try:
            result = judge(local.sandbox, case)
        except Exception:
            result = fault(traceback.format_exc(limit=3))
        with lock:
            results[case] = result
            report(case, result)

    try:
        with ThreadPoolExecutor(workers) as pool:
            list(pool.map(judge_one, cases))
    finally:
        for sandbox in sandboxes:
            sandbox.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--workers", type=int, default=6)
    parser.add_argument("--stride", type=int, default=10, help="of the calls from the first move on, try every so many")
    parser.add_argument("--analysis-stride", type=int, default=1,
                        help="of the calls that the analysis makes for each file, try every so many")
    parser.add_argument("--persistent", action="store_true", help="the call fails, and every one after it")
    parser.add_argument("--only", choices=IMAGES, action="append")
    parser.add_argument("--mode", choices=MODES, action="append")
    parser.add_argument("--kind", choices=[kind.name for kind in FAILING_KINDS], action="append")
    parser.add_argument("--error", type=int, action="append",
                        help="the Windows error code of the failed call, such as 32 for a file in use; by default "
                        "each that a failing disk gives")
    parser.add_argument("--table", type=Path, help="a Markdown file to append a row to for each case that failed")
    parser.add_argument("--bits", type=int, choices=[32, 64], default=64)
    options = parser.parse_args()

    sweep = Sweep(BUILD / "sweep", options.bits)
    with Sandbox(options.bits) as sandbox:
        sweep.prepare(sandbox, options.only or list(IMAGES), options.mode or list(MODES))
    for (name, mode), reference in sweep.references.items():
        print(f"{name} {mode!r}: {sum(reference.calls.values())} calls of a clean run, "
              f"{sum(reference.before_moves.values())} before its first move, "
              f"{len(reference.fragmented)} files left fragmented, {reference.gaps} gaps", flush=True)
    kinds = [Call[name] for name in options.kind] if options.kind else FAILING_KINDS
    errors = options.error or list(DISK_ERRORS.values())
    cases = list(sweep.cases(options.stride, options.persistent, kinds, errors, options.analysis_stride))
    print(f"{len(cases)} cases", flush=True)

    judged = Counter()

    def report(case, cause):
        judged["cases"] += 1
        if judged["cases"] % 100 == 0:
            print(f"{judged['cases']} of {len(cases)} judged", flush=True)
        if not held(cause):
            print(f"FAILED {case}: {cause}", flush=True)
            if options.table:
                with open(options.table, "a") as table:
                    table.write(table_row(case, cause) + "\n")

    causes = judge_each(cases, sweep.judge, options.workers, lambda trace: trace, report, options.bits)
    failed = [case for case, cause in causes.items() if not held(cause)]
    left = [case for case, cause in causes.items() if cause and held(cause)]
    print(f"\n{len(cases)} tried, {len(cases) - len(failed)} held ({len(left)} of them leaving just the file of the "
          f"failed call), {len(failed)} failed")
    print(*summary(causes), sep="\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
