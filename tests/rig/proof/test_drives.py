"""What is particular to NTFS and FAT images, to folders, and to attaching drives."""

import datetime
import struct

from tests.harness import drives, exfat, images, judges
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest
from tests.harness.waiting import wait_until
from tests.KorvaneLib.analysis.fat_layout import FatLayout, entry_offset, set_link, write
from tests.KorvaneLib.defrag.damage_sweep import NtfsLayout
from tests.rig.proof.probe.probe import (
    DISK_FULL, FILE_CORRUPT, GET_BITMAP, GET_PARTITION, GET_RETRIEVAL_POINTERS, INVALID_FUNCTION, INVALID_NAME,
    INVALID_PARAMETER, MORE_DATA, SHARING_VIOLATION, SUCCESS, WRITE_PROTECT, Probe, spread)

CLUSTER = 4096
MEGABYTE = 2**20
UPDATE_SEQUENCE_COUNT = 6


class DriveTest(SandboxTest):
    def setUp(self):
        self.box = self.sandbox()
        self.probe = Probe(self.box)
        self.image = self.box.folder / "image"

    def attach_ntfs(self, files, letter="D", **geometry):
        self.box.detach(letter)
        self.drive = self.box.attach(letter, images.ntfs(self.image, files, **geometry))

    def largest_gap(self):
        return max(self.drive.free_runs(), key=lambda run: run[1])[0]


class NtfsImages(DriveTest):
    def test_streams_compressed_files_and_the_mft_move(self):
        self.attach_ntfs([File("a", 3 * CLUSTER), File("a:ab", 4 * CLUSTER, fragments=2),
                          File("packed", 40 * CLUSTER, fragments=3, compressed=True), File("$MFT", fragments=3)])
        before = judges.files(self.image)
        stream_before = judges.streams(self.image, before["a"])["ab"]

        for path, vcn in (("$MFT", 4), ("a:ab", 0), ("packed", 0)):
            self.assertEqual(self.probe.move(f"D:\\{path}", vcn, self.largest_gap(), 1000), SUCCESS, path)

        judges.assert_clean(self.image)
        after = judges.files(self.image)
        stream = judges.streams(self.image, after["a"])["ab"]
        self.assertEqual(judges.contents(after), judges.contents(before))
        self.assertEqual((stream.sha1, stream.fragments, after["packed"].fragments), (stream_before.sha1, 1, 1))
        self.assertEqual(len(judges.record_runs(self.image, 0)), 2)
        self.assertEqual(self.probe.call("read", "D:", stream.runs[0][0] * CLUSTER, 4 * CLUSTER)[1],
                         File("a:ab", 4 * CLUSTER).contents)

        error, names = self.probe.call("streams", "D:\\a", 1000)
        second = struct.unpack_from("<I", names)[0]
        self.assertEqual((error, names[second + 24:].decode("utf-16-le")), (SUCCESS, ":ab:$DATA"))
        self.assertEqual(self.probe.call("streams", "D:\\a", len(names) - 1)[0], MORE_DATA)

    def test_system_files_stay_and_the_paging_file_moves_only_at_boot_time(self):
        self.attach_ntfs([File("pagefile.sys", 4 * CLUSTER, fragments=2)])
        for name in ("$MFT", "$MFTMirr", "$LogFile", "$Bitmap", "$Boot"):
            self.assertEqual(self.probe.move(f"D:\\{name}", 0, self.largest_gap(), 1), INVALID_PARAMETER, name)
        move = "D:\\pagefile.sys", 0, self.largest_gap(), 4
        self.assertEqual(self.probe.move(*move), SHARING_VIOLATION)
        self.assertEqual(Probe(self.box, native=True).move(*move), SUCCESS)

    def test_a_run_list_may_outgrow_its_record_and_shrink_again(self):
        self.attach_ntfs([File("a", 600 * CLUSTER)])
        before, start = judges.files(self.image), self.largest_gap()
        for vcn in range(600):
            self.assertEqual(self.probe.move("D:\\a", vcn, start + 2 * vcn, 1), SUCCESS)
        self.assertEqual(judges.files(self.image)["a"].fragments, 600)
        judges.assert_clean(self.image)

        self.assertEqual(self.probe.move("D:\\a", 0, self.largest_gap(), 600), SUCCESS)
        after = judges.files(self.image)
        self.assertEqual((judges.contents(after), after["a"].fragments), (judges.contents(before), 1))
        judges.assert_clean(self.image)

    def test_a_move_that_a_full_volume_cannot_record_changes_nothing(self):
        self.attach_ntfs([File("a")], megabytes=8)
        self.attach_ntfs([File("a", (self.drive.info.free_clusters - 1) * CLUSTER)], megabytes=8)
        contents = judges.contents(judges.files(self.image))
        for vcn in range(0, 1000, 2):
            layout = self.drive.runs("a"), self.drive.free_runs()
            if error := self.probe.move("D:\\a", vcn, self.largest_gap(), 1):
                break
        self.assertEqual(error, DISK_FULL)
        self.assertEqual((self.drive.runs("a"), self.drive.free_runs()), layout)
        judges.assert_clean(self.image)
        self.assertEqual(judges.contents(judges.files(self.image)), contents)

    def test_a_move_refused_as_corrupt_gives_its_target_back(self):
        images.ntfs(self.image, [File("a", 40 * CLUSTER, fragments=4)], megabytes=16)
        # A record with an empty update sequence can be read, but never written back.
        record = NtfsLayout.of(self.image).record_offset(judges.files(self.image)["a"].inode)
        write(self.image, record + UPDATE_SEQUENCE_COUNT, bytes(2))
        judges.assert_clean(self.image)
        self.drive = self.box.attach("D", self.image)

        layout = self.drive.runs("a"), self.drive.free_runs(), self.drive.info.free_clusters
        for vcn, count in (0, 40), (5, 3):
            self.assertEqual(self.probe.move("D:\\a", vcn, self.largest_gap(), count), FILE_CORRUPT)
            self.assertEqual((self.drive.runs("a"), self.drive.free_runs(), self.drive.info.free_clusters), layout)
        judges.assert_clean(self.image)

    def test_killing_the_program_leaves_the_image_sound(self):
        self.attach_ntfs([File("a", 4 * MEGABYTE, fragments=1)])
        before = judges.files(self.image)
        places = self.largest_gap(), before["a"].runs[0][0]
        for move in range(500):
            self.probe.send("move", "D:\\a", 0, places[move % 2], 1024)
        wait_until(lambda: self.drive.moves >= 3, "some moves")
        self.probe.process.kill()
        self.box.detach("D")

        judges.assert_clean(self.image)
        self.assertEqual(judges.contents(judges.files(self.image)), judges.contents(before))


