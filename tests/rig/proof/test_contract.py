"""What Windows' volume controls do, the rig does on every kind of drive. On images the judges confirm it."""

import hashlib
import struct

from tests.harness import images, judges
from tests.harness.drives import HOLE, Memory
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest
from tests.rig.proof.probe.probe import (
    ACCESS_DENIED, GET_BITMAP, GET_NTFS_DATA, GET_RETRIEVAL_POINTERS, GET_STATISTICS, HANDLE_EOF, INSUFFICIENT_BUFFER,
    INVALID_FUNCTION, INVALID_PARAMETER, MORE_DATA, NOT_SUPPORTED, SUCCESS, Probe, spread)

PLAIN, OTHER, EMPTY, FOLDER, SPARSE, LISTED = (
    "docs\\A long name.txt", "Другой.bin", "empty", "crowd", "sparse", "listed")


def fixture(cluster, is_ntfs):
    files = [File(PLAIN, 20 * cluster - 7, fragments=4), File(OTHER, 3 * cluster, fragments=1), File(EMPTY),
             *(File(f"{FOLDER}\\an entry with a long name {number}") for number in range(110)),
             File(f"{FOLDER}\\", fragments=3)]
    if is_ntfs:
        files += [File(SPARSE, 64 * cluster, fragments=3, holes=[(16 * cluster, 16 * cluster)]),
                  File(LISTED, 400 * cluster, fragments=400)]
    return files


def memory_drive(is_ntfs):
    files = {PLAIN: [(900, 5), (700, 5), (800, 5), (600, 5)], OTHER: [(500, 3)], EMPTY: [],
             f"{FOLDER}\\": [(400, 1), (410, 1), (420, 1)]}
    if is_ntfs:
        files[SPARSE] = [(300, 16), (HOLE, 16), (200, 16), (100, 16)]
        files[LISTED] = [(1000 + 2 * piece, 1) for piece in range(400)]
    return Memory(10_001, files, fat=not is_ntfs)


