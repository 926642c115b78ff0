"""The analysis of real file systems, against what outside readers see in them."""

import re
import struct

from tests.harness import drives, images, judges
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.Common.test_logging import logs_in

COMPLETE, FAILED = "Analysis Complete", "Analysis Failed"
MFT, ROOT = 0, 5


def common_files(cluster, depth):
    return [
        File("empty.txt"),
        File("tiny.txt", 10),
        File("docs\\scattered.dat", 7 * cluster - 1, fragments=5),
        File("Документы\\日本語 ünïcödé.txt", 2 * cluster, fragments=2),
        File("deep\\" * depth + "bottom.dat", 2 * cluster, fragments=2),
    ]


def ntfs_files(cluster):
    unit = 16 * cluster
    return common_files(cluster, depth=100) + [
        File("sparse.dat", 3 * unit, fragments=2, holes=[(unit, unit)]),
        File("linked.dat", cluster, links=["docs\\second name.dat"]),
        File("streams.dat", cluster),
        File("streams.dat:a", 2 * cluster, fragments=2),
        File("streams.dat:ab", 3 * cluster),
        File("moved name\\", name_in_extension_record=True),
        File("moved name\\inside.dat", 2 * cluster, fragments=2, name_in_extension_record=True),
    ]


def crowd(count):
    return [File(f"crowd\\a file with quite a long name, number {number}.txt") for number in range(count)]


def seen_by_fiwalk(image, files):
    """(size, extents) by path, for the streams among the files too. A folder's size is None."""
    seen = judges.files(image)
    for file in files:
        if ":" in file.path:
            path, stream = file.path.split(":")
            seen[file.path] = judges.streams(image, seen[path])[stream]
    return ({path: (file.size, file.extents) for path, file in seen.items()}
            | {path: (None, folder.extents) for path, folder in judges.folders(image).items()})


def seen_by_ntfs_3g(image, files):
    """The same, for clusters that are too large for fiwalk."""
    sizes = {file.path: file.size for file in files if ":" in file.path}
    folders = [""]
    with drives.Drive(image) as drive:
        for folder in folders:
            for entry in drive.entries(folder.rstrip("\\")):
                is_folder = entry.attributes & drives.FOLDER_ATTRIBUTE
                sizes[folder + entry.name] = None if is_folder else entry.size
                if is_folder:
                    folders.append(f"{folder}{entry.name}\\")
        return {path: (size, drives.join_runs(drive.runs(path))) for path, size in sizes.items()}


