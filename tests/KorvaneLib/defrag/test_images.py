"""kr on real NTFS and FAT images, judged by tools that share no code with it."""

import subprocess

from tests.harness import images, judges
from tests.harness.drives import Drive
from tests.harness.images import MEGABYTE, File
from tests.harness.sandbox import SandboxTest

DISK_FULL = 0x80070070
CLUSTER = 4096
UNIT = 16 * CLUSTER

AWKWARD_NTFS_FILES = [
    File("sparse.iso", 40 * UNIT, fragments=6, holes=[(0, 4 * UNIT), (20 * UNIT, 8 * UNIT)]),
    File("compressed.iso", 80 * UNIT, fragments=8, compressed=True),
    File("linked.txt", 100_000, fragments=4, links=["Documents\\link.txt"]),
    File("linked.txt:stream", 50_000, fragments=3),
]


def make_ntfs(path):
    """About 60% full, and no file takes a tenth of it."""
    files = [*images.aged_files(24), File("large.iso", 3 * MEGABYTE, fragments=9), *AWKWARD_NTFS_FILES]
    return images.ntfs(path, files, megabytes=56)


def make_fat(path):
    return images.fat(path, [*images.aged_files(16), File("large.iso", 2 * MEGABYTE, fragments=9)], bits=16)


def make_full_fat(path):
    """Two files of two pieces, each between those of the other, and no free cluster."""
    images.fat(path, [File("a", 4 * CLUSTER), File("b", 4 * CLUSTER)], bits=12)
    with Drive(path) as drive:
        for name, vcn, lcn in (("a", 2, 8), ("b", 0, 2), ("a", 2, 4)):
            drive.move(name, vcn, lcn, 2)
        filler = bytes(drive.info.free_clusters * CLUSTER)
    subprocess.run(["mcopy", "-i", path, "-", "::filler"], input=filler, env=images.TOOL_VARIABLES, check=True)
    return path


class ImageTest(SandboxTest):
    def prepare(self, make_image):
        self.box = self.sandbox()
        self.image = make_image(self.box.folder / "d.img")
        self.before = judges.files(self.image)

    def judge_unharmed(self):
        self.box.detach("D")
        after = judges.files(self.image)
        self.assertEqual(judges.contents(after), judges.contents(self.before))
        judges.assert_clean(self.image)
        return after

    def defragment(self, *arguments):
        self.box.attach("D", self.image)
        result = self.box.run("kr", *arguments)
        self.assertEqual(result.code, 0, result.output)
        return self.judge_unharmed()


class EachMode:
    def setUp(self):
        self.prepare(self.make_image)

    def assert_mostly_whole(self, after):
        self.assertLess(len(judges.fragmented(after)), len(judges.fragmented(self.before)) / 10)

    def count_gaps(self):
        with Drive(self.image) as drive:
            return len(drive.free_runs())

    def test_single_pass_leaves_no_file_fragmented(self):
        self.assertEqual(judges.fragmented(self.defragment("D:")), {})

    def test_large_files_go_above_all_others(self):
        after = self.defragment("D:", "/Large", "*.iso", "1")
        large, small = ([lcn for path, file in after.items() if path.endswith(".iso") == kind
                         for lcn, _ in file.extents]
                        for kind in (True, False))
        self.assertGreater(min(large), max(small))
        self.assert_mostly_whole(after)

    def test_with_every_file_large_they_end_as_whole_as_with_some(self):
        # The file system's own files and the folders are large too, and some of them cannot move.
        self.assert_mostly_whole(self.defragment("D:", "/Large", "*", "0"))

    def test_quick_defrag(self):
        self.assert_mostly_whole(self.defragment("D:", "/QD"))

    def test_chosen_folder_alone(self):
        after = self.defragment("D:\\Pictures")
        for path, file in after.items():
            if path.startswith("Pictures\\"):
                self.assertEqual(file.fragments, min(self.before[path].fragments, 1), path)
            else:
                self.assertEqual(file.runs, self.before[path].runs, path)

    def test_free_space_is_gathered_first_without_splitting_and_then_with(self):
        gaps = [self.count_gaps()]
        for path, file in self.defragment("D:", "/fs").items():
            self.assertLessEqual(file.fragments, self.before[path].fragments, path)
        gaps.append(self.count_gaps())
        self.defragment("D:", "/fsaf")
        gaps.append(self.count_gaps())
        self.assertEqual(gaps, sorted(gaps, reverse=True))
        self.assertLess(gaps[-1], gaps[0] / 2)

    def test_killed_in_each_mode_it_leaves_a_sound_volume_for_the_next_run(self):
        for arguments in (["D:", "/fs"], ["D:", "/fsaf"], ["D:\\Music"], ["D:", "/QD"], ["D:", "/Large", "*.iso", "1"],
                          ["D:"]):
            with self.subTest(arguments):
                drive = self.box.attach("D", self.image)
                drive.allow_moves(5)
                process = self.box.start("kr", *arguments)
                drive.wait_for_held_move()
                process.kill()
                self.judge_unharmed()
        self.assertEqual(judges.fragmented(self.defragment("D:")), {})