class Contract(SandboxTest):
    def test_on_an_ntfs_image(self):
        self.check(lambda path: images.ntfs(path, fixture(4096, True)))

    def test_on_an_ntfs_image_whose_records_span_clusters(self):
        self.check(lambda path: images.ntfs(path, fixture(512, True), megabytes=8, cluster=512))

    def test_on_fat_images(self):
        for bits, cluster in ((12, 4096), (16, 2048), (32, 512)):
            with self.subTest(bits=bits):
                self.check(lambda path: images.fat(path, fixture(cluster, False), bits, cluster=cluster), is_ntfs=False)

    def test_on_exfat_images(self):
        for cluster, sector in ((512, 512), (4096, 512), (4096, 4096)):
            with self.subTest(cluster=cluster, sector=sector):
                self.check(lambda path: images.exfat(path, fixture(cluster, False), megabytes=16, cluster=cluster,
                                                     sector=sector), is_ntfs=False)

    def test_on_memory_drives(self):
        for is_ntfs in (True, False):
            with self.subTest(is_ntfs=is_ntfs):
                self.check(lambda _: memory_drive(is_ntfs), is_ntfs)

    def test_through_the_native_calls(self):
        self.check(lambda path: images.ntfs(path, fixture(4096, True)), native=True)

    def check(self, make, is_ntfs=True, native=False):
        sandbox = self.sandbox()
        source = make(sandbox.folder / "image")
        self.is_ntfs = is_ntfs
        self.drive = sandbox.attach("D", source)
        self.probe = Probe(sandbox, native)
        before = None if isinstance(source, Memory) else judges.files(source)

        self.check_queries()
        self.check_refused_moves()
        self.check_moves()
        if before:
            self.check_with_judges(source, before, fixture(self.drive.info.cluster_size, is_ntfs))

    def check_queries(self):
        clusters, length = self.drive.info.clusters, len(self.clusters(PLAIN))
        for name, path, code, start, size, error in [
            ("no room for a header", "D:", GET_BITMAP, 0, 23, INSUFFICIENT_BUFFER),
            ("past the volume", "D:", GET_BITMAP, clusters, 99, INVALID_PARAMETER),
            ("no room for an extent", f"D:\\{PLAIN}", GET_RETRIEVAL_POINTERS, 0, 31, INSUFFICIENT_BUFFER),
            ("past the file", f"D:\\{PLAIN}", GET_RETRIEVAL_POINTERS, length, 99, HANDLE_EOF),
            ("an empty file", f"D:\\{EMPTY}", GET_RETRIEVAL_POINTERS, 0, 99, HANDLE_EOF),
            ("NTFS data", "D:", GET_NTFS_DATA, 0, 96, SUCCESS if self.is_ntfs else INVALID_FUNCTION),
            ("an unknown control", "D:", 0x90018, 0, 0, NOT_SUPPORTED),
        ]:
            self.assertEqual(self.probe.call("query", path, code, start, size)[0], error, name)

        error, data = self.probe.call("query", "D:", GET_BITMAP, 21, 24)
        self.assertEqual((error, *struct.unpack_from("<qq", data)), (MORE_DATA, 16, clusters - 16))
        error, data = self.probe.call("query", f"D:\\{PLAIN}", GET_RETRIEVAL_POINTERS, 7, 32)
        self.assertEqual((error, *struct.unpack("<I4xqqq", data)), (MORE_DATA, 1, 5, 10, self.clusters(PLAIN)[5]))
        error, data = self.probe.call("query", "D:", GET_STATISTICS, 0, 56)
        exfat = self.drive.info.file_system == "exFAT"
        self.assertEqual((error, data[0]), (MORE_DATA, 1 if self.is_ntfs else 3 if exfat else 2))
        # Raw reads take whole sectors of the drive's own size, which a drive of larger ones tells apart.
        sector = self.drive.info.sector_size
        for offset, size, error in [
            (sector, 2 * sector, SUCCESS),
            (1, sector, INVALID_PARAMETER),
            (0, sector - 1, INVALID_PARAMETER),
            (0, 512, SUCCESS if sector == 512 else INVALID_PARAMETER),
        ]:
            self.assertEqual(self.probe.call("read", "D:", offset, size)[0], error, (offset, size))

    def check_refused_moves(self):
        before = self.clusters(PLAIN), self.probe.used_clusters()
        occupied = ACCESS_DENIED if self.is_ntfs else INVALID_PARAMETER
        for name, lcn, count, error in [
            ("onto another file", self.clusters(OTHER)[0], 1, occupied),
            ("onto itself", before[0][0], 1, occupied),
            ("over the volume's end", self.drive.info.clusters - 1, 2, INVALID_PARAMETER),
            ("of nothing", self.gap(1), 0, INVALID_PARAMETER),
        ]:
            self.assertEqual(self.probe.move(f"D:\\{PLAIN}", 0, lcn, count), error, name)
        if not self.is_ntfs:
            self.assertEqual(self.probe.move(f"D:\\{FOLDER}", 0, self.gap(1), 1), INVALID_PARAMETER)
        self.assertEqual((self.clusters(PLAIN), self.probe.used_clusters()), before)

    def check_moves(self):
        self.check_move(PLAIN, 3, 4)
        self.check_move(PLAIN, 0, 1)
        self.check_move(PLAIN, 18, 1000, moved=range(18, 20))
        self.check_move(FOLDER, 1, 2)
        if self.is_ntfs:
            self.check_move(FOLDER, 0, 1)
            self.check_move(SPARSE, 15, 18, moved=[*range(16), *range(32, 48)])
            self.check_move(LISTED, 100, 50)

    def check_move(self, path, vcn, count, moved=None):
        moved = moved or range(vcn, vcn + count)
        expected, used, target = self.clusters(path), self.probe.used_clusters(), self.gap(len(moved))
        for offset, each in enumerate(moved):
            used = used - {expected[each]} | {target + offset}
            expected[each] = target + offset
        self.assertEqual(self.probe.move(f"D:\\{path}", vcn, target, count), SUCCESS, path)
        self.assertEqual(self.clusters(path), expected, path)
        self.assertEqual(self.probe.used_clusters(), used, path)

    def check_with_judges(self, image, before, files):
        judges.assert_clean(image)
        after = judges.files(image)
        self.assertEqual(judges.contents(after), judges.contents(before))
        for file in filter(lambda file: file.size, files):
            self.assertEqual(after[file.path].sha1, hashlib.sha1(file.contents).hexdigest(), file.path)
            self.assertEqual(before[file.path].fragments, file.fragments, file.path)
            self.assertEqual(spread(after[file.path].runs), self.clusters(file.path), file.path)
        self.assertEqual(spread(judges.folders(image)[FOLDER].runs), self.clusters(FOLDER))
        self.assertEqual(self.probe.call("read", f"D:\\{PLAIN}", 100, 10**6), (SUCCESS, files[0].contents[100:]))

    def clusters(self, path):
        return self.probe.clusters(f"D:\\{path}")

    def gap(self, clusters):
        return next(lcn for lcn, count in reversed(self.drive.free_runs()) if count >= clusters)


class Contract32(SandboxTest):
    BITS = 32

    def test_a_32_bit_program_moves_a_file_on_an_image(self):
        sandbox = self.sandbox()
        image = images.ntfs(sandbox.folder / "image", [File("a", 20 * 4096, fragments=4)], megabytes=8)
        drive = sandbox.attach("D", image)
        for native in (False, True):
            target = next(lcn for lcn, count in drive.free_runs() if count >= 20)
            self.assertEqual(Probe(sandbox, native).move("D:\\a", 0, target, 20), SUCCESS)
            self.assertEqual(judges.files(image)["a"].extents, [(target, 20)])
