from tests.harness import images, judges
from tests.harness.drives import Memory
from tests.harness.gui_controls import Dialog
from tests.harness.images import File
from tests.harness.waiting import wait_until
from tests.harness.window import WM_COMMAND
from tests.KorvaneGUI.drivemap.map_view import CONTIGUOUS, FRAGMENTED, ORIGINAL_VIEW, MapView, faded
from tests.KorvaneGUI.filelists.file_list import FRAGMENTS, NAME, PATH, SIZE, FileList
from tests.KorvaneGUI.korvane import ANALYZE, KorvaneTest

MIB = 2**20
SAVE, SAVE_LIST = "Save List to Text File...", 32798
NO_FILES = ["No fragmented files"]
HDF_SORTDOWN, HDF_SORTUP = 0x200, 0x400


def pieces(start, count, clusters):
    return [(start + 2 * clusters * n, clusters) for n in range(count)]


CLUSTERS = 100_000
PREPARED = Memory(CLUSTERS, {
    "docs\\b.txt": pieces(10_000, 4, 500),
    "docs\\A.log": pieces(20_000, 3, 100),
    "c.iso": pieces(30_000, 2, 2000),
    "whole.dat": [(50_000, 5000)],
    "shared\\x.txt": [(70_000, 1)],
    "shared\\y.txt": [(70_001, 1)],
})
BY_FRAGMENTS = ["b.txt", "A.log", "c.iso"]
IN_B, IN_C, WHOLE, SHARED = 10_250, 31_000, 52_000, 70_000


