"""The dialogs that the main window opens before and after a defragmentation."""

import re

from tests.harness import drives
from tests.harness.gui_controls import Dialog
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.korvane import KorvaneTest, scattered_drive

IDOK, WM_TIMER = 1, 0x0113
CLEAN_UP, EMPTIED = "Remove unnecessary files", "SHEmptyRecycleBin"
POWER_OFF = "InitiateSystemShutdown seconds=0 force=0 restart=0"


class CleanUpTest(KorvaneTest):
    def setUp(self):
        self.computer.attach("D", scattered_drive())
        self.main = self.start()

    def defragment(self, answer=None, remember=False):
        """Fills the Recycle Bin and expects the question only if there is an answer. Returns whether it was emptied."""
        self.main.run("D", korvane.ANALYZE, until="Analysis Complete")
        before = self.computer.recorded_calls().count(EMPTIED)
        self.computer.set_switch("recycle-bin-bytes", 5 * 2**30)
        self.main.choose(*korvane.DEFRAGMENT)
        if answer:
            question = self.gui.window(CLEAN_UP, kind=Dialog)
            self.assertIn("an extra 5 GB of free space", "".join(question.texts))
            question.child("Do not show this option again").set_checked(remember)
            question.answer(answer)
        if answer != "Cancel":
            self.main.wait_for_end("D", "Defrag Complete")
        return self.computer.recorded_calls().count(EMPTIED) > before

    def test_only_yes_empties_the_bin_and_it_can_be_remembered(self):
        self.assertFalse(self.defragment("Cancel", remember=True))
        self.assertFalse(self.defragment("No"))
        self.assertTrue(self.defragment("Yes"))
        self.assertTrue(self.defragment("Yes", remember=True))
        self.assertTrue(self.defragment())

    def test_a_remembered_no_leaves_the_bin_alone_without_asking(self):
        self.assertFalse(self.defragment("No", remember=True))
        self.assertFalse(self.defragment())


class CountdownTest(KorvaneTest):
    def test_the_computer_is_turned_off_on_request_and_when_the_time_is_up(self):
        self.computer.attach("D", scattered_drive())
        main = self.start("/debug")
        main.choose(*korvane.SHUTDOWN_AFTER_DEFRAG)
        main.begin("D", korvane.DEFRAGMENT)
        dialog = self.gui.window("Automatic system shutdown", kind=Dialog)
        # From here on the test is the clock.
        dialog.call("KillTimer", dialog, 0)
        dialog.settle()
        line = dialog.child(id=1066)
        for _ in range(int(line.text.split()[-2]) - 1):
            dialog.send(WM_TIMER, 0)
        self.assertEqual(line.text, "Korvane will shutdown this computer in 1 seconds")
        self.assertEqual(self.computer.recorded_calls(), [])

        dialog.press("Shutdown now")
        self.assertEqual(self.computer.recorded_calls(), [POWER_OFF])
        dialog.send(WM_TIMER, 0)
        self.assertEqual((line.text, self.computer.recorded_calls()), ("Shutting down...", [POWER_OFF] * 2))

        def logged(text):
            """The functions that have logged the text so far."""
            found = []
            for log in self.computer.program_folder.glob("Korvane.exe.[[]*.txt"):
                found += re.findall(rf"^\S+ \S+ [0-9a-f]{{5}} 1 (\S+)#\d+ {re.escape(text)}", log.read_text(), re.M)
            return found

        wait_until(lambda: len(logged("Initializing system shutdown")) == 2, "the requests to be logged")
        self.assertEqual(logged("Initializing system shutdown"), ["CSystemShutdownDialog::ShutdownSystem"] * 2)
        self.assertEqual(logged("Enabling SE_SHUTDOWN_NAME privilege"), ["CSystemShutdownDialog::OnInitDialog"])


class ChoosersTest(KorvaneTest):
    def setUp(self):
        self.drive = self.computer.attach("D", scattered_drive(["docs\\a.txt", "docs\\b.txt"]))
        (share := self.computer.folder / "share" / "docs").mkdir(parents=True)
        (share / "far.txt").write_text("far")
        self.computer.attach("N", share.parent, kind=drives.REMOTE)
        self.computer.start("Korvane")
        self.main = self.gui.window(kind=korvane.MainWindow)
        wait_until(lambda: self.main.letters == "CD", "the local drives to be listed")

    def test_a_typed_path_counts_by_its_own_drive_whatever_folder_is_open(self):
        self.main.choose(*korvane.DEFRAGMENT_FILE)
        dialog = self.gui.file_dialog()
        dialog.enter("N:\\docs\\far.txt")
        self.assertEqual((dialog.visible, self.gui.message_boxes()), (True, []))
        dialog.enter("C:\\windows")
        dialog.enter("D:\\docs\\a.txt")
        self.main.wait_for_end("D", "Defrag Complete")
        self.assertEqual([self.drive.fragments(f"docs\\{name}.txt") for name in "ab"], [1, 2])

    def test_the_folder_browser_refuses_other_drives_and_returns_to_the_last_good_folder(self):
        self.main.choose(*korvane.DEFRAGMENT_FOLDER)
        browser = self.gui.folder_dialog()
        for path, approved in (("D:\\docs", True), ("N:\\docs", False)):
            browser.select(path)
            wait_until(lambda: browser.child(id=IDOK).enabled == approved, f"the verdict on {path}")
        browser.answer("Cancel")

        self.main.choose(*korvane.DEFRAGMENT_FOLDER)
        self.gui.folder_dialog().answer("OK")
        self.main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(self.drive.fragments("docs\\b.txt"), 1)
