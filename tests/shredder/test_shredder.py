import os
import re

from tests.harness import drives
from tests.harness.gui import Gui
from tests.harness.gui_controls import Dialog, ListView, ProgressBar, Tabs
from tests.harness.sandbox import Sandbox, SandboxTest
from tests.harness.waiting import wait_until
from tests.shredder.scratch import SECRET, FlushGate, bytes_in, folder_drive, make_file, witness

FAMILY_KEY = "HKCU\\Software\\FenwoldSoft\\Fenwold Radavozav"
GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING = 0x80000000, 1, 3
PROCESS_TERMINATE, ACCESS_VIOLATION = 1, 0xC0000005
LVM_GETITEMRECT, LVIR_ICON, PASSES = 0x100E, 1, 1016


class ShredderTest(SandboxTest):
    def setUp(self):
        self.box = self.sandbox(display=Sandbox.PRIVATE_DISPLAY)

    def start(self, *arguments, title="Secure Delete", **options):
        self.process = self.box.start("shredder", *arguments, **options)
        self.gui = Gui(self.box)
        self.main = self.gui.window(title)
        self.tree = self.main.child(kind=ListView)

    def assert_listed(self, *names):
        wait_until(lambda: self.main.enabled and self.tree.column(0) == list(names), f"the rows {names}")


class Gathering(ShredderTest):
    def test_paths_arrive_by_command_line_dialogs_and_drop(self):
        long_path = "C:\\data\\" + ("n" * 100 + "\\") * 3 + "long.txt"
        for path in ("C:\\data\\a.txt", "C:\\data\\b.txt", "C:\\data\\ā.txt", "C:\\more\\c.txt", long_path):
            make_file(self.box, path)
        self.start("a.txt\r\nmissing.txt", "b.txt", cwd="C:\\data")
        self.assertEqual(self.tree.rows[0][:2], ["C:\\data\\a.txt", "10.74 KB"])

        self.main.press("Add File(s)")
        dialog = self.gui.file_dialog()
        self.assertEqual((dialog.text, dialog.children(re.compile("read-only"))), ("Add File(s)", []))
        dialog.enter("A.TXT", "ā.txt")
        self.assert_listed("C:\\data\\a.txt", "C:\\data\\ā.txt")
        self.main.press("Add Folder")
        self.gui.folder_dialog().enter("C:\\more")
        self.assert_listed("C:\\data\\a.txt", "C:\\data\\ā.txt", "C:\\more")
        tabs = self.main.child(kind=Tabs)
        tabs.select("Wipe Free Space")
        self.main.drop_files("C:\\data\\a.txt", long_path)
        self.assertEqual(tabs.selection, "Secure Delete")
        self.assert_listed("C:\\data\\a.txt", "C:\\data\\ā.txt", "C:\\more", "C:\\data\\a.txt", long_path)

    def test_a_file_that_refuses_attribute_queries_is_listed_from_its_folder(self):
        # Windows answers no attribute query about a paging file in use, but lists it in its folder.
        self.box.attach("D", drives.Memory(files={"pagefile.sys": [(100, 10)], "other.sys": [(200, 10)]}))
        self.start("D:\\pagefile.sys\nD:\\*.sys\nD:\\other.sys")
        self.assert_listed("D:\\pagefile.sys", "D:\\other.sys")
        paging_file, other = self.tree.rows
        self.assertEqual(paging_file[1:], other[1:])
        self.assertEqual(other[1], "40.00 KB")
        self.assertRegex(other[3], r"\d\d:\d\d$")

    def test_a_selected_row_shows_its_icon_as_it_is(self):
        for name in "ab":
            make_file(self.box, f"C:\\data\\{name}.txt")
        self.start("C:\\data\\a.txt\nC:\\data\\b.txt")
        self.tree.select(0)
        self.tree.focus()
        icons = []
        for row in range(2):
            self.tree.send(LVM_GETITEMRECT, row, rect := self.tree.struct("iiii", LVIR_ICON))
            left, top, right, bottom = rect.values
            icons.append([line[left:right] for line in self.tree.pixels()[top:bottom]])
        self.assertEqual(icons[0], icons[1])

    def test_the_pass_count_keeps_its_frame_when_the_window_grows(self):
        self.start()
        field = self.main.child(id=PASSES)

        def drawn():
            self.main.pixel(0, 0)
            return self.gui.display.pixels(field.rect)

        before = drawn()
        self.main.resize(self.main.rect.width + 200, self.main.rect.height + 150)
        wait_until(lambda: drawn() == before, "the field to be drawn whole where it has gone")

    def test_folders_open_on_demand_and_only_entries_can_be_removed(self):
        make_file(self.box, "C:\\data\\sub\\inner.txt")
        self.start("C:\\data")
        self.assertEqual([row[:3] for row in self.tree.rows], [["C:\\data", "", "Folder"]])
        self.tree.click_cell(0, count=2)
        self.assert_listed("C:\\data", "sub")
        self.assertEqual(self.tree.rows[1][:3], ["sub", "", "Folder"])
        self.tree.click_cell(1, count=2)
        self.assert_listed("C:\\data", "sub", "inner.txt")
        self.tree.press_key("Left")
        self.assert_listed("C:\\data", "sub")
        self.assertFalse(self.main.child("Remove").enabled)

        self.tree.click_cell(0)
        self.main.press("Remove")
        self.assert_listed()
        wait_until(lambda: not self.main.child("Delete!").enabled, "Delete! to be disabled")
        self.assertTrue(self.box.host_path("C:\\data\\sub\\inner.txt").exists())


