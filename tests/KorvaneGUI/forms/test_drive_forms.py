"""The drive list and the operation buttons of the main window."""

from tests.harness.drives import Memory
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.filelists.file_list import FileList
from tests.KorvaneGUI.korvane import KorvaneTest, fragmented_files, scattered_drive

WM_GETDLGCODE = 0x0087


class DriveListTest(KorvaneTest):
    def test_rows_stay_in_order_and_keep_their_own_figures_as_drives_come_and_go(self):
        self.computer.attach("F", Memory(2**20, {"whole": [(1000, 2**17)], "split": [(2**19, 2**16), (2**18, 2**16)]}))
        self.computer.attach("G", scattered_drive())
        main = self.start()
        self.assertEqual(main.drive_list.selection, [0])
        main.run("F", korvane.ANALYZE, until="Analysis Complete")
        analyzed = ["Local Disk (F:)", "NTFS", "4.0 GB", "1.0 GB (25%)", "3.0 GB (75%)", "50%", "Analysis Complete"]
        self.assertEqual(list(main.drive("F").values()), analyzed)

        self.computer.attach("D", scattered_drive())
        wait_until(lambda: main.letters == "CDFG", "the drive to take its place")
        self.assertEqual((main.drive_list.selection, main.drive("D")["fragmentation"]), ([2], "Unknown"))
        self.assertEqual(list(main.drive("F").values()), analyzed)

        main.select_drives("FG")
        self.computer.detach("F")
        wait_until(lambda: main.tabs.titles[0] == "Drive G:", "the other selected drive to become current")
        self.assertEqual((main.letters, main.analyze_button.enabled), ("CDG", True))

    def test_the_context_menu_acts_on_the_selection_and_a_run_locks_the_list(self):
        drive = self.computer.attach("D", scattered_drive())
        main = self.start()
        main.select_drives("CD")
        main.drive_list.click_cell(1, button="right")
        menu = self.gui.popup_menu()
        self.assertEqual([item.text for item in menu.items if item.text and item.enabled],
                         ["Defragment Drive", "Quick Defragment Drive"])
        self.assertEqual((main.analyze_button.enabled, main.defragment_button.enabled), (False, True))
        menu.dismiss()

        main.drive_list.header.click(button="right")
        self.assertEqual(self.gui.windows(class_name="#32768"), [])

        drive.allow_moves(0)
        main.select_drives("D")
        main.drive_list.click_cell(1, button="right")
        self.gui.popup_menu().choose("Defragment Drive")
        drive.wait_for_held_move()
        wait_until(lambda: main.stop_button.enabled, "the run to show")
        main.drive_list.click_cell(0)
        main.drive_list.press_key("Up")
        main.drive_list.click_cell(0, button="right")
        self.assertEqual((main.drive_list.selection, self.gui.windows(class_name="#32768")), ([1], []))

        drive.allow_moves()
        main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(main.drive("D")["fragmentation"], "0%")
        main.drive_list.click_cell(0)
        self.assertEqual(main.tabs.titles[0], "Drive C:")


class ButtonsTest(KorvaneTest):
    def setUp(self):
        self.drive = self.computer.attach("D", scattered_drive())
        self.main = self.start()
        self.main.select_drives("D")
        self.button = self.main.defragment_button

    def test_the_arrow_and_the_arrow_keys_open_the_menu_once_and_the_rest_of_the_button_defragments(self):
        self.button.send(WM_GETDLGCODE)
        self.button.press_key("Down")
        self.assertEqual([item.text for item in self.gui.popup_menu().items], ["Defragment", "Quick Defrag"])
        self.gui.press_key("Escape")
        self.main.settle()
        self.assertEqual(self.gui.windows(class_name="#32768"), [])

        self.button.click(self.button.client_rect.width - 5, 10)
        menu = self.gui.popup_menu()
        self.assertEqual(self.main.status("D"), "Ready")
        menu.choose("Quick Defrag")
        self.main.wait_for_end("D", "Quick Defrag Finished")
        self.button.click(10, 10)
        self.main.wait_for_end("D", "Defrag Complete")

    def test_tab_goes_down_the_window(self):
        self.main.run("D", korvane.ANALYZE, until="Analysis Complete")
        self.main.drive_list.focus()
        for control in (self.main.tabs, self.main.child("View files..."), self.main.analyze_button, self.button):
            self.gui.press_key("Tab")
            self.assertEqual(self.main.focused, control)

    def test_tab_goes_from_the_tabs_into_the_file_list(self):
        self.main.run("D", korvane.ANALYZE, until="Analysis Complete")
        files = FileList.on_tab(self.main, "File list")
        wait_until(lambda: len(files.names) == 20, "the drive's files")
        self.main.tabs.focus()
        self.gui.press_key("Tab")
        self.assertEqual(self.main.focused, files)

    def test_a_run_can_be_started_paused_and_resumed_with_enter(self):
        self.drive.allow_moves(2)
        self.button.press_key("Enter")
        self.drive.wait_for_held_move()
        wait_until(lambda: self.main.focused == self.main.stop_button, "Stop to take the focus")
        self.gui.press_key("Shift+Tab", "Enter")
        self.drive.allow_moves()
        self.main.wait_for_status("D", "Defrag Paused")
        wait_until(lambda: self.main.focused.text == "Resume", "Resume to have the focus")
        self.gui.press_key("Enter")
        self.main.wait_for_end("D", "Defrag Complete")
        self.assertEqual((fragmented_files(self.drive), self.main.pause_button.text), (0, "Pause"))