class AnalysisTest(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()
        self.image = self.computer.folder / "drive.img"

    def analyze(self):
        """The last status, and the user's files in the form in which the judges see them."""
        result = self.computer.run("ListVolume", "D")
        self.assertEqual(result.code, 0, result.errors)
        status, *lines = result.output.splitlines()
        found = {}
        for path, is_folder, size, runs in (line.split("\t") for line in lines):
            if path != "\\" and not path.startswith("\\$"):
                self.assertNotIn(path[1:], found)
                extents = [tuple(map(int, run.split("+"))) for run in runs.split()]
                found[path[1:]] = None if is_folder == "1" else int(size), extents
        return status, found

    def assert_agrees(self, files, judge=seen_by_fiwalk):
        expected = judge(self.image, files)
        self.drive = self.computer.attach("D", self.image)
        status, found = self.analyze()
        self.assertEqual(status, COMPLETE)
        for file in files:
            if file.links:
                names = [file.path, *file.links]
                self.assertEqual(sum(name in found for name in names), 1, "a file counts once, whatever its names")
                expected = {path: seen for path, seen in expected.items() if path in found or path not in names}
        for path in sorted(found.keys() | expected.keys()):
            self.assertEqual(found.get(path), expected.get(path), path)


class SoundVolumes(AnalysisTest):
    def check_ntfs(self, cluster, megabytes, sector=512, more=(), judge=seen_by_fiwalk):
        files = ntfs_files(cluster) + list(more)
        images.ntfs(self.image, files, megabytes=megabytes, cluster=cluster, sector=sector)
        self.assert_agrees(files, judge)

    def check_fat(self, bits, cluster):
        files = common_files(cluster, depth=45) + crowd(100) + [File("crowd\\", fragments=3)]
        images.fat(self.image, files, bits=bits, cluster=cluster)
        self.assert_agrees(files)

    def test_ntfs_with_a_fragmented_mft_and_attribute_lists(self):
        self.check_ntfs(4096, 64, more=[
            *crowd(200), File("crowd\\", fragments=4), File("$MFT", fragments=6),
            File("compressed.dat", 300_000, compressed=True, fragments=3),
            File("shattered.dat", 900 * 4096, fragments=900), File("shattered.dat:s", 8192)])

    def test_ntfs_whose_mft_needs_an_attribute_list(self):
        self.check_ntfs(512, 32, more=[*crowd(300), File("$MFT", fragments=401)])
        self.assertGreater(self.drive.calls(drives.Call.RETRIEVAL_POINTERS), 401 // 20)

    def test_ntfs_with_64k_clusters(self):
        self.check_ntfs(64 * 1024, 64)

    def test_ntfs_with_2m_clusters(self):
        self.check_ntfs(2 * images.MEGABYTE, 512, judge=seen_by_ntfs_3g)

    def test_ntfs_with_4k_sectors(self):
        self.check_ntfs(4096, 32, sector=4096)

    def test_fat12(self):
        self.check_fat(12, 4096)

    def test_fat16(self):
        self.check_fat(16, 2048)

    def test_fat32(self):
        self.check_fat(32, 512)


class DamagedVolumes(AnalysisTest):
    """The damage is done once the drive is attached, as if the file system had not come across it yet."""

    RECORD_SIZE, CLUSTER = 1024, 4096

    def setUp(self):
        super().setUp()
        self.files = [File(f"{name}.dat", 2 * self.CLUSTER, fragments=2) for name in "abcde"]
        images.ntfs(self.image, self.files)
        self.expected = seen_by_fiwalk(self.image, self.files)
        self.inodes = {path: seen.inode for path, seen in judges.files(self.image).items()}
        self.mft = [lcn + offset for lcn, count in judges.record_runs(self.image, MFT) for offset in range(count)]
        self.computer.attach("D", self.image)

    def record(self, number):
        vcn, offset = divmod(number * self.RECORD_SIZE, self.CLUSTER)
        return self.mft[vcn] * self.CLUSTER + offset

    def read(self, offset, layout):
        with open(self.image, "rb") as image:
            image.seek(offset)
            return struct.unpack(layout, image.read(struct.calcsize(layout)))[0]

    def write(self, offset, data):
        """Returns what was there."""
        before = self.read(offset, f"{len(data)}s")
        with open(self.image, "r+b") as image:
            image.seek(offset)
            image.write(data)
        return before

    def attribute(self, number, kind):
        offset = self.record(number) + self.read(self.record(number) + 0x14, "<H")
        while self.read(offset, "<I") != kind:
            offset += self.read(offset + 4, "<I")
        return offset

    def test_a_damaged_record_costs_only_its_own_file(self):
        self.write(self.record(self.inodes["a.dat"]) + 510, b"\xEE\xEE")  # Torn.
        self.write(self.attribute(self.inodes["b.dat"], 0x80) + 4, bytes(4))  # An attribute of length 0.
        self.write(self.record(self.inodes["d.dat"]) + 6, b"\xFF\xFF")  # A wild update sequence.
        self.assertEqual(self.analyze(), (COMPLETE, {path: self.expected[path] for path in ("c.dat", "e.dat")}))

    def test_records_past_the_initialised_size_are_no_files(self):
        initialised = self.inodes["e.dat"]
        self.write(self.attribute(MFT, 0x80) + 0x38, struct.pack("<Q", initialised * self.RECORD_SIZE))
        del self.expected["e.dat"]
        self.assertEqual(self.analyze(), (COMPLETE, self.expected))

        # The progress counts every record that the MFT has room for, although those past the initialised are not read.
        records = self.read(self.attribute(MFT, 0x80) + 0x28, "<Q") // self.RECORD_SIZE
        self.assertGreater(records, initialised + 5)
        progress = self.computer.run("ListVolume", "D", "progress").output.splitlines()[0]
        last_record = initialised - 1
        self.assertAlmostEqual(float(progress.removeprefix("progress: ")), last_record / records, delta=0.005)

    def test_a_volume_without_a_usable_mft_fails(self):
        data = self.attribute(MFT, 0x80)
        cases = {
            "another file system": (0, b"\0\0\0ReFS" + bytes(100)),
            "the MFT beyond the volume": (0x30, struct.pack("<Q", 2**30)),
            "no first record": (self.record(MFT), b"BAAD"),
            "no data attribute": (data, b"\x70"),
            "more records than runs": (data + 0x28, struct.pack("<3Q", *[2**40] * 3)),
            "too many records": (data + 0x28, struct.pack("<Q", 2**42)),
            "a torn root": (self.record(ROOT) + 1022, b"\xEE\xEE"),
            "a root that is no folder": (self.record(ROOT) + 0x16, b"\x01"),
        }
        for name, (offset, damage) in cases.items():
            with self.subTest(name):
                sound = self.write(offset, damage)
                outcome = self.analyze()
                self.write(offset, sound)
                self.assertEqual(outcome, (FAILED, {}))


class MftReads(AnalysisTest):
    """Each read of the MFT leaves a trace in a log of the lowest level."""

    def traces(self, megabytes, cluster, files):
        images.ntfs(self.image, ntfs_files(cluster) + files, megabytes=megabytes, cluster=cluster)
        self.computer.attach("D", self.image)
        self.assertEqual(self.computer.run("ListVolume", "D", "log").code, 0)
        (log,) = logs_in(self.computer.program_folder)
        lines = re.findall(r"^\[.*?\] \[.*?\] \S+ 1 (\S+)#\d+ (.*)$", log.read_text(), re.MULTILINE)
        return [message for function, message in lines if function == "CNtfs::ReadMftVcn"], [
            message for _, message in lines if message.startswith("ReadFileRecords for ")]

    def test_through_the_runs_of_the_mft_record(self):
        reads, batches = self.traces(32, 4096, [])
        self.assertGreaterEqual(len(reads), len(batches))
        self.assertEqual(set(reads), {"Using MFT record data runs for volume D."})

    def test_through_the_file_system_when_the_mft_record_has_a_list(self):
        reads, batches = self.traces(32, 512, [*crowd(300), File("$MFT", fragments=401)])
        using = [read for read in reads if read == "Using GetFileLocation on MFT for volume D."]
        clusters = [int(read.split()[1]) for read in reads if read.startswith("Reading ")]
        self.assertGreaterEqual(len(using), len(batches))
        self.assertGreater(len(clusters), 401 // 2, "a read for each piece of the MFT in the batch")
        self.assertEqual(len(using) + len(clusters), len(reads))