class FatImages(DriveTest):
    """The server reads the table and the folders from the image for each request, so that what a test changes once the
    image is attached is what a program sees, and what a move of another file writes back."""

    def check(self, bits, cluster):
        files = [File(f"{name}.dat", 6 * cluster, fragments=3) for name in "abc"] + [File("Docs\\d.dat", cluster)]
        images.fat(self.image, files, bits=bits, cluster=cluster)
        layout, seen = FatLayout.of(self.image), judges.files(self.image)
        chain = {path: [lcn + 2 + i for lcn, count in file.runs for i in range(count)] for path, file in seen.items()}
        end = 0xFFFF if bits == 16 else 0x0FFFFFFF
        with drives.Drive(self.image) as drive:
            self.assertEqual(drive.runs("a.dat"), seen["a.dat"].runs)
            self.assertEqual([entry.name for entry in drive.entries()], ["a.dat", "b.dat", "c.dat", "Docs"])
            free_before = drive.info.free_clusters

            set_link(self.image, layout, chain["a.dat"][1], end)
            for freed in chain["a.dat"][2:]:
                set_link(self.image, layout, freed, 0)
            b = entry_offset(self.image, layout, b"B       DAT")
            write(self.image, b + 0x1A, struct.pack("<H", chain["Docs\\d.dat"][0] & 0xFFFF))
            write(self.image, b + 0x14, struct.pack("<H", chain["Docs\\d.dat"][0] >> 16))
            write(self.image, b + 0x1C, struct.pack("<I", cluster))
            write(self.image, entry_offset(self.image, layout, b"C       DAT"), b"\xE5")

            self.assertEqual(drive.runs("a.dat"), [(chain["a.dat"][0] - 2, 2)])
            self.assertEqual(drive.info.free_clusters, free_before + 4)
            self.assertEqual(drive.runs("b.dat"), seen["Docs\\d.dat"].runs)
            self.assertEqual(drive.ask("streams", drive.stream("b.dat")[0], result=list[tuple[str, int]]),
                             [("", cluster)])
            self.assertEqual([entry.name for entry in drive.entries()], ["a.dat", "b.dat", "Docs"])
            with self.assertRaises(drives.Refusal):
                drive.runs("c.dat")

            # Windows' driver calls an entry corrupt whose first cluster lies past the volume, and lists no folder there.
            past = drive.info.clusters + 2 + 5
            docs = entry_offset(self.image, layout, b"DOCS       ")
            sound = [write(self.image, docs + offset, struct.pack("<H", half)) for offset, half in
                     [(0x1A, past & 0xFFFF), (0x14, past >> 16 if bits == 32 else 0)]]
            for ask in (drive.entries, drive.runs):
                with self.assertRaises(drives.Refusal) as refused:
                    ask("Docs")
                self.assertEqual(refused.exception.args[0], FILE_CORRUPT)
            write(self.image, docs + 0x1A, sound[0])
            write(self.image, docs + 0x14, sound[1])

            # A move of the sound file writes back the table sectors that hold the damage too.
            drive.move("Docs\\d.dat", 0, self.largest_gap(drive), 1)
            self.assertEqual(drive.runs("a.dat"), [(chain["a.dat"][0] - 2, 2)])
        after = judges.files(self.image)
        self.assertEqual(after["a.dat"].runs, [(chain["a.dat"][0] - 2, 2)])
        self.assertNotIn("c.dat", after)
        self.assertEqual(judges.contents({"d": after["Docs\\d.dat"]}), judges.contents({"d": seen["Docs\\d.dat"]}))

    @staticmethod
    def largest_gap(drive):
        return max(drive.free_runs(), key=lambda run: run[1])[0]

    def test_fat16(self):
        self.check(16, 2048)

    def test_fat32(self):
        self.check(32, 512)


