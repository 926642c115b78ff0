"""kr on exFAT images of every cluster size, judged by fsck.exfat and The Sleuth Kit, which share no code with it."""

import hashlib
import struct

from tests.harness import images, judges
from tests.harness.drives import Drive
from tests.harness.images import MEGABYTE, File
from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.defrag.test_images import DISK_FULL, EachMode, ImageTest

DEEP = "Projects\\Old\\Drafts\\one level\\and another\\and yet another\\a name near the bottom\\deepest.txt"
LONG = "Ünïcödé ファイル, ŝtill the same name after fifteen characters and more, до самого конца.txt"
WHOLE = "Music\\Whole without links.bin"
READ_ONLY, HIDDEN = 0x01, 0x02
VOLUME_GUID = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"


def awkward_files(cluster):
    """Names that take several entries, a deep tree, and files whole with and without links in the table; and what
    other writers leave: deleted sets, a file allocated past what was written, attributes, a name Windows won't make."""
    return [File(LONG, 30 * cluster, fragments=5), File(DEEP, 12 * cluster, fragments=3),
            File("Music\\Ĉhained but whole.bin", 20 * cluster, chained=True),
            File(WHOLE, 20 * cluster), File("Music\\empty.txt"),
            File("Music\\read-only and hidden.mp3", 12 * cluster, fragments=2, attributes=READ_ONLY | HIDDEN),
            File("Downloads\\film.mkv.part", 40 * cluster, fragments=4, valid=7 * cluster + 100),
            File("Downloads\\written elsewhere, with a dot at the end.", 9 * cluster, fragments=3),
            *(File(f"Documents\\Letters\\letter {number:03}.txt", cluster // 2 + number) for number in range(140)),
            # Its entries take 14 KB, which are clusters enough only up to 4 KiB.
            File("Documents\\Letters\\", fragments=3 if cluster <= 4096 else None),
            # Up to 4 KiB clusters, the deleted photos take the folder's whole first cluster.
            *(File(f"DCIM\\100PHOTO\\IMG_{number:04}.JPG", cluster // 3 + number, deleted=number < 60)
              for number in range(120))]


def make_exfat(path, sector=512):
    files = [*images.aged_files(16), File("large.iso", 2 * MEGABYTE, fragments=9), *awkward_files(4096)]
    return images.exfat(path, files, megabytes=40, label="Stick", sector=sector, guid=VOLUME_GUID)


class ExFatTest(ImageTest):
    def prepare(self, make_image):
        super().prepare(make_image)
        judges.assert_clean(self.image)
        self.folders_before = judges.folders(self.image)

    def judge_unharmed(self):
        after = super().judge_unharmed()
        # Windows never moves a FAT or exFAT folder's first cluster.
        first_clusters = {path: folder.runs[0][0] for path, folder in judges.folders(self.image).items()}
        self.assertEqual(first_clusters, {path: folder.runs[0][0] for path, folder in self.folders_before.items()})
        return after

    def assert_no_file_worse(self, after):
        worse = {path: (self.before[path].fragments, file.fragments) for path, file in after.items()
                 if file.fragments > self.before[path].fragments}
        self.assertEqual(worse, {})


class ExFat(EachMode, ExFatTest):
    make_image = staticmethod(make_exfat)


class ExFatGeometries(ExFatTest):
    def test_from_512_bytes_to_128_kib_clusters_and_nearly_full(self):
        # A drive of 4 KiB sectors reads only whole ones.
        for cluster, sector, megabytes, full_percent, arguments in [
            (512, 512, 12, None, ["D:"]),
            (4096, 512, 24, 95, ["D:"]),
            (4096, 4096, 24, None, ["D:", "/QD"]),
            (32768, 4096, 64, None, ["D:"]),
            (32768, 512, 64, None, ["D:", "/QD"]),
            (131072, 512, 160, None, ["D:"]),
            (131072, 512, 160, 92, ["D:"]),
        ]:
            with self.subTest(cluster=cluster, sector=sector, full_percent=full_percent, arguments=arguments):
                files = [*images.aged_files(megabytes // 3, count=60, cluster=cluster), *awkward_files(cluster)]
                self.prepare(lambda path: images.exfat(path, files, megabytes, cluster, full_percent=full_percent,
                                                       sector=sector))
                self.box.attach("D", self.image)
                result = self.box.run_for_whole_code("kr", *arguments)
                self.assertIn(result.code, (0, DISK_FULL) if full_percent else (0,), result.output)
                after = self.judge_unharmed()
                self.assert_no_file_worse(after)
                self.assertLess(len(judges.fragmented(after)), len(judges.fragmented(self.before)) / 2)


class ExFatChosenItems(ExFatTest):
    def test_a_folder_with_its_subfolders_or_chosen_files_alone(self):
        self.prepare(make_exfat)
        for items, chosen in [
            (["D:\\Documents"], lambda path: path.startswith("Documents\\") and path.count("\\") == 1),
            (["D:\\Documents", "/S"], lambda path: path.startswith("Documents\\")),
            ([f"D:\\{LONG}", "D:\\large.iso"], lambda path: path in (LONG, "large.iso")),
        ]:
            with self.subTest(items):
                self.before = judges.files(self.image)
                after = self.defragment(*items)
                self.assertTrue(any(chosen(path) and file.fragments > 1 for path, file in self.before.items()))
                for path, file in after.items():
                    if chosen(path):
                        self.assertEqual(file.fragments, 1, path)
                    else:
                        self.assertEqual(file.runs, self.before[path].runs, path)


class ExFat32(ExFatTest):
    BITS = 32

    def test_the_32_bit_program_in_each_kind_of_run(self):
        self.prepare(make_exfat)
        for arguments in (["D:", "/QD"], ["D:\\Documents", "/S"], ["D:", "/fs"], ["D:"]):
            with self.subTest(arguments):
                self.before = judges.files(self.image)
                self.assert_no_file_worse(self.defragment(*arguments))
        self.assertEqual(judges.fragmented(judges.files(self.image)), {})

    def test_the_32_bit_program_on_a_drive_of_4_kib_sectors(self):
        self.prepare(lambda path: make_exfat(path, sector=4096))
        self.assertEqual(judges.fragmented(self.defragment("D:")), {})


class ExFatStaleLinks(ExFatTest):
    def test_links_left_under_a_file_without_a_chain_keep_no_folder_they_lead_into_from_being_defragmented(self):
        """A file without a chain leaves its clusters' links undefined: here those of a fragmented file that was
        deleted, whose first clusters the file took, and whose chain went on into what is now a folder."""
        self.prepare(make_exfat)
        whole, folder = self.before[WHOLE], judges.folders(self.image)["Pictures"]
        self.assertTrue(judges.exfat_file_entry(self.image, whole)[33] & 0x02)  # It has no chain.
        [(lcn, count)] = whole.runs
        clusters = [*range(lcn + 2, lcn + 2 + count), folder.runs[0][0] + 2]
        with open(self.image, "r+b") as image:
            boot = image.read(512)
            table = struct.unpack_from("<I", boot, 0x50)[0] << boot[0x6C]
            for cluster, link in zip(clusters, clusters[1:]):
                image.seek(table + 4 * cluster)
                image.write(struct.pack("<I", link))
        judges.assert_clean(self.image)
        self.assertTrue(any(path.startswith("Pictures\\") for path in judges.fragmented(self.before)))
        self.assertEqual(judges.fragmented(self.defragment("D:")), {})


class ExFatTwoTables(SandboxTest):
    """Neither judge reads a volume of two tables, so the rig's runs, and the bytes of the image that they lead to,
    judge it."""

    def test_a_volume_whose_second_table_is_in_use_is_defragmented_by_that_table_and_its_bitmap(self):
        box = self.sandbox()
        files = [*images.aged_files(4, count=30), File("large.iso", 60 * 4096, fragments=6)]
        image = images.exfat(box.folder / "d.img", files, megabytes=16, tables=2)
        before = self.seen(image, files)
        self.assertGreater(sum(pieces > 1 for _, pieces in before.values()), 5)
        box.attach("D", image)
        result = box.run("kr", "D:")
        box.detach("D")
        self.assertEqual(result.code, 0, result.output)
        after = self.seen(image, files)
        self.assertEqual({path: digest for path, (digest, _) in after.items()},
                         {path: digest for path, (digest, _) in before.items()})
        self.assertEqual({path: pieces for path, (_, pieces) in after.items() if pieces > 1}, {})

    @staticmethod
    def seen(image, files):
        """By path, the SHA-1 of each file's bytes and its count of pieces."""
        with open(image, "rb") as volume:
            boot = volume.read(512)
            heap = struct.unpack_from("<I", boot, 0x58)[0] << boot[0x6C]
            with Drive(image) as drive:
                cluster, found = drive.info.cluster_size, {}
                for file in files:
                    data = b""
                    for lcn, count in drive.runs(file.path):
                        volume.seek(heap + lcn * cluster)
                        data += volume.read(count * cluster)
                    found[file.path] = hashlib.sha1(data[:file.size]).hexdigest(), drive.fragments(file.path)
        return found
