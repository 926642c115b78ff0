from tests.harness.drives import Memory
from tests.harness.gui_controls import Dialog, ListView
from tests.KorvaneGUI.korvane import DEFRAGMENT
from tests.KorvaneGUI.options.defrag_pages import DefragPagesTest

MOVE_LARGE_FILES = "Move large files to end of drive during whole drive defrag"
ONLY_SELECTED = "Move only selected file types:"
KEEP_LARGE_FILES = "Do not move 'Large Files' during Defrag Freespace"
MINIMUM_SIZE, NAME, MASKS = 1051, 1058, 1059


class DefragPageTest(DefragPagesTest):
    def test_large_files_of_the_checked_categories_end_at_the_end_of_the_drive(self):
        files = {"large.avi": [(100, 300), (500, 300)], "large.zip": [(900, 600)], "large.txt": [(1600, 600)],
                 "small.avi": [(2300, 100), (2500, 100)]}
        drive = self.computer.attach("D", Memory(8192, files))
        main = self.start()
        sheet = self.open_page(main, "Defragment")
        categories = sheet.child(kind=ListView)
        sheet.press(MOVE_LARGE_FILES)
        self.assertFalse(categories.enabled)
        sheet.child(id=MINIMUM_SIZE).set_text("2")
        sheet.press(ONLY_SELECTED)
        sheet.press(KEEP_LARGE_FILES)
        categories.check_row(categories.find_row("Archives", column=1), False)
        sheet.answer("OK")

        main.run("D", DEFRAGMENT, until="Defrag Complete")
        self.assertEqual([name for name in files if drive.runs(name)[0][0] > 7000], ["large.avi"])
        self.assert_stored(MoveLargeFilesToEndOfDrive=1, MinLargeFileSize=2, MoveOnlySelectedLargeFileCategories=1,
                           DefragFreeSpaceMoveLargeFiles=1,
                           LargeFilesCategories="Movie files;1|Disk images;1|Archives;0")

    def test_switches_that_the_user_leaves_alone_are_stored_back_as_they_were(self):
        odd = 0xFFFFFFFF  # -1, as another program may have stored it.
        switches = ("UpdateCheck", "ShowCleanupPrompt", "MoveOnlySelectedLargeFileCategories",
                    "DefragFreeSpaceMoveLargeFiles")
        self.store_settings(MoveLargeFilesToEndOfDrive=0, **dict.fromkeys(switches, odd))
        main = self.start()
        sheet = self.open_page(main, "Defragment")
        sheet.press(MOVE_LARGE_FILES)
        sheet.answer("OK")
        main.quit()
        self.assert_stored(MoveLargeFilesToEndOfDrive=1, **dict.fromkeys(switches, odd))

    def test_categories_are_added_edited_and_removed_and_kept_only_on_ok(self):
        self.store_settings(MoveLargeFilesToEndOfDrive=1, MoveOnlySelectedLargeFileCategories=1)
        main = self.start()
        sheet = self.open_page(main, "Defragment")
        sheet.press("Edit")
        self.answer("You have to select a row", "OK")
        sheet.child(id=MINIMUM_SIZE).type("9999999")
        self.answer("Value is too large", "OK")
        self.assertEqual(sheet.child(id=MINIMUM_SIZE).text, "2147483646")
        self.remove(sheet, row=0, answer="Yes")
        sheet.answer("Cancel")

        sheet = self.open_page(main, "Defragment")
        categories = sheet.child(kind=ListView)
        self.remove(sheet, row=0, answer="No")
        self.remove(sheet, row=1, answer="Yes")
        dialog = self.open_dialog(sheet, "Add", "Add category")
        dialog.child(id=NAME).set_text("ARCHIVES")
        dialog.press("Add")
        self.answer("Category 'Archives' already exists", "OK")
        dialog.child(id=NAME).set_text("Everything")
        dialog.answer("Add")
        categories.click_cell(2, 1, count=2)
        dialog = self.gui.window("Edit category", kind=Dialog)
        dialog.child(id=MASKS).set_text("*.avi | *.ogv")
        dialog.answer("Apply")
        self.assertEqual(categories.column(2), ["*.arj *.tar *.rar *.zip *.cab", "*.*", "*.avi *.ogv"])
        sheet.answer("OK")

        main.quit()
        self.assert_stored(MinLargeFileSize=250, LargeFilesCategories="Movie files;1|Everything;0|Archives;1",
                           LargeFilesExtensions="*.avi|*.ogv<*.*<*.arj|*.tar|*.rar|*.zip|*.cab")

    def remove(self, sheet, row, answer):
        sheet.child(kind=ListView).click_cell(row, 1, button="right")
        self.gui.popup_menu().choose("Remove Entry")
        self.answer("Are you sure you want to remove selected category?", answer)
