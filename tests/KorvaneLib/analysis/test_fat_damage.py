"""kr on FAT volumes whose boot sector, table or folders contradict themselves: it moves nothing that it can't vouch
for, and says so."""

import random
import struct

from tests.harness import drives, images, judges
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest
from tests.harness.waiting import wait_until
from tests.KorvaneLib.analysis.fat_layout import FatLayout, entry_offset, set_link, write

UNRECOGNIZED_VOLUME = 0x800703ED
ACCESS_DENIED = 5
CLUSTERS = {16: 2048, 32: 512}


def fragmented_files(cluster):
    return [File(f"{name}.dat", 6 * cluster, fragments=3) for name in "abcdefg"]


class DamagedFat(SandboxTest):
    def make(self, bits, more_files=()):
        self.box = self.sandbox()
        self.image = images.fat(self.box.folder / "d.img", [*fragmented_files(CLUSTERS[bits]), *more_files], bits=bits,
                                cluster=CLUSTERS[bits])
        self.layout = FatLayout.of(self.image)
        self.runs = {path: seen.runs for path, seen in judges.files(self.image).items()}

    def clusters(self, path):
        return [lcn + 2 + offset for lcn, count in self.runs[path] for offset in range(count)]

    def kr(self, *arguments):
        result = self.box.run_for_whole_code("kr", *arguments)
        return result.code, result.output.splitlines()

    def log(self):
        return "".join(log.read_text(errors="replace") for log in self.box.program_folder.glob("kr.exe.*.txt"))


class ImpossibleGeometry(DamagedFat):
    """Damaged once attached, as if the file system had not come across it yet."""

    def assert_each_is_refused_untouched(self, cases):
        drive = self.box.attach("D", self.image)
        for name, (offset, damage) in cases.items():
            with self.subTest(name):
                sound = write(self.image, offset, damage)
                damaged = self.image.read_bytes()
                code, lines = self.kr("D:")
                write(self.image, offset, sound)
                self.assertEqual(code, UNRECOGNIZED_VOLUME, lines)
                self.assertIn("Building File List Failed", lines)
                self.assertTrue(lines[-1].startswith("ERROR: "), lines)
                self.assertEqual(drive.moves, 0)
                write(self.image, offset, damage)
                self.assertTrue(self.image.read_bytes() == damaged, "the image changed")
                write(self.image, offset, sound)

    def test_fat16(self):
        self.make(16)
        first_table = self.layout.table(0)
        self.assert_each_is_refused_untouched({
            "65,535 root entries": (0x11, struct.pack("<H", 65535)),
            "255 tables": (0x10, b"\xFF"),
            "no root entries": (0x11, bytes(2)),
            "no reserved sectors": (0x0E, bytes(2)),
            "the first table wiped": (first_table, bytes(self.layout.table_bytes)),
            "clusters of 64 sectors": (0x0D, b"\x40"),
        })

    def test_fat32(self):
        self.make(32)
        inside_a_file = self.clusters("c.dat")[1]
        self.assert_each_is_refused_untouched({
            "65,535 root entries": (0x11, struct.pack("<H", 65535)),
            "clusters of 128 sectors": (0x0D, b"\x80"),
            "root cluster 0": (0x2C, bytes(4)),
            "root cluster past the end": (0x2C, struct.pack("<I", 2**27)),
            "root cluster inside a file": (0x2C, struct.pack("<I", inside_a_file)),
            "mirroring off, active table 5": (0x28, struct.pack("<H", 0x85)),
        })

    def test_a_data_region_that_moved_since_attach_is_refused(self):
        """Sixteen root entries fewer put the data a sector earlier, and leave as many clusters. Each folder, read
        where the boot sector now puts it, begins with another's bytes."""
        self.make(16, [File("Docs\\p.dat", 4 * CLUSTERS[16], fragments=2), File("Docs\\Sub\\q.dat", CLUSTERS[16])])
        self.assert_each_is_refused_untouched({"16 root entries fewer": (0x11, struct.pack("<H", 512 - 16))})

    def test_an_image_written_so_from_the_start_is_refused_untouched(self):
        """The file system then follows the impossible geometry too."""
        self.box = self.sandbox()
        cases = [(16, 0x11, struct.pack("<H", 65535)), (16, 0x10, b"\xFF"), (32, 0x0D, b"\x80"),
                 (32, 0x11, struct.pack("<H", 65535))]
        for bits, offset, damage in cases:
            with self.subTest(bits=bits, offset=offset):
                self.image = images.fat(self.box.folder / "d.img", fragmented_files(CLUSTERS[bits]), bits=bits,
                                        cluster=CLUSTERS[bits])
                write(self.image, offset, damage)
                damaged = self.image.read_bytes()
                drive = self.box.attach("D", self.image)
                code, lines = self.kr("D:")
                self.assertNotEqual(code, 0, lines)
                self.assertEqual(lines[-2:], ["Building File List Failed", lines[-1]])
                self.assertTrue(lines[-1].startswith("ERROR: "), lines)
                self.assertEqual(drive.moves, 0)
                self.box.detach("D")
                self.assertTrue(self.image.read_bytes() == damaged, "the image changed")

    def test_a_huge_root_ends_the_run_at_once(self):
        """Once took minutes at full speed."""
        self.make(16)
        self.box.attach("D", self.image)
        write(self.image, 0x11, struct.pack("<H", 65535))
        code, _ = self.kr("D:", "/debug")
        self.assertEqual(code, UNRECOGNIZED_VOLUME)
        self.assertNotIn("Analyzing file", self.log())


