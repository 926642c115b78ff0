"""Runs kr in each mode on aged NTFS and FAT images while one volume call fails, for every kind of call and rising N,
and judges each run from outside: it ends, no file's bytes or times change, the checker passes the volume, and either
the job was done or the run said that it failed.

    python3 -m tests.KorvaneLib.defrag.fault_sweep [--workers 6] [--stride 1] [--persistent] [--only ntfs|fat]
        [--mode MODE] [--kind KIND] [--error CODE]

prints one line for each case that did not hold and the figures at the end. The tests run a sample of the same cases.
"""

import argparse
import shutil
import sys
import threading
import traceback
from collections import Counter
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

from tests.harness import images, judges
from tests.harness.drives import FOREVER, HOLE, Call, Drive
from tests.harness.images import MEGABYTE, File
from tests.harness.sandbox import PROGRAM_FOLDER, Result, Sandbox
from tools.build import BUILD, exclusive

IO_DEVICE = 1117
LEFT_ALONE = "only the file of the failed call was left: "
TIMEOUT_SECONDS = 300
MODES = {
    "drive": ["D:"],
    "quick": ["D:", "/QD"],
    "free space": ["D:", "/fs"],
    "free space, split": ["D:", "/fsaf"],
    "large files": ["D:", "/Large", "*.iso", "1"],
    "folder": ["D:\\Documents", "/S"],
}
FAILING_KINDS = [kind for kind in Call if kind != Call.ANY]


def make_ntfs(path):
    return images.ntfs(path, [*images.aged_files(12), File("large.iso", 2 * MEGABYTE, fragments=7)], megabytes=28)


def make_fat(path):
    return images.fat(path, [*images.aged_files(12, cluster=512), File("large.iso", 2 * MEGABYTE, fragments=7)],
                      bits=32)


IMAGES = {"ntfs": make_ntfs, "fat": make_fat}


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


@dataclass
class Reference:
    """What a run without faults leaves, and how many calls of each kind it makes."""

    fragmented: set
    gaps: int
    calls: dict
    seen: dict
    loose_free: int = 0
    folders: dict = field(default_factory=dict)


class Sweep:
    def __init__(self, folder):
        self.folder = Path(folder)
        self.pristine = {}
        self.before = {}
        self.pristine_folders = {}
        self.references = {}

    def prepare_one(self, sandbox, name, mode):
        self.pristine[name] = make_image(self.folder, name)
        self.before[name] = judges.files(self.pristine[name])
        self.references[name, mode] = self.reference(sandbox, name, mode)

    def prepare(self, sandbox, image_names, modes=MODES):
        for name in image_names:
            path = self.pristine[name] = make_image(self.folder, name)
            self.before[name] = judges.files(path)
        for name in image_names:
            for mode in modes:
                self.references[name, mode] = self.reference(sandbox, name, mode)

    def reference(self, sandbox, name, mode):
        image = self.copy(name, sandbox.folder)
        drive = sandbox.attach("D", image)
        result = run_kr(sandbox, MODES[mode])
        calls = {kind: drive.calls(kind) for kind in FAILING_KINDS}
        sandbox.detach("D")
        if result.code != 0:
            raise AssertionError(f"{name} {mode!r} fails without a fault:\n{result.output}")
        after = judges.files(image)
        return Reference(set(judges.fragmented(after)), count_gaps(image), calls, after, count_loose_free(image),
                         movable_folders(image))

    def cases(self, stride=1, persistent=False, kinds=FAILING_KINDS, error=IO_DEVICE):
        for (name, mode), reference in self.references.items():
            for kind, count in reference.calls.items():
                if kind not in kinds:
                    continue
                for nth in sorted({*range(1, count + 1, stride), count} - {0}):
                    yield Case(name, mode, kind, nth, FOREVER if persistent else 1, error)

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
        as it was is told apart by a cause that starts with LEFT_ALONE. In the free-space modes that file may leave
        free among the data as many clusters as it would have filled, and no more."""
        image = self.copy(case.image, sandbox.folder)
        drive = sandbox.attach("D", image)
        drive.fail(case.kind, nth=case.nth, times=case.times, error=case.error)
        try:
            result = run_kr(sandbox, MODES[case.mode])
        except AssertionError:
            return "the run did not end"
        finally:
            sandbox.detach("D")
        return self.judge_outcome(case, image, result)

    def judge_outcome(self, case, image, result):
        before = self.before[case.image]
        after = judges.files(image)
        if changed := sorted(path for path in before if path not in after or judges.contents(
                {path: after[path]}) != judges.contents({path: before[path]})):
            return f"files changed: {changed[:5]}"
        try:
            judges.assert_clean(image)
        except AssertionError as error:
            return f"the checker finds fault: {str(error).splitlines()[1:3]}"
        lines = result.output.splitlines()
        said_failed = any("Failed" in line or line.startswith("ERROR") for line in lines)
        if result.code != 0:
            return None if said_failed else f"exit code 0x{result.code & 0xFFFFFFFF:08X}, and no failure was shown"
        end = next((line for line in reversed(lines) if line != "Finish"), "")
        reference = self.references[case.image, case.mode]
        more_fragmented = len(set(judges.fragmented(after)) - reference.fragmented)
        more_gaps = count_gaps(image) - reference.gaps if case.mode.startswith("free space") else 0
        if more_fragmented == 0 and more_gaps <= 0:
            return None
        cause = f"exit code 0 after {end!r}, with {more_fragmented} more files fragmented and {more_gaps} more gaps"
        if case.mode.startswith("free space"):
            split = case.mode.endswith("split")
            before_all = {**self.folders_before(case.image), **before}
            after_all = {**movable_folders(image), **after}
            with Drive(image) as drive:
                left = free_space_left(drive.free_runs(), drive.info, before_all, after_all, reference, split)
            cause += (f", {left.more_free} more free clusters among the data, {left.clusters} clusters left of what "
                      f"that run moved, and free room below for {left.movable or 'none of them'}")
            return LEFT_ALONE + cause if more_fragmented <= 1 and left.excused else cause
        return LEFT_ALONE + cause if more_fragmented <= 1 else cause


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

    @property
    def excused(self):
        """Only the file of the failed call could have gone lower, and the room that the left data would have filled
        is all that stays free. Others may stay with it, when the room that they would have moved into is now too
        small; but a run that gave up work leaves files that still had room below."""
        return len(self.movable) <= 1 and self.more_free <= self.clusters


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


def run_kr(sandbox, arguments):
    """The exit code with all its 32 bits, and the output. Throws AssertionError when kr doesn't end in time."""
    result = sandbox.start("ExitCode", f"{PROGRAM_FOLDER}\\kr.exe", *arguments).wait(TIMEOUT_SECONDS)
    return Result(int(result.errors.rpartition("exit code ")[2]), result.output, result.errors)


