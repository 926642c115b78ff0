"""The window on an exFAT stick: its analysis, map and file list, a defragmentation judged from outside, and a check."""

from tests.harness import drives, images, judges
from tests.harness.images import File
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.drivemap.map_view import CONTIGUOUS, FRAGMENTED, ORIGINAL_VIEW, MapView
from tests.KorvaneGUI.filelists.file_list import FileList
from tests.KorvaneGUI.korvane import KorvaneTest

CLUSTER = 4096
LONG = "Ünïcödé ファイル, a name of many entries.dat"
FILES = [File(LONG, 80 * CLUSTER, fragments=4), File("Music\\b.mp3", 60 * CLUSTER, fragments=3),
         File("whole.txt", 60 * CLUSTER), File("chained.bin", 60 * CLUSTER, chained=True)]


class ExFatWindow(KorvaneTest):
    def attach_stick(self):
        self.image = images.exfat(self.computer.folder / "d.img", FILES, megabytes=16, label="Stick")
        return self.computer.attach("D", self.image, kind=drives.REMOVABLE)

    def test_an_exfat_drive_is_analysed_mapped_listed_and_defragmented(self):
        drive, image = self.attach_stick(), self.image
        before = judges.files(image)
        self.store_settings(**ORIGINAL_VIEW, ShowCleanupPrompt=0)
        main = self.start()
        self.assertEqual([main.drive("D")[cell] for cell in ("name", "file_system")], ["Stick (D:)", "exFAT"])

        main.run("D", korvane.ANALYZE, until="Analysis Complete")
        self.assertEqual(drive.moves, 0)
        files = FileList.on_tab(main, "File list")
        self.assertEqual(files.rows, [[LONG, "", "4", "320 KB", "D:\\"], ["b.mp3", "", "3", "240 KB", "D:\\Music\\"]])
        main.tabs.select(main.tabs.titles[0])
        view = MapView(main, drive.info.clusters)
        middle = {path: drive.runs(path)[0][0] + 10 for path in (LONG, "Music\\b.mp3", "whole.txt", "chained.bin")}
        view.wait_for({middle[LONG]: FRAGMENTED, middle["Music\\b.mp3"]: FRAGMENTED,
                       middle["whole.txt"]: CONTIGUOUS, middle["chained.bin"]: CONTIGUOUS})

        main.run("D", korvane.DEFRAGMENT, until="Defrag Complete")
        after = judges.files(image)
        self.assertEqual((judges.fragmented(after), judges.contents(after)), ({}, judges.contents(before)))
        view.wait_for({drive.runs(LONG)[0][0] + 10: CONTIGUOUS})
        main.quit()
        self.computer.detach("D")
        judges.assert_clean(image)

    def test_a_check_asks_the_checker_about_an_exfat_volume(self):
        self.attach_stick()
        main = self.start()
        main.begin("D", korvane.CHECK_DRIVE)
        self.answer("No major problems were detected", "OK")
        main.wait_for_end("D", "Verify Complete")
        check = next(call for call in self.computer.recorded_calls() if call.startswith("ChkdskEx "))
        self.assertRegex(check, r"^ChkdskEx \\\\\?\\Volume\{[-\w]+\} exFAT repair=0$")


class ExFatWindow32(ExFatWindow):
    BITS = 32
