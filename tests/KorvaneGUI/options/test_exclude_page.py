from tests.harness.gui_controls import Dialog, ListBox, ListView
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.korvane import ANALYZE, DEFRAGMENT, scattered_drive
from tests.KorvaneGUI.options.defrag_pages import DefragPagesTest

MASKS, BROWSE_FILE, BROWSE_FOLDER = 1059, 1064, 1065
BM_CLICK = 0x00F5


class ExcludePageTest(DefragPagesTest):
    def test_excluded_files_leave_the_list_and_are_not_moved(self):
        excluded = ["a.zip", "flat\\b.txt", "deep\\c.txt", "deep\\sub\\d.txt"]
        paths = [*excluded, "e.txt", "flat\\sub\\f.txt"]
        drive = self.computer.attach("D", scattered_drive(paths))
        runs = [drive.runs(path) for path in excluded]
        self.store_settings(Excluded1="PATH|R|D:\\deep|*", Excluded2="PATH|R|D:\\flat|*")
        main = self.start()
        main.run("D", ANALYZE, until="Analysis Complete")
        main.tabs.select("File list")
        file_list = wait_until(lambda: [view for view in main.children(kind=ListView) if view != main.drive_list],
                               "the file list")[0]
        wait_until(lambda: file_list.count == 2, "a.zip and e.txt to be listed")

        sheet = self.open_page(main, "Exclude")
        dialog = self.edit(sheet, "D:\\flat\\*")
        dialog.press("Recurse Subfolders")
        dialog.answer("OK")
        self.add_types(sheet, "*.zip")
        sheet.answer("OK")
        wait_until(lambda: sorted(cell for row in file_list.rows for cell in row if cell in ("e.txt", "f.txt", "a.zip"))
                   == ["e.txt", "f.txt"] and file_list.count == 2, "the list to follow the rules")

        main.run("D", DEFRAGMENT, until="Defrag Complete")
        self.assertEqual([drive.runs(path) for path in excluded], runs)
        self.assertEqual([path for path in paths if drive.fragments(path) > 1], excluded)
        self.assert_stored(Excluded1="TYPE|*.zip", Excluded2="PATH|R|D:\\deep|*", Excluded3="PATH|N|D:\\flat|*")

    def test_paths_are_browsed_for_duplicates_refused_and_nothing_kept_on_cancel(self):
        self.store_settings(Excluded1="TYPE|*.zip")
        main = self.start()
        sheet = self.open_page(main, "Exclude")
        self.add_types(sheet, "*.ZIP")
        self.answer("Entry for the selected file/folder already exists", "OK")
        self.add_path(sheet, "Drive or Folder", BROWSE_FOLDER, self.gui.folder_dialog, "C:\\windows")
        self.add_path(sheet, "File", BROWSE_FILE, self.gui.file_dialog, "C:\\windows\\win.ini")
        rules = sheet.child(kind=ListBox)
        rules.select("*.zip")
        sheet.press("Delete")
        self.answer("Are you sure you want to delete selected entry?", "Yes")
        self.assertEqual(rules.items, ["C:\\windows\\*", "C:\\windows\\win.ini"])
        self.assertFalse(sheet.child("Delete").enabled)
        sheet.answer("Cancel")
        main.quit()
        self.assert_stored(Excluded1="TYPE|*.zip", Excluded2=None)

    def test_a_rule_for_all_drives_is_listed_first_and_never_covers_every_file(self):
        self.store_settings(Excluded1="PATH|R|C:\\data|*.z", Excluded2="FILE|C:\\a.txt")
        sheet = self.open_page(self.start(), "Exclude")
        dialog = self.edit(sheet, "C:\\data\\*.z")
        dialog.press("All Drives")
        masks = dialog.child(id=MASKS)
        masks.press_key("End", "Backspace", "Backspace")
        self.assertEqual((masks.text, masks.enabled, dialog.child("OK").enabled), ("*", True, False))
        masks.type(".zip")
        dialog.answer("OK")
        self.assertEqual(sheet.child(kind=ListBox).items, ["*.zip", "C:\\a.txt"])

    def edit(self, sheet, line):
        sheet.child(kind=ListBox).select(line)
        return self.open_dialog(sheet, "Edit", "Exclude")

    def add_types(self, sheet, masks):
        dialog = self.open_dialog(sheet, "Add", "Exclude")
        dialog.child(id=MASKS).type(masks)
        dialog.answer("OK")

    def add_path(self, sheet, kind, browse_button, find_browser, path):
        dialog = self.open_dialog(sheet, "Add", "Exclude")
        dialog.press(kind)
        self.assertFalse(dialog.child("OK").enabled)
        dialog.child(id=browse_button).click()
        find_browser().enter(path)
        dialog.answer("OK")

    def test_the_rule_dialog_opens_near_the_sheet_and_wholly_on_the_screen(self):
        sheet = self.open_page(self.start(), "Exclude")
        screen_width, screen_height = (sheet.call("GetSystemMetrics", metric) for metric in (0, 1))
        for x, y in ((screen_width - 60, screen_height - 60), (-sheet.rect.width + 60, 0)):
            sheet.call("SetWindowPos", sheet, 0, x, y, 0, 0, 0x15)  # No size, z-order or activation change.
            sheet.child("Add").post(BM_CLICK)  # The mouse can't reach a button off the screen.
            dialog = self.gui.window("Exclude", kind=Dialog)
            self.assertTrue(0 <= dialog.rect.left and dialog.rect.right <= screen_width, dialog.rect)
            self.assertTrue(0 <= dialog.rect.top and dialog.rect.bottom <= screen_height, dialog.rect)
            dialog.answer("Cancel")