class ExFatImages(DriveTest):
    """A file in one piece may be recorded without links in the table; a move that splits it has to write them."""

    STREAM_FLAGS, NO_FAT_CHAIN = 33, 0x02

    def no_fat_chain(self, seen):
        return bool(judges.exfat_file_entry(self.image, seen)[self.STREAM_FLAGS] & self.NO_FAT_CHAIN)

    def test_moves_keep_or_write_the_links_that_each_file_needs(self):
        files = [File("whole.bin", 8 * CLUSTER), File("chained.bin", 8 * CLUSTER, chained=True),
                 File("Ünïcödé folder\\a name longer than fifteen characters.txt", 3 * CLUSTER, fragments=2)]
        self.drive = self.box.attach("D", images.exfat(self.image, files, megabytes=8, label="STICK"),
                                     kind=drives.REMOVABLE)
        self.assertEqual(self.probe.describe("D:\\")[:3], (drives.REMOVABLE, "exFAT", "STICK"))
        before = judges.files(self.image)
        self.assertEqual([self.no_fat_chain(before[name]) for name in ("whole.bin", "chained.bin")], [True, False])

        for name, vcn, count, fragments, no_fat_chain in [
            ("whole.bin", 0, 8, 1, True),  # Still in one piece, it needs no links.
            ("whole.bin", 3, 2, 3, False),
            ("whole.bin", 0, 8, 1, False),  # Whole again, it may keep them.
            ("chained.bin", 2, 6, 2, False),
            ("chained.bin", 0, 8, 1, False),
        ]:
            with self.subTest(name=name, vcn=vcn):
                self.assertEqual(self.probe.move(f"D:\\{name}", vcn, self.largest_gap(), count), SUCCESS)
                judges.assert_clean(self.image)
                after = judges.files(self.image)
                self.assertEqual(judges.contents(after), judges.contents(before))
                self.assertEqual((after[name].fragments, self.no_fat_chain(after[name])), (fragments, no_fat_chain))
                self.assertEqual(spread(after[name].runs), self.probe.clusters(f"D:\\{name}"))

    def test_a_volume_of_two_tables_is_served_from_the_table_and_bitmap_in_use(self):
        files = [File("a.bin", 6 * CLUSTER, fragments=3), File("b.txt", CLUSTER)]
        one, two = (images.exfat(self.box.folder / f"{tables}.img", files, megabytes=8, tables=tables)
                    for tables in (1, 2))
        with drives.Drive(one) as drive:
            used, runs = drive.info.clusters - drive.info.free_clusters, drive.runs("a.bin")
        with drives.Drive(two) as drive:
            # The second bitmap takes a cluster of its own; the first table and bitmap show the volume as formatted.
            self.assertEqual((drive.info.clusters - drive.info.free_clusters, drive.runs("a.bin")), (used + 1, runs))
            target = max(drive.free_runs(), key=lambda run: run[1])[0]
            drive.move("a.bin", 0, target, 6)
            self.assertEqual((drive.info.clusters - drive.info.free_clusters, drive.runs("a.bin")),
                             (used + 1, [(target, 6)]))
            self.assertNotIn(target, [lcn for lcn, _ in drive.free_runs()])

    def test_each_request_reads_the_sets_afresh_and_passes_over_one_whose_checksum_fails(self):
        images.exfat(self.image, [File("a.txt", 3 * CLUSTER), File("b.txt", 2 * CLUSTER)], megabytes=8)
        seen = judges.files(self.image)
        a, b = (judges.exfat_set_offset(self.image, seen[name]) for name in ("a.txt", "b.txt"))
        with drives.Drive(self.image) as drive:
            self.assertEqual([entry.name for entry in drive.entries()], ["a.txt", "b.txt"])
            sound = self.overwrite(a + 2, b"\xAA\xAA")
            self.assertEqual([entry.name for entry in drive.entries()], ["b.txt"])
            with self.assertRaises(drives.Refusal):
                drive.runs("a.txt")
            self.overwrite(a + 2, sound)

            # Both lengths say one cluster now; the set is sound again.
            entries = bytearray(self.overwrite(b, bytes(3 * 32)))
            struct.pack_into("<Q", entries, 32 + 8, CLUSTER)
            struct.pack_into("<Q", entries, 32 + 24, CLUSTER)
            struct.pack_into("<H", entries, 2, exfat.set_checksum(entries))
            self.overwrite(b, entries)
            self.assertEqual([entry.name for entry in drive.entries()], ["a.txt", "b.txt"])
            self.assertEqual(drive.ask("streams", drive.stream("b.txt")[0], result=list[tuple[str, int]]),
                             [("", CLUSTER)])
            self.assertEqual(drive.runs("b.txt"), [(seen["b.txt"].runs[0][0], 1)])
            self.assertEqual(drive.runs("a.txt"), seen["a.txt"].runs)

    def test_a_deep_folder_costs_reads_in_proportion_to_its_depth(self):
        depth = 20
        folder = "\\".join(f"d{level}" for level in range(depth))
        images.exfat(self.image, [File(f"{folder}\\x.txt", CLUSTER)], megabytes=8)
        with drives.Drive(self.image) as drive:
            node = drive.stream(folder)[0]
            reads = server_reads(drive)
            self.assertEqual([entry.name for entry in drive.ask("list", node, result=list[drives.Entry])], ["x.txt"])
            # Each folder above it is read once, and the set that leads down from it.
            self.assertLess(server_reads(drive) - reads, 10 * depth)

    def test_times_count_hundredths_and_their_zone_when_it_is_valid(self):
        # Written at 2024-03-10 12:00:00 local time, in the stamp's own form and as Windows counts time.
        stamp = (2024 - 1980) << 25 | 3 << 21 | 10 << 16 | 12 << 11
        second, quarter_hour = 10**7, 15 * 60 * 10**7
        local = (datetime.datetime(2024, 3, 10, 12) - datetime.datetime(1601, 1, 1)) // datetime.timedelta(seconds=1)
        images.exfat(self.image, [File("a.txt", CLUSTER)], megabytes=8)
        offset = judges.exfat_set_offset(self.image, judges.files(self.image)["a.txt"])
        with drives.Drive(self.image) as drive:
            for zone, hundredths, east in [
                (0x80 | 4, 150, 4 * quarter_hour),
                (0x80 | -22 & 0x7F, 199, -22 * quarter_hour),
                (0x04, 0, 0),  # A zone that is not marked valid counts for nothing.
            ]:
                with self.subTest(zone=zone):
                    entries = bytearray(self.overwrite(offset, bytes(3 * 32)))
                    struct.pack_into("<3I5B", entries, 8, stamp, stamp, stamp, hundredths, hundredths, *[zone] * 3)
                    struct.pack_into("<H", entries, 2, exfat.set_checksum(entries))
                    self.overwrite(offset, entries)
                    utc = local * second - east
                    exact = utc + hundredths * second // 100
                    [entry] = drive.entries()
                    self.assertEqual(entry.times, (exact, utc, exact))  # The access time has no hundredths.

    def overwrite(self, offset, data):
        """Returns what was there."""
        with open(self.image, "r+b") as image:
            image.seek(offset)
            sound = image.read(len(data))
            image.seek(offset)
            image.write(data)
        return sound

    def largest_gap(self):
        return max(self.drive.free_runs(), key=lambda run: run[1])[0]