def make_image(folder, name):
    return shared_image(Path(folder) / f"sweep-{name}.img", IMAGES[name])


def shared_image(path, make):
    """Made once for a build and shared, since the same arguments give the same image."""
    path.parent.mkdir(parents=True, exist_ok=True)
    with exclusive(path.name):
        if not path.exists():
            make(path.with_suffix(".new"))
            path.with_suffix(".new").rename(path)
    return path


def count_gaps(image):
    with Drive(image) as drive:
        return len(drive.free_runs())


def run(cases, sweep, workers, report=print):
    """Returns the cases that did not hold, with their causes."""
    def reported(case, cause):
        if cause:
            report(f"FAILED {case}: {cause}")

    causes = judge_each(cases, sweep.judge, workers, lambda trace: trace, reported)
    return {case: cause for case, cause in causes.items() if cause}


def judge_each(cases, judge, workers, fault, report):
    """judge(sandbox, case) of each case, on so many threads with a sandbox of their own. A fault of the sweep itself
    counts against the case, as fault(its trace). Each result is reported as it comes, one at a time."""
    results = {}
    lock = threading.Lock()
    local = threading.local()
    sandboxes = []

    def judge_one(case):
        if not hasattr(local, "sandbox"):
            local.sandbox = Sandbox()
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
    parser.add_argument("--stride", type=int, default=1, help="try every so many N")
    parser.add_argument("--persistent", action="store_true", help="the call fails, and every one after it")
    parser.add_argument("--only", choices=IMAGES, action="append")
    parser.add_argument("--mode", choices=MODES, action="append")
    parser.add_argument("--kind", choices=[kind.name for kind in FAILING_KINDS], action="append")
    parser.add_argument("--error", type=int, default=IO_DEVICE,
                        help="the Windows error code of the failed call, such as 32 for a file in use")
    options = parser.parse_args()

    sweep = Sweep(BUILD / "sweep")
    with Sandbox() as sandbox:
        sweep.prepare(sandbox, options.only or list(IMAGES), options.mode or list(MODES))
    for (name, mode), reference in sweep.references.items():
        print(f"{name} {mode!r}: {sum(reference.calls.values())} calls of a clean run, "
              f"{len(reference.fragmented)} files left fragmented, {reference.gaps} gaps", flush=True)
    kinds = [Call[name] for name in options.kind] if options.kind else FAILING_KINDS
    cases = list(sweep.cases(options.stride, options.persistent, kinds, options.error))
    print(f"{len(cases)} cases", flush=True)
    failures = run(cases, sweep, options.workers, report=lambda line: print(line, flush=True))

    left_alone = {case for case, cause in failures.items() if cause.startswith(LEFT_ALONE)}
    print(f"\n{len(cases)} tried, {len(cases) - len(failures)} held, {len(left_alone)} ended as done with only the "
          f"file of the failed call left, {len(failures) - len(left_alone)} failed")
    for title, chosen in (("Left alone", left_alone), ("Failed", set(failures) - left_alone)):
        print(f"{title}:")
        by_place = Counter((case.image, case.mode, case.kind.name) for case in chosen)
        for (name, mode, kind), count in sorted(by_place.items()):
            print(f"  {count:4} {name} {mode!r} {kind}")
    return 1 if set(failures) - left_alone else 0


if __name__ == "__main__":
    sys.exit(main())