class Shredding(ShredderTest):
    def list_three_files(self):
        self.paths = [f"C:\\data\\{name}.txt" for name in "abc"]
        self.files = [make_file(self.box, path) for path in self.paths]
        self.start("\n".join(self.paths))

    def delete(self):
        self.main.press("Delete!")
        self.gui.message_box("Warning").answer("Yes")
        return self.gui.window("Shredding", kind=Dialog)

    def read_and_close(self, dialog):
        dialog.child("Close")
        lines = dialog.child(class_name="Edit").text.splitlines()
        dialog.answer("Close")
        return lines

    def test_destroys_the_entries_and_nothing_else(self):
        file = make_file(self.box, "C:\\data\\ā.txt")
        read_only = make_file(self.box, "C:\\data\\my folder\\read-only.txt")
        spared = [make_file(self.box, "C:\\data\\a.txt"), make_file(self.box, "C:\\outside\\target.txt")]
        read_only.chmod(0o444)
        (read_only.parent / "link").symlink_to(spared[1].parent)
        witnesses = [witness(self.box, file), witness(self.box, read_only)]
        self.start("C:\\data\\ā.txt\nC:\\data\\my folder\\")
        self.main.press("Delete!")
        self.gui.message_box().answer("No")
        self.assertFalse(self.gui.windows("Shredding"))

        self.main.child(class_name="Edit").set_text("2")
        gate = FlushGate(self.box)
        dialog = self.delete()
        gate.advance()
        gate.advance()
        self.assertEqual(witnesses[0].read_bytes(), b"\xaa" * len(SECRET))
        wait_until(lambda: dialog.child(kind=ProgressBar).position > 0, "the gauge to move")
        gate.open()
        self.assert_listed()
        self.assertEqual(len(gate.processes), 4, "two passes over two files")
        self.assertEqual(os.listdir(file.parent), ["a.txt"])
        self.assertEqual([path.read_bytes() for path in witnesses + spared], [b"", b"", SECRET, SECRET])

    def test_a_locked_file_fails_its_entry_alone(self):
        locked = make_file(self.box, "C:\\data\\folder\\ā locked")
        others = [make_file(self.box, f"C:\\data\\{name}") for name in ("first", "folder\\a", "folder\\ž", "last\\x")]
        self.start("C:\\data\\first\nC:\\data\\folder\nC:\\data\\last")
        self.gui.driver.call("kernel32.CreateFileW", "C:\\data\\folder\\ā locked", GENERIC_READ, FILE_SHARE_READ, 0,
                             OPEN_EXISTING, 0, 0)
        self.tree.click_cell(2, count=2)
        self.assert_listed("C:\\data\\first", "C:\\data\\folder", "C:\\data\\last", "x")
        self.tree.click_cell(1, count=2)
        wait_until(lambda: len(self.tree.column(0)) == 7, "the folder to open")

        lines = self.read_and_close(self.delete())
        self.assertRegex(lines.pop(2), r"^  Error: C:\\data\\folder\\ā locked: \w")
        self.assertEqual(lines, ["Shredding C:\\data\\first ...  Done", "Shredding C:\\data\\folder ...",
                                 "Shredding C:\\data\\last ...  Done"])
        # The folder that failed stays open, with what is left of it.
        self.assert_listed("C:\\data\\folder", "ā locked")
        self.tree.click_cell(0, count=2)
        self.assert_listed("C:\\data\\folder")
        self.assertEqual((locked.read_bytes(), [path for path in others if path.exists()]), (SECRET, []))

    def test_a_crash_is_a_failure_and_cancel_then_leaves_a_working_close_button(self):
        self.list_three_files()
        gate = FlushGate(self.box)
        dialog = self.delete()
        tool = self.gui.driver.call("kernel32.OpenProcess", PROCESS_TERMINATE, False, gate.advance())
        self.gui.driver.call("kernel32.TerminateProcess", tool, ACCESS_VIOLATION)
        gate.advance()
        dialog.press("Cancel")
        gate.open()
        dialog.child("Close")
        self.assertEqual(dialog.child(class_name="Edit").text.splitlines()[1:],
                         ["  Error: vrd.exe ended with exit code 0xC0000005.", "Shredding C:\\data\\b.txt ...  Done"])
        self.assertEqual(dialog.focused.text, "Close")
        self.gui.press_key("Enter")
        dialog.wait_closed()
        self.assert_listed(self.paths[0], self.paths[2])

    def test_output_that_cannot_be_read_fails_the_entry_and_leaves_the_dialog_closable(self):
        self.list_three_files()
        self.box.set_switch("pipe-reads-fail")
        lines = self.read_and_close(self.delete())
        self.assertEqual(lines[1::2], ["  Error reading STDOUT pipe : 109 (vrd.exe)"] * 3)
        self.assert_listed(*self.paths)

    def test_cancel_lets_the_running_entry_finish_and_closing_is_refused_until_then(self):
        self.list_three_files()
        gate = FlushGate(self.box)
        dialog = self.delete()
        gate.advance()
        dialog.close()
        dialog.press("Cancel")
        self.assertTrue(dialog.visible)
        self.assertFalse(dialog.child("Cancel").enabled)
        gate.open()
        self.assert_listed(*self.paths[1:])
        self.assertEqual([file.exists() for file in self.files], [False, True, True])

    def test_a_missing_tool_is_reported_once_for_each_entry_and_for_a_wipe(self):
        (self.box.program_folder / "vrd.exe").unlink()
        self.list_three_files()
        self.assertEqual(self.read_and_close(self.delete())[1::2], ["  Error creating process : 2 (vrd.exe)"] * 3)
        self.assert_listed(*self.paths)

        self.main.child(kind=Tabs).select("Wipe Free Space")
        self.main.press("Wipe Now")
        box = self.gui.message_box("Warning")
        self.assertEqual(box.message, "\r\nError creating process : 2 (vrd.exe)")
        box.answer("OK")
        self.assertIn("Wipe Now", self.main.texts)