class Attaching(DriveTest):
    def test_a_running_program_sees_drives_come_and_go(self):
        no_such_root, unrecognized_volume = 1, 1005
        self.assertEqual(self.probe.describe("D:\\")[0], no_such_root)

        self.box.attach("D", drives.Memory(100, {"a": [(0, 40)]}, label="First"))
        self.assertEqual(self.probe.describe("D:\\"), (drives.FIXED, "NTFS", "First", 100 * CLUSTER, 60 * CLUSTER))
        self.box.attach("D", images.fat(self.image, bits=16, label="STICK"), kind=drives.REMOVABLE)
        self.assertEqual(self.probe.describe("D:\\")[:3], (drives.REMOVABLE, "FAT", "STICK"))
        partition = self.probe.call("query", "D:", GET_PARTITION, 0, 32)[1]
        self.assertEqual(struct.unpack_from("<8xq", partition)[0], self.image.stat().st_size)

        self.box.detach("D")
        self.assertEqual(self.probe.describe("D:\\")[0], no_such_root)
        self.image.write_bytes(bytes(MEGABYTE))
        self.box.attach("D", self.image)
        self.assertEqual(self.probe.call("describe", "D:\\")[0], unrecognized_volume)

    def test_a_folder_that_holds_itself_casts_a_bounded_shadow_that_detach_removes(self):
        cluster = 512
        images.fat(self.image, [File("Loop\\a.dat", cluster), File("b.dat", cluster)], bits=32, cluster=cluster)
        layout = FatLayout.of(self.image)
        loop = judges.folders(self.image)["Loop"].runs[0][0] + 2
        # Loop then lists an entry of its own, whose first cluster is that of Loop: it holds itself.
        entry = layout.offset_of(loop - 2) + 3 * 32
        write(self.image, entry, b"L          \x10" + bytes(8) + struct.pack("<H", loop >> 16) + bytes(4) +
              struct.pack("<H", loop & 0xFFFF) + bytes(4))
        shadow = self.box.folder / "shadow-D"
        for _ in range(2):
            self.box.attach("D", self.image)
            self.assertEqual(sorted(path.relative_to(shadow).as_posix() for path in shadow.rglob("*")),
                             ["Loop", "Loop/L", "Loop/a.dat", "b.dat"])
            self.box.detach("D")
            self.assertFalse(shadow.exists())

    def test_a_folder_is_listed_by_a_path_that_windows_takes(self):
        self.box.attach("D", images.fat(self.image, [File("Docs\\a.dat", 512)], bits=32, cluster=512))
        cases = {"D:\\Docs\\*": (SUCCESS, [".", "..", "a.dat"]),
                 "\\\\?\\D:\\Docs\\*": (SUCCESS, [".", "..", "a.dat"]),
                 # A damaged folder can list such names, but no folder can be reached through them.
                 "\\\\?\\D:\\Docs\\:x\\*": (INVALID_NAME, []),
                 "\\\\?\\D:\\Do?s\\*": (INVALID_NAME, []),
                 "\\\\?\\D:\\D*\\*": (INVALID_NAME, [])}
        for pattern, answer in cases.items():
            with self.subTest(pattern):
                self.assertEqual(self.probe.list(pattern), answer)

    def test_faults_reach_the_program(self):
        crc_error = 23
        drive = self.box.attach("D", drives.Memory(100, {"a": [(0, 4)]}))
        drive.fail(drives.Call.MOVE, nth=2, error=crc_error)
        self.assertEqual([self.probe.move("D:\\a", 0, lcn, 4) for lcn in (10, 20, 30)], [SUCCESS, crc_error, SUCCESS])

        drive.allow_moves(0)
        self.probe.send("move", "D:\\a", 0, 40, 4)
        drive.wait_for_held_move()
        self.assertEqual(drive.runs("a"), [(30, 4)])
        drive.allow_moves()
        wait_until(lambda: drive.runs("a") == [(40, 4)], "the move")

    def test_each_call_is_counted_once_and_fails_before_its_work(self):
        crc_error, call = 23, drives.Call
        self.attach_ntfs([File("a", 4 * CLUSTER)])
        cases = [
            # Raw reads go past the server, and a read of nothing asks it nothing.
            (("read", "D:", 0, 4096), SUCCESS, call.OPEN_VOLUME, call.READ_VOLUME),
            (("read", "D:\\a", 0, 0), SUCCESS, call.OPEN_FILE, call.READ_FILE),
            (("query", "D:\\a", GET_RETRIEVAL_POINTERS, 0, 64), SUCCESS, call.OPEN_FILE, call.RETRIEVAL_POINTERS),
            (("query", "D:", GET_BITMAP, 0, 100), MORE_DATA, call.OPEN_VOLUME, call.BITMAP),
        ]
        for fields, result, opening, work in cases:
            with self.subTest(fields[:2]):
                before = {kind: self.drive.calls(kind) for kind in call}
                self.assertEqual(self.probe.call(*fields)[0], result)
                counted = {kind: self.drive.calls(kind) - before[kind] for kind in call}
                self.assertEqual({kind: n for kind, n in counted.items() if n}, {call.ANY: 2, opening: 1, work: 1})

                self.drive.fail(work, error=crc_error)
                self.assertEqual(self.probe.call(*fields)[0], crc_error)
                self.drive.fail(opening, error=crc_error)
                self.assertEqual(self.probe.call(*fields)[0], crc_error)
                self.assertEqual(self.drive.calls(work) - before[work], 2)

    def test_an_image_as_the_system_drive_leaves_other_paths_to_wine(self):
        self.attach_ntfs([File("windows\\system32\\config\\SAM", 4 * CLUSTER, fragments=2)], letter="C")
        seen = judges.files(self.image)["windows\\system32\\config\\SAM"]
        self.assertEqual(self.probe.clusters("C:\\windows\\system32\\config\\SAM"), spread(seen.runs))
        self.assertEqual(self.probe.call("fill", "C:\\windows\\system32\\config\\SAM", 1)[0], WRITE_PROTECT)
        self.assertEqual(self.probe.call("fill", "C:\\windows\\new.log", 1)[0], SUCCESS)
        self.assertTrue(self.box.host_path("C:\\windows\\new.log").exists())

    def test_a_folder_is_a_drive_of_bounded_size_without_clusters(self):
        folder = self.box.folder / "folder"
        folder.mkdir()
        (folder / "old").write_bytes(bytes(MEGABYTE))
        self.box.attach("E", folder, megabytes=3)
        self.assertEqual(self.probe.describe("E:\\")[3:], (3 * MEGABYTE, 2 * MEGABYTE))
        self.assertEqual(self.probe.call("query", "E:\\old", GET_RETRIEVAL_POINTERS, 0, 99)[0], INVALID_FUNCTION)

        self.assertEqual(self.probe.call("fill", "E:\\filler", 10_000)[0], DISK_FULL)
        self.assertEqual((folder / "filler").stat().st_size, 2 * MEGABYTE)
        (folder / "old").unlink()
        self.assertEqual(self.probe.call("fill", "E:\\second", MEGABYTE // CLUSTER)[0], SUCCESS)


def server_reads(drive):
    """The read calls that a drive's server has made, its image's and its socket's."""
    with open(f"/proc/{drive.server_pid}/io") as counts:
        return next(int(line.split()[1]) for line in counts if line.startswith("syscr:"))