class Ntfs(EachMode, ImageTest):
    make_image = staticmethod(make_ntfs)


class Fat(EachMode, ImageTest):
    make_image = staticmethod(make_fat)


class FullVolume(ImageTest):
    def test_run_ends_with_disk_full_and_changes_nothing(self):
        self.prepare(make_full_fat)
        self.assertEqual(judges.fragmented(self.before), {"a": 2, "b": 2})
        image_before = self.image.read_bytes()
        self.box.attach("D", self.image)
        self.assertEqual(self.box.run_for_whole_code("kr", "D:").code, DISK_FULL)
        self.assertTrue(self.image.read_bytes() == image_before)


VOLUME_CORRUPT = 0x80070570
BITMAP_RECORD = 6


class DamagedBitmap(ImageTest):
    """The bitmap of the first clusters is zeroed once the drive is attached, so that they all look free."""

    def test_a_bitmap_that_shows_the_metadata_free_fails_every_mode_before_any_move(self):
        self.prepare(lambda path: images.ntfs(path, images.aged_files(12), megabytes=24))
        [(bitmap_lcn, _), *_] = judges.record_runs(self.image, BITMAP_RECORD)
        for arguments in (["D:", "/QD"], ["D:"], ["D:", "/fs"], ["D:", "/Large", "*.iso", "1"], ["D:\\Documents"]):
            with self.subTest(arguments):
                drive = self.box.attach("D", self.image)
                sound = self.overwrite(bitmap_lcn * CLUSTER, bytes(64))
                result = self.box.run_for_whole_code("kr", *arguments)
                self.overwrite(bitmap_lcn * CLUSTER, sound)
                self.assertEqual((result.code, drive.moves), (VOLUME_CORRUPT, 0), result.output)
                after = self.judge_unharmed()
                self.assertEqual({path: file.runs for path, file in after.items()},
                                 {path: file.runs for path, file in self.before.items()})

    def overwrite(self, offset, data):
        """Returns what was there."""
        with open(self.image, "r+b") as image:
            image.seek(offset)
            sound = image.read(len(data))
            image.seek(offset)
            image.write(data)
        return sound


def make_nearly_full_ntfs(path):
    """95% full: the files are scattered first, while there is room, and then others fill the gaps that are left."""
    images.ntfs(path, images.aged_files(40), megabytes=64)
    with Drive(path) as drive:
        writer = images._NtfsWriter(drive)
        while drive.info.free_clusters > drive.info.clusters // 20:
            writer.add(File(f"filler\\{drive.info.free_clusters}.bin", 16 * CLUSTER))
    return path


class NearlyFull(ImageTest):
    def test_no_file_ends_in_more_pieces(self):
        self.prepare(make_nearly_full_ntfs)
        with Drive(self.image) as drive:
            self.assertLessEqual(drive.info.free_clusters, drive.info.clusters / 20)
        self.box.attach("D", self.image)
        result = self.box.run_for_whole_code("kr", "D:")
        self.assertIn(result.code, (0, DISK_FULL), result.output)
        after = self.judge_unharmed()
        worse = {path: (self.before[path].fragments, file.fragments) for path, file in after.items()
                 if file.fragments > self.before[path].fragments}
        self.assertEqual(worse, {})
        self.assertLess(len(judges.fragmented(after)), len(judges.fragmented(self.before)))