class Wiping(ShredderTest):
    def begin_wiping_d_and_e(self):
        self.folders = [folder_drive(self.box, letter, 4) for letter in "DE"]
        folder_drive(self.box, "F", 4, kind=drives.REMOVABLE)
        self.gate = FlushGate(self.box)
        self.start()
        self.main.child(kind=Tabs).select("Wipe Free Space")
        self.drives = self.main.child(kind=ListView)
        self.drives.check_row(0, False)
        self.main.press("Wipe Now")
        self.gate.advance()
        self.assertEqual(self.megabytes_used(), [4, 0])

    def megabytes_used(self):
        return [bytes_in(folder) / 2**20 for folder in self.folders]

    def wait_for_fillers_to_go(self):
        wait_until(lambda: not any(map(os.listdir, self.folders)), "the fillers to go")

    def test_checked_drives_are_wiped_in_turn(self):
        self.begin_wiping_d_and_e()
        self.assertEqual(self.drives.rows[1:], [["(D:)", "4.00 MB", "4.00 MB"], ["(E:)", "4.00 MB", "4.00 MB"]])
        self.assertIn("Wiping the free space on : D:\\", self.main.texts)
        self.assertFalse(self.drives.enabled)

        self.gate.advance()
        self.assertEqual(self.megabytes_used(), [0, 4])
        self.gate.open()
        self.gui.message_box("Information").answer("OK")
        self.assertEqual(self.megabytes_used(), [0, 0])
        self.assertTrue(self.drives.enabled)

    def test_stopping_or_closing_leaves_no_filler_and_the_next_drive_alone(self):
        self.begin_wiping_d_and_e()
        self.main.press("Stop")
        box = self.gui.message_box("Warning")
        self.assertIn("stopped", box.message)
        box.answer("OK")
        self.wait_for_fillers_to_go()

        self.main.press("Wipe Now")
        self.gate.advance()
        self.assertEqual(self.megabytes_used(), [4, 0])
        self.main.press("Close")
        self.assertEqual(self.process.wait().code, 0)
        self.wait_for_fillers_to_go()

    def test_enter_presses_the_button_of_the_page(self):
        self.start()
        self.main.child(kind=Tabs).select("Wipe Free Space")
        self.main.child(kind=ListView).check_row(0, False)
        self.main.child("Wipe Now").press_key("Enter")
        self.gui.message_box("Information").answer("OK")


