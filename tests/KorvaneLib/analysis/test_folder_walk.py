"""The walk through a volume's folders: it sees every depth, and a folder that fails to be read ends the run instead of
hiding the files below it. A folder that may not be listed holds nothing to defragment, but the root holds everything:
a run that may not list it has done nothing."""

from tests.harness import drives, images, judges
from tests.harness.drives import Call
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest

IO_DEVICE, ACCESS_DENIED = 1117, 5
DEEP = "\\".join(f"a folder name that is long enough for a deep tree, {level}" for level in range(5))


def hresult(error):
    return 0x80070000 | error


class FolderWalk(SandboxTest):
    def setUp(self):
        self.box = self.sandbox()

    def kr(self, *arguments):
        result = self.box.run_for_whole_code("kr", *arguments)
        return result.code, result.output.splitlines()

    def test_a_failed_listing_fails_the_run_and_moves_nothing_unless_access_was_denied(self):
        """On FAT the analysis walks the folders, also before chosen folders are walked; on NTFS only those are."""
        fat = images.fat(self.box.folder / "fat.img", images.aged_files(megabytes=8), bits=32)
        ntfs = images.ntfs(self.box.folder / "ntfs.img", images.aged_files(megabytes=8))
        cases = [  # the last says whether the run may go on when access is denied
            (fat, ["D:"], Call.LIST, 1, "Building File List Failed", False),  # the root
            (fat, ["D:"], Call.LIST, 2, "Building File List Failed", True),
            (fat, ["D:\\Documents", "/S"], Call.LIST, 2, "Building File List Failed", False),  # the root, after kr finds the folder
            (fat, ["D:\\Documents", "/S"], Call.LIST, 3, "Building File List Failed", True),
            (ntfs, ["D:\\Documents", "/S"], Call.LIST, 2, "Defrag Failed", True),
            (ntfs, ["D:\\Documents", "/S"], Call.ATTRIBUTES, 1, "Defrag Failed", True),  # whether to enter the folder
        ]
        for image, arguments, call, nth, failure, skipped in cases:
            with self.subTest(image=image.name, arguments=arguments, call=call.name, nth=nth):
                before = judges.files(image)
                drive = self.box.attach("D", image)
                drive.fail(call, nth=nth, error=IO_DEVICE)
                code, lines = self.kr(*arguments)
                self.assertEqual(code, hresult(IO_DEVICE), lines)
                self.assertIn(failure, lines)
                self.assertEqual(drive.moves, 0)
                self.box.detach("D")
                self.assertEqual(judges.contents(judges.files(image)), judges.contents(before))

                drive = self.box.attach("D", image)
                drive.fail(call, nth=nth, error=ACCESS_DENIED)
                code, lines = self.kr(*arguments)
                if skipped:
                    self.assertEqual((code, lines[-1]), (0, "Finish"), lines)
                    self.assertNotIn(failure, lines)
                else:
                    self.assertEqual(code, hresult(ACCESS_DENIED), lines)
                    self.assertIn(failure, lines)
                    self.assertNotIn("Defrag Complete", lines)
                    self.assertEqual(drive.moves, 0)
                self.box.detach("D")

    def test_a_file_below_a_deep_folder_is_defragmented(self):
        cases = [
            ("fat", images.fat, ["D:"]),
            ("fat", images.fat, [f"D:\\{DEEP.split(chr(92))[0]}", "/S"]),
            ("ntfs", images.ntfs, [f"D:\\{DEEP.split(chr(92))[0]}", "/S"]),
        ]
        for name, make, arguments in cases:
            with self.subTest(name, arguments=arguments):
                image = make(self.box.folder / f"{name}.img", [File(f"{DEEP}\\deep.dat", 40_000, fragments=4),
                                                               File("plain.dat", 40_000, fragments=4)])
                path = f"{DEEP}\\deep.dat"
                self.assertGreater(len(f"D:\\{DEEP}"), 260)
                self.box.attach("D", image)
                code, lines = self.kr(*arguments)
                self.box.detach("D")
                self.assertEqual(code, 0, lines)
                self.assertEqual(judges.files(image)[path].fragments, 1)
                judges.assert_clean(image)