class FileListTest(KorvaneTest):
    def show_list(self, letter="D", arguments=(), **settings):
        self.store_settings(**ORIGINAL_VIEW, ShowCleanupPrompt=0, **settings)
        self.main = self.start(*arguments)
        # The first drive is selected already, and a change of drives would reset its order.
        if letter != "C":
            self.main.select_drives(letter)
        self.main.choose(*ANALYZE)
        self.main.wait_for_end(letter, "Analysis Complete")
        return FileList.on_tab(self.main, "File list")

    def test_files_are_listed_saved_and_defragmented_by_folder(self):
        image = images.ntfs(self.computer.folder / "d.img", megabytes=128, label="DATA", files=[
            File("a\\b\\big.avi", 12 * MIB, fragments=5), File("a\\ten.bin", 10 * MIB, fragments=3),
            File("whole.txt", MIB, fragments=1)])
        before = judges.files(image)
        drive = self.computer.attach("D", image)
        files = self.show_list()
        self.assertEqual(files.columns, ["Filename", "", "Fragments", "Size", "Path"])
        self.assertEqual(files.rows, [["big.avi", "", "5", "12,288 KB", "D:\\a\\b\\"],
                                      ["ten.bin", "", "3", "10,240 KB", "D:\\a\\"]])

        files.choose_for(0, SAVE)
        self.gui.file_dialog().enter("C:\\list")
        saved = self.computer.host_path("C:\\list.txt")
        wait_until(lambda: saved.exists() and saved.stat().st_size, "the list to be saved")
        line = b"-" * 75
        self.assertEqual(saved.read_bytes().split(b"\r\n"), [
            line, b"DATA (D:), NTFS, Capacity: 0.1 GB, Used: 0.0 GB (20%), Free: 0.1 GB (80%)",
            line, b"Total size: 22.0 MB, Fragmented Files (2), Total Fragments (8)",
            line, b"Filename\tFragments\tSize\tPath\t",
            line, b"big.avi\t5\t12582912\tD:\\a\\b\\\t", b"ten.bin\t3\t10485760\tD:\\a\\\t", b""])

        for folder, rows in [("D:\\a\\b\\", [0]), ("D:\\a\\", [0, 1])]:
            menu = files.open_menu(0)
            menu.choose("Highlight Folder")
            wait_until(lambda: self.gui.popup_menu() != menu, "the folders")
            self.assertEqual([item.text for item in self.gui.popup_menu().items], ["D:\\", "D:\\a\\", "D:\\a\\b\\"])
            self.gui.popup_menu().choose(folder)
            menu.wait_closed()
            wait_until(lambda: files.selection == rows, f"the files of {folder}")
        files.choose_for(0, "Check Highlighted")
        files.choose_for(0, "Defragment Checked")
        self.main.wait_for_end("D", "Defrag Complete")

        files.wait_for(["1", "1"], FRAGMENTS)
        view = MapView(self.main, drive.info.clusters)
        self.main.tabs.select(self.main.tabs.titles[0])
        view.wait_for({drive.runs(path)[0][0] + 1000: CONTIGUOUS for path in ("a\\b\\big.avi", "a\\ten.bin")})
        # The map may still be catching up with the last moves.
        wait_until(lambda: FRAGMENTED not in view.colors(), "no fragmented block on the map")
        after = judges.files(image)
        self.assertEqual((judges.fragmented(after), judges.contents(after)), ({}, judges.contents(before)))
        judges.assert_clean(image)

    def test_check_marks_follow_the_mouse_and_the_keys(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list()
        # A right click on a check box is one on its row, which the menu then acts on.
        files.click_glyph(2, button="right")
        menu = self.gui.popup_menu()
        disabled = {item.text for item in menu.items if item.text and not item.enabled}
        menu.dismiss()
        self.assertEqual((files.selection, disabled), ([2], {"Defragment Checked", "Uncheck Highlighted"}))
        files.select()

        files.click_glyph(1, count=2)
        self.assertEqual((files.selection, files.checked_rows()), ([], [1]))
        self.assertEqual(files.disabled_commands(1), {"Check Highlighted"})

        # A mixed selection follows the row that is clicked, and a uniform one flips.
        files.press_key("Ctrl+A")
        self.assertEqual(files.disabled_commands(1), {"Highlight Folder", "Open Containing Folder"})
        files.click_glyph(1)
        self.assertEqual(files.checked_rows(), [0, 1, 2])
        files.press_key("Ctrl+A", "Space")
        self.assertEqual(files.checked_rows(), [])

        files.click_cell(2)
        files.press_key("Enter")
        wait_until(lambda: files.checked_rows() == [2], "Enter to check the row")
        files.header.click_column(SIZE)
        files.header.click_column(SIZE)
        self.assertEqual((files.names[0], files.checked_rows()), ("c.iso", [0]))
        for rows in [0, 1, 2], []:
            files.header_box.click()
            self.assertEqual(files.checked_rows(), rows)

        # Shift goes down in the list and comes up elsewhere.
        files.press_key("Shift+Tab")
        self.assertFalse(self.main.defragment_button.enabled)
        files.click_cell(0)
        wait_until(lambda: self.main.defragment_button.enabled, "the button to offer the highlighted file")

    def test_a_selected_row_shows_its_check_box_as_it_is(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list()
        files.click_cell(0)
        files.focus()
        pixels = files.pixels()

        def glyph(row):
            middle = files.cell_rect(row).center[1]
            return [line[2:20] for line in pixels[middle - 6:middle + 6]]

        self.assertEqual(glyph(0), glyph(1))

    def test_new_texts_keep_the_headers_alignment_and_sort_arrow(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list()
        files.header.click_column(SIZE)
        lists = (self.main.drive_list.header, files.header)
        before = [(header.titles, header.formats) for header in lists]
        self.assertTrue(any(format & (HDF_SORTUP | HDF_SORTDOWN) for format in before[1][1]))
        self.main.choose("Settings", "Options...")
        self.gui.window("Options", kind=Dialog).answer("OK")
        self.main.settle()
        self.assertEqual([(header.titles, header.formats) for header in lists], before)

    def test_a_sorted_column_keeps_its_whole_title_beside_the_arrow(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list()

        def inked_columns():
            area, pixels = files.header.column_rect(FRAGMENTS), files.header.pixels()
            return {x for line in pixels[area.top:area.bottom] for x in range(area.left, area.right) if max(line[x]) < 100}

        whole = len(inked_columns())
        files.header.click_column(FRAGMENTS)
        self.assertTrue(files.header.formats[FRAGMENTS] & (HDF_SORTUP | HDF_SORTDOWN))
        self.assertGreaterEqual(len(inked_columns()), whole)

    def test_highlighted_rows_show_on_the_map_and_the_button_defragments_them(self):
        drive = self.computer.attach("D", PREPARED)
        files = self.show_list(Excluded1="TYPE|*.log")
        self.assertEqual(files.names, ["b.txt", "c.iso"])
        files.click_cell(1)
        MapView(self.main, CLUSTERS).wait_for({IN_C: FRAGMENTED, IN_B: faded(FRAGMENTED), WHOLE: faded(CONTIGUOUS)})

        drive.allow_moves(0)
        self.main.defragment_button.click()
        drive.wait_for_held_move()
        wait_until(lambda: not files.header_box.enabled, "the list to be locked")
        files.press_key("Up")
        self.assertEqual(files.selection, [1])
        drive.allow_moves()
        self.main.wait_for_end("D", "Defrag Complete")
        files.wait_for(["4", "1"], FRAGMENTS)
        self.assertEqual((drive.fragments("docs\\b.txt"), drive.fragments("c.iso")), (4, 1))

    def test_each_drive_has_its_own_rows_and_layout(self):
        self.computer.attach("D", PREPARED)
        self.computer.attach("E", Memory())
        files = self.show_list("E")
        self.assertEqual((files.names, files.header.children()), (NO_FILES, []))
        self.main.run("D", ANALYZE, until="Analysis Complete")
        self.assertEqual(files.names, BY_FRAGMENTS)
        files.header.click_column(NAME)
        files.set_width(PATH, 300)
        files.click_glyph(0)
        self.assertTrue(self.main.defragment_button.enabled)

        self.main.select_drives("E")
        files.wait_for(NO_FILES)
        self.assertEqual(files.widths[PATH], 212)
        self.assertFalse(self.main.defragment_button.enabled, "the other drive's check marks have survived")
        self.main.select_drives("C")
        files.wait_for([])
        self.main.select_drives("D")
        files.wait_for(["A.log", "b.txt", "c.iso"])
        self.assertEqual(files.widths[PATH], 300)

    def test_the_layout_survives_a_restart_and_a_damaged_one_does_no_harm(self):
        self.computer.attach("C", PREPARED)
        files = self.show_list("C", filelist_columns="77;-3;(9;50);(-1;5);(0;150);(x")
        self.assertEqual((sorted(files.names), files.widths), (sorted(BY_FRAGMENTS), [150, 28, 70, 70, 212]))
        files.header.click_column(SIZE)
        files.set_width(PATH, 300)
        self.main.quit()
        self.assertEqual(self.stored_settings()["filelist_columns"], "3;2;(0;150);(1;28);(2;70);(3;70);(4;300);")

        files = self.show_list("C")
        self.assertEqual((files.names, files.widths), (["A.log", "b.txt", "c.iso"], [150, 28, 70, 70, 300]))

    def test_a_list_that_cannot_be_saved_is_reported(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list()
        files.choose_for(0, SAVE)
        dialog = self.gui.file_dialog()
        self.assertEqual(dialog.child(class_name="Edit").text, "fragmented_files.txt")
        self.computer.detach("D")
        wait_until(lambda: self.main.letters == "C", "the drive to go")
        dialog.enter("C:\\list.txt")
        self.answer("Exception: ", "OK")
        self.assertFalse(self.computer.host_path("C:\\list.txt").exists())

    def test_every_save_command_is_logged_and_only_one_from_a_menu_or_a_key_opens_the_dialog(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list(arguments=["/debug2"])
        files.parent.post(WM_COMMAND, 1 << 16 | SAVE_LIST, files)
        self.assertEqual(self.gui.windows(class_name="#32770"), [])
        files.parent.post(WM_COMMAND, SAVE_LIST)
        self.gui.file_dialog().answer("Cancel")

        said = f"wNotifyCode: 1, wID: {SAVE_LIST}, hWndCtl: {files.handle}.", f"wNotifyCode: 0, wID: {SAVE_LIST}, hWndCtl: 0."
        wait_until(lambda: all(self.logged(line) for line in said), "both commands to be logged")
        self.assertEqual([self.logged(line) for line in said],
                         [["CGeneralFileListForm<class CFilesListViewImpl>::OnFileListSaveToTextFile"]] * 2)

    def test_checked_files_are_defragmented_also_when_the_progress_window_cannot_be_made(self):
        drive = self.computer.attach("D", PREPARED)
        files = self.show_list()
        self.computer.set_switch("modeless-dialog-error", 8)  # ERROR_NOT_ENOUGH_MEMORY
        files.check_row(files.find_row("b.txt"))
        files.choose_for(0, "Defragment Checked")
        wait_until(lambda: drive.fragments("docs\\b.txt") == 1, "the checked file to be defragmented")
        self.main.wait_until_idle()
        self.assertEqual(self.gui.message_boxes(), [])

    def test_a_save_dialog_that_fails_says_so(self):
        self.computer.attach("D", PREPARED)
        files = self.show_list()
        for error, words in ((0x3003, "The path is too long"), (0xFFFF, "The file dialog failed")):
            self.computer.set_switch("save-dialog-error", hex(error))
            files.choose_for(0, SAVE)
            self.answer(words, "OK")

    def test_a_click_on_a_block_lists_its_files_and_fades_the_others(self):
        drive = self.computer.attach("D", PREPARED)
        self.show_list()
        view = MapView(self.main, CLUSTERS)
        view.wait_for_tip(SHARED, "2 files are in the block. Click to view the file list.")
        view.click(SHARED)
        wait_until(lambda: self.main.tabs.selection == "Highlighted", "the page to come up")
        files = self.main.child(id=FileList.ID, kind=FileList)
        wait_until(lambda: sorted(files.names) == ["x.txt", "y.txt"], "the block's files")
        self.assertEqual(files.column(PATH), ["D:\\shared\\"] * 2)
        view.wait_for({IN_C: faded(FRAGMENTED), WHOLE: faded(CONTIGUOUS)})
        files.header_box.click()

        view.click(IN_C)
        files.wait_for(["c.iso"])
        self.assertEqual(files.checked_rows(), [])
        view.wait_for({IN_C: FRAGMENTED, IN_B: faded(FRAGMENTED)})
        files.choose_for(0, "Defragment Highlighted")
        self.main.wait_for_end("D", "Defrag Complete")
        self.assertEqual((drive.fragments("docs\\b.txt"), drive.fragments("c.iso")), (4, 1))