class Texts(ShredderTest):
    def test_the_chosen_language_is_used_and_a_missing_one_falls_back_to_english(self):
        language = make_file(self.box, "C:\\Korvane\\languages\\other.lng", b"22001 = Cut & run\r\n")
        self.box.reg("add", FAMILY_KEY, "/v", "Language", "/d", "other.lng")
        self.box.reg("add", f"{FAMILY_KEY}\\Settings", "/v", "BackupsMax", "/t", "REG_DWORD", "/d", "5")
        self.start(title="Cut & run")
        self.assertEqual(self.main.child(kind=Tabs).titles, ["Cut && run", "Wipe Free Space"])
        self.main.close()
        self.process.wait()

        language.unlink()
        self.box.start("shredder")
        self.gui.window("Secure Delete")
        values = dict(re.findall(r"(\w+) +REG_\w+ +(\S+)", self.box.reg("query", FAMILY_KEY, "/s").output))
        self.assertEqual(values, {"Language": "english.lng", "Skin": "C:\\Korvane\\skins\\Default\\skin.ini",
                                  "BackupsMax": "0x5", "BackupsDelete": "0x1"})

    def test_f1_opens_the_help(self):
        self.assertIn(b"/File_Shredder.htm", (self.box.program_folder / "help.chm").read_bytes())
        self.start()
        self.main.press_key("F1")
        self.gui.window("File Shredder")

    def test_start_up_ends_with_the_error_when_english_is_missing(self):
        (self.box.program_folder / "languages/english.lng").unlink()
        process = self.box.start("shredder")
        box = Gui(self.box).message_box()
        self.assertIn("languages\\english.lng", box.message)
        box.answer("OK")
        self.assertEqual(process.wait().code, 1)
