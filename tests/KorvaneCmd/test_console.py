import re
import shutil

from tests.harness import drives
from tests.harness.sandbox import SandboxTest

E_INVALIDARG, INVALID_DRIVE, FILE_NOT_FOUND = 0x80070057, 0x8007000F, 0x80070002
ELEVATION_REQUIRED = 740
PREPARING = "Preparing for processing:"


def small_drive():
    """A quarter of what it holds is fragmented."""
    return drives.Memory(1000, {"base": [(0, 60)], "docs\\a.txt": [(100, 10), (200, 10)],
                                "docs\\deep\\b.txt": [(300, 5), (400, 5)], "docs\\c.dat": [(500, 30)], "empty\\": []})


def without_progress(output):
    return [line for line in output.splitlines() if not re.search(r" \(\d+%\)$", line)]


class Console(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()

    def kr(self, *arguments):
        result = self.computer.run_for_whole_code("kr", *arguments)
        return result.code, without_progress(result.output)

    def test_bad_command_line_prints_the_usage_under_the_programs_name(self):
        code, usage = self.kr("/?")
        self.assertEqual((code, len(usage)), (E_INVALIDARG, 50))
        self.assertEqual(usage[:8], ["Korvane (Command-Line Version)", "", "Usage:", "kr /?", "kr /L [/debug]",
                                     "kr <drive> [/debug] [/Shutdown] [/fs | /fsaf] [/QD]",
                                     "           [[/Large <file type> <size>] ...] ",
                                     "kr <item> [<item>] [/S] [/debug] [/Shutdown]"])
        self.assertEqual(usage[46], 'kr "C:\\Windows\\*.exe" /Shutdown')
        self.assertEqual(self.kr("D:", "/QD", "/Large", "*.iso", "1"),
                         (E_INVALIDARG, ["", "Large option cannot be used simultaneously with QD option", "", *usage]))

        shutil.copy(self.computer.program_folder / "kr.exe", self.computer.program_folder / "tidy.1.exe")
        renamed = self.computer.run("tidy.1").output.splitlines()
        self.assertEqual(renamed[3], "tidy.1 /?")
        self.assertEqual(renamed[6].index("[[/Large"), renamed[5].index("[/debug]"))

    def test_standard_user_is_turned_away_before_anything_moves(self):
        drive = self.computer.attach("D", small_drive())
        self.computer.set_switch("standard-user")
        code, lines = self.kr("D:")
        self.assertEqual((code, drive.moves), (ELEVATION_REQUIRED, 0))
        self.assertRegex(lines[0], r"^Access Denied\. Administrator permissions .* to complete these tasks\.$")

    def test_drives_are_listed_also_with_the_log_on_the_console(self):
        self.computer.attach("D", small_drive())
        self.computer.attach("E", drives.Memory(100_000, fat=True), kind=drives.REMOVABLE)
        self.computer.attach("N", drives.Memory(), kind=drives.REMOTE)
        code, lines = self.kr("/L", "/debug", "/console")
        self.assertEqual((code, lines[:3]),
                         (0, ["Supported drives:", "", "Drive   Type      FS                Size          Free"]))
        self.assertEqual(lines[4:], ["D       Fixed     NTFS           4096000       3604480",
                                     "E       Removable FAT32        409600000     409600000"])
        [log] = self.computer.program_folder.glob("kr.exe.[[]1_0_0]*.txt")
        self.assertIn("FileVersion: 1.0.0.0", log.read_text())

    def test_run_prints_its_steps_and_shuts_down_when_asked(self):
        self.computer.attach("D", small_drive())
        analysis = ["Building File List Started", "Building File List Complete"]
        self.assertEqual(self.kr("d:", "/ts"),
                         (0, ["Running from task schedule", *analysis, "25% of the drive is fragmented",
                              "Defragmenting drive D:", "Defrag Started", "Defrag Complete", "Finish"]))
        self.assertEqual(self.computer.recorded_calls(), [])
        self.assertEqual(self.kr("D:", "/fs", "/Shutdown"),
                         (0, [*analysis, "0% of the drive is fragmented", "Defrag freespace on drive D:",
                              "Freespace Defrag Started", "Freespace Defrag Complete", "Finish", "Shutting down..."]))
        self.assertEqual(self.computer.recorded_calls(), ["InitiateSystemShutdown seconds=0 force=0 restart=0"])

    def test_items_are_expanded_and_entered_as_deep_as_asked(self):
        drive = self.computer.attach("D", small_drive())
        code, lines = self.kr("d:\\docs\\*.dat", "D:\\docs\\")
        self.assertEqual((code, lines[-1]), (0, "Finish"))
        self.assertEqual(lines[:4], [PREPARING, 'File:   "d:\\docs\\c.dat"', 'Folder: "D:\\docs"',
                                     "Defragmenting files on drive D:"])
        self.assertEqual((drive.fragments("docs\\a.txt"), drive.fragments("docs\\deep\\b.txt")), (1, 2))

        self.assertEqual(self.kr("D:\\", "/S")[1][1], 'Folder: "D:\\"')
        self.assertEqual(drive.fragments("docs\\deep\\b.txt"), 1)

    def test_what_cannot_be_worked_on_gives_its_message_and_exit_code(self):
        drive = self.computer.attach("D", small_drive())
        file_line = 'File:   "D:\\docs\\a.txt"'
        for arguments, code, lines in [
            (["Q:", "/Shutdown"], INVALID_DRIVE, ["ERROR: Invalid drive q:!"]),
            (["/fs"], INVALID_DRIVE, ["ERROR: Invalid drive ?:!"]),
            (["D:\\docs\\a.txt", "none"], FILE_NOT_FOUND, [PREPARING, file_line, 'ERROR: Cannot find file: "none".']),
            (["D:\\empty\\*"], FILE_NOT_FOUND, [PREPARING, 'ERROR: Cannot find file: "D:\\empty\\*".']),
            (["D:\\docs\\a.txt", "kr.exe"], E_INVALIDARG,
             [PREPARING, file_line, "ERROR: All files must be on the same volume."]),
            (["\\\\server\\share"], E_INVALIDARG, [PREPARING, 'ERROR: Invalid path: "\\\\server\\share".']),
        ]:
            with self.subTest(arguments):
                self.assertEqual(self.kr(*arguments), (code, lines))
        self.assertEqual((drive.moves, self.computer.recorded_calls()), (0, []))

    def test_a_drive_that_fails_to_list_an_item_gives_the_error_that_happened(self):
        for error, code in [(1117, 0x8007045D), (21, 0x80070015)]:
            with self.subTest(error=error):
                drive = self.computer.attach("D", small_drive())
                drive.fail(drives.Call.LIST, error=error)
                code_seen, lines = self.kr("D:\\docs", "/S")
                self.assertEqual((code_seen, drive.moves), (code, 0))
                self.assertTrue(lines[-1].startswith("ERROR: ") and "Cannot find" not in lines[-1], lines)

    def test_failure_of_the_engine_reaches_the_exit_code(self):
        for error, code in [(1117, 0x8007045D), (23, 0x80070017)]:
            for arguments in [("D:",), ("D:\\docs", "/S")]:
                with self.subTest(error=error, arguments=arguments):
                    self.computer.attach("D", small_drive()).fail(drives.Call.READ_VOLUME, times=drives.FOREVER,
                                                                  error=error)
                    code_seen, lines = self.kr(*arguments)
                    self.assertEqual(code_seen, code)
                    self.assertIn("Building File List Failed", lines)
                    self.assertTrue(lines[-1].startswith("ERROR: "), lines)

        self.computer.attach("D", small_drive()).fail(drives.Call.OPEN_VOLUME, times=drives.FOREVER, error=5)
        code, lines = self.kr("D:")
        self.assertEqual((code, lines[-1]), (0x80070005, "ERROR: Access denied."))

    def test_a_file_that_the_drive_leaves_in_more_pieces_is_named(self):
        drive = self.computer.attach("D", drives.Memory(24_000, {"base": [(0, 100)],
                                                                 "big": [(100, 4500), (9000, 4500)]}))
        drive.fail(drives.Call.MOVE, nth=2, times=drives.FOREVER)
        code, lines = self.kr("D:", "/QD")
        self.assertEqual((code, drive.fragments("big")), (0x8007045D, 3))
        self.assertEqual(lines[-2], 'ERROR: File "D:\\big" is left in more pieces than it had.')
        self.assertTrue(lines[-1].startswith("ERROR: "), lines)

    def test_schedules_are_removed_even_by_a_standard_user(self):
        for letter in "AZ":
            self.assertEqual(self.computer.run("WorkItems", "add", letter, "/ts").output, "saved\n")
        self.computer.set_switch("standard-user")
        self.computer.set_switch("scheduler-refuses", "CoCreateInstance")
        self.assertEqual(self.kr("/remove_schedules"), (0x80070005, ["ERROR: Access denied."]))
        self.computer.set_switch("scheduler-refuses", None)
        self.assertEqual(self.kr("/remove_schedules"), (0, []))
        self.assertEqual([self.computer.run("WorkItems", "show", letter).output for letter in "AZ"], ["", ""])