class DamagedChains(DamagedFat):
    """The table and folders are damaged before the drive is attached, so that the file system follows them too."""

    def damage_chains(self):
        a, b, c, d = (self.clusters(f"{name}.dat") for name in "abcd")
        set_link(self.image, self.layout, b[0], a[2])  # b's first link leads into a's chain.
        set_link(self.image, self.layout, c[2], 0)  # c runs into a free cluster.
        set_link(self.image, self.layout, d[-1], d[1])  # d runs in a circle.
        e = entry_offset(self.image, self.layout, b"E       DAT")
        write(self.image, e + 0x1A, struct.pack("<H", 1))  # e starts at cluster 1 with a size.
        write(self.image, e + 0x14, bytes(2))
        return {"a.dat", "b.dat", "c.dat", "d.dat", "e.dat"}

    def assert_only_sound_files_move(self, damaged):
        seen = judges.files(self.image)
        before = {path: file for path, file in seen.items() if path not in damaged}
        drive = self.box.attach("D", self.image)
        code, lines = self.kr("D:", "/debug")
        self.assertGreater(drive.moves, 0)
        self.box.detach("D")
        self.assertEqual((code, lines[-1]), (0, "Finish"))
        self.assertIn("Defrag Complete", lines)
        after = judges.files(self.image)
        self.assertEqual({path: after[path].fragments for path in before}, {path: 1 for path in before})
        self.assertEqual(judges.contents({path: after[path] for path in before}), judges.contents(before))
        self.assertEqual({path: after[path].runs for path in damaged}, {path: seen[path].runs for path in damaged})
        return self.log()

    def check(self, bits):
        self.make(bits)
        damaged = self.damage_chains()
        log = self.assert_only_sound_files_move(damaged)
        for path in damaged:
            self.assertRegex(log, f'(?i)File "D:\\\\{path}" is left where it is', path)

    def test_fat16(self):
        self.check(16)

    def test_fat32(self):
        self.check(32)

    def test_a_folder_cluster_of_garbage_costs_no_other_file_its_data(self):
        """The garbage looks like entries, each with a first cluster somewhere in the files of another folder."""
        self.box = self.sandbox()
        cluster = CLUSTERS[16]
        files = [File(f"Documents\\{number}.txt", 3 * cluster, fragments=2) for number in range(20)]
        files += [File(f"Music\\{number}.mp3", 5 * cluster, fragments=3) for number in range(20)]
        self.image = images.fat(self.box.folder / "d.img", files, bits=16, cluster=cluster)
        self.layout = FatLayout.of(self.image)
        seen = judges.files(self.image)
        music = [lcn + 2 + offset for path, file in seen.items() if path.startswith("Music\\")
                 for lcn, count in file.runs for offset in range(count)]
        generator = random.Random(7)
        garbage = b"".join(
            b"JUNK%04d" % number + b"DAT" + b"\x20" + bytes(14) + struct.pack("<HI", generator.choice(music),
                                                                            generator.randrange(1, 8 * cluster))
            for number in range(cluster // 32))
        folder = judges.folders(self.image)["Documents"]
        write(self.image, self.layout.offset_of(folder.runs[0][0]), garbage)
        before = {path: file for path, file in seen.items() if path.startswith("Music\\")}
        self.box.attach("D", self.image)
        self.kr("D:")
        self.box.detach("D")
        after = judges.files(self.image)
        self.assertEqual(judges.contents({path: after.get(path) for path in before}), judges.contents(before))


class CrossedFolders(DamagedFat):
    """A folder whose chain or entries lead back into itself, damaged once attached. The walk through it ends, and
    nothing that it reaches moves."""

    # Far more than a run over these few files takes; a walk without end is given up on.
    MOST_SECONDS = 120

    def make_tree(self, bits):
        self.box = self.sandbox()
        cluster = CLUSTERS[bits]
        files = fragmented_files(cluster) + [File(f"Docs\\{name}.dat", 4 * cluster, fragments=2) for name in "pq"]
        files += [File(f"Docs\\Sub\\{name}.dat", 4 * cluster, fragments=2) for name in "xy"]
        self.image = images.fat(self.box.folder / "d.img", files, bits=bits, cluster=cluster)
        self.layout = FatLayout.of(self.image)
        self.runs = {path: seen.runs for path, seen in judges.files(self.image).items()}
        self.folders = {path: [lcn + 2 + offset for lcn, count in seen.runs for offset in range(count)]
                        for path, seen in judges.folders(self.image).items()}

    def sub_entry(self):
        docs = self.layout.offset_of(self.folders["Docs"][0] - 2)
        entries = self.image.read_bytes()[docs:docs + self.layout.cluster]
        return docs + next(offset for offset in range(0, len(entries), 32) if entries[offset:offset + 11] == b"SUB        ")

    def run_damaged(self, damage):
        """kr D: on the image damaged once attached by damage(), which gives the (offset, bytes) that it wrote. The
        damage is undone once the run has ended, so that the files can be compared with those of the sound image."""
        sound = self.image.read_bytes()
        seen = judges.files(self.image)
        drive = self.box.attach("D", self.image)
        process, undo = None, []
        try:
            undo = [(offset, write(self.image, offset, data)) for offset, data in damage()]
            process = self.box.start("ExitCode", "C:\\Korvane\\kr.exe", "D:", "/debug")
            lines, moves = process.wait(self.MOST_SECONDS).output.splitlines(), drive.moves
        finally:
            if process and process.running:
                process.kill()
            self.box.detach("D")
            for offset, data in reversed(undo):
                write(self.image, offset, data)
        after = judges.files(self.image)
        self.image.write_bytes(sound)
        self.assertEqual(judges.contents({path: after.get(path) for path in seen}), judges.contents(seen))
        return lines, moves, seen, after

    def check(self, bits):
        self.make_tree(bits)
        sub, docs = self.sub_entry(), self.folders["Docs"][0]
        inside = {path for path in self.runs if path.startswith("Docs\\")}

        def contains_itself():
            return [(sub + 0x1A, struct.pack("<H", docs & 0xFFFF)), (sub + 0x14, struct.pack("<H", docs >> 16))]

        def last_link_into_its_file():
            link = struct.pack("<H" if bits == 16 else "<I", self.clusters("Docs\\p.dat")[1])
            return [(self.layout.table(number) + self.folders["Docs"][-1] * len(link), link)
                    for number in range(self.layout.tables)]

        cases = {"a folder that contains itself": (contains_itself, r'Folder "D:\\Docs\\Sub" is not entered, since '),
                 "its last link into its own file": (last_link_into_its_file, r'File "D:\\Docs" is left where it is')}
        for name, (damage, logged) in cases.items():
            with self.subTest(name):
                lines, moves, seen, after = self.run_damaged(damage)
                self.assertGreater(moves, 0, lines)
                self.assertEqual({path: after[path].runs for path in inside}, {path: seen[path].runs for path in inside})
                self.assertRegex(self.log(), logged)
                self.assertEqual({path: after[path].fragments for path in seen if path not in inside},
                                 {path: 1 for path in seen if path not in inside})

    def test_fat16(self):
        self.check(16)

    def test_fat32(self):
        self.check(32)


class UnlocatedFolders(DamagedFat):
    """Folders that the file system lists but can't locate, among entries that lead back up or out of the volume, as
    the bytes of a file do when a folder's chain runs into it. What the entries name decides, and the walk ends."""

    # A run over these few files logs some kilobytes; one that goes round logs that much within a second or two.
    MOST_LOG_BYTES = 1 << 20

    def folder_entry(self, name, first):
        slot = bytearray(name.ljust(11).encode() + bytes(21))
        slot[11] = 0x10
        struct.pack_into("<H", slot, 0x14, first >> 16 if self.layout.width == 32 else 0)
        struct.pack_into("<H", slot, 0x1A, first & 0xFFFF)
        return bytes(slot)

    def check(self, bits):
        self.make(bits, [File(f"Docs\\Sub\\{name}.dat", 4 * CLUSTERS[bits], fragments=2) for name in "xy"])
        sub = [lcn + 2 for lcn, _ in judges.folders(self.image)["Docs\\Sub"].runs][0]
        past = (self.image.stat().st_size - self.layout.data) // self.layout.cluster + 2 + 1000
        entries = {"LOOP": (sub, "another folder begins where it does"),
                   "ROOT": (0, "another folder begins where it does"),
                   "PAST": (past if bits == 16 else 3513460462, "its first cluster lies outside the volume")}
        start = self.layout.offset_of(sub - 2)
        free = next(at for at in range(64, self.layout.cluster, 32) if self.image.read_bytes()[start + at] == 0)
        drive = self.box.attach("D", self.image)
        write(self.image, start + free, b"".join(self.folder_entry(name, first) for name, (first, _) in entries.items()))
        # The root alone is located.
        drive.fail(drives.Call.RETRIEVAL_POINTERS, nth=2, times=drives.FOREVER, error=ACCESS_DENIED)
        process = self.box.start("ExitCode", "C:\\Korvane\\kr.exe", "D:", "/debug")
        wait_until(lambda: not process.running or self.log_bytes() > self.MOST_LOG_BYTES,
                   "the run to end or its log to grow without end")
        process.kill()
        self.assertLess(self.log_bytes(), self.MOST_LOG_BYTES)
        for name, (_, reason) in entries.items():
            with self.subTest(name):
                self.assertIn(f'Folder "D:\\Docs\\Sub\\{name}" is not entered, since {reason}.', self.log())
        self.assertIn("Analyzing file D:\\Docs\\Sub\\x.dat", self.log())

    def log_bytes(self):
        return sum(log.stat().st_size for log in self.box.program_folder.glob("kr.exe.*.txt"))

    def test_fat16(self):
        self.check(16)

    def test_fat32(self):
        self.check(32)


class SecondEntries(DamagedFat):
    """A second entry for a file's clusters, under a long name that Windows can't open: the file stays where it is, as
    the other entry still names its clusters."""

    def second_entry(self, name, long_name):
        """In the root's first free slots: a piece of a long name and a copy of the named entry."""
        original = entry_offset(self.image, self.layout, name)
        root = self.layout.root()
        slots = self.image.read_bytes()[root:root + self.layout.cluster]
        free = next(at for at in range(0, len(slots), 32) if slots[at] == 0)
        short = bytearray(self.image.read_bytes()[original:original + 32])
        short[0] = ord("X")
        checksum = 0
        for byte in short[:11]:
            checksum = ((checksum << 7 | checksum >> 1) + byte) & 0xFF
        characters = [ord(character) for character in long_name] + [0] + [0xFFFF] * (12 - len(long_name))
        piece = bytearray(32)
        piece[0], piece[11], piece[13] = 0x41, 0x0F, checksum
        for character, at in zip(characters, [1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30]):
            struct.pack_into("<H", piece, at, character)
        write(self.image, root + free, bytes(piece) + bytes(short))

    def check(self, bits):
        # A name with a separator, which no path opens or one opens another file by; one that a path gives another
        # meaning; and the name of a file listed before, whose path opens that file.
        for long_name in ["x\\c.dat", "..\\d.dat", ".", "..", "*", "d.dat:x", "d.dat"]:
            with self.subTest(long_name):
                self.make(bits)
                self.second_entry(b"C       DAT", long_name)
                seen = judges.files(self.image)
                self.box.attach("D", self.image)
                code, lines = self.kr("D:", "/debug")
                self.box.detach("D")
                self.assertEqual((code, lines[-1]), (0, "Finish"))
                after = judges.files(self.image)
                self.assertEqual(after["c.dat"].runs, seen["c.dat"].runs)
                self.assertEqual(judges.contents(after), judges.contents(seen))
                self.assertIn('File "D:\\c.dat" is left where it is, since another file or folder claims its '
                              'clusters.', self.log())
                # The other entry is c.dat's second name. Where it is d.dat's too, the run can't tell which of the two
                # the path opens, and leaves both.
                others = {path: file for path, file in after.items()
                          if file.runs != seen["c.dat"].runs and not path.endswith("d.dat")}
                self.assertEqual(judges.fragmented(others), {})

    def test_fat16(self):
        self.check(16)

    def test_fat32(self):
        self.check(32)
