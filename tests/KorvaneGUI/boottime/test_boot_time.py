"""Boot-time defragmentation, from the menu or the command line to the run at the next start."""

from tests.harness import images, judges
from tests.harness.drives import Memory
from tests.harness.images import File
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.boottime.session_manager import SessionManager
from tests.KorvaneGUI.korvane import KorvaneTest

MENU = ("Settings", "Boot Time Defrag")
DISABLED, ONCE, EVERY_TIME = "Disabled", "Run Once", "Run Every Time"
ENABLED = "Boot Time Defrag has been enabled.  Would you like to reboot now?"
DEBUG_ENABLED = "will run in debug mode during the next boot"
DEBUG_REFUSED = "Boot-time defrag was not enabled"

FOREIGN_ENTRIES = ["autocheck autochk *", "KrBootTime is somebody else's", "löng " + "x" * 1500]
FOREIGN_RENAMES = ["\\??\\C:\\old.tmp", "", "\\??\\C:\\new.dll", "!\\??\\C:\\used.dll"]
USERS_CRASH_VALUES = (3, 7)

HIVES = "windows\\System32\\config\\"
LISTED = [File("pagefile.sys", 6 * 2**20, fragments=9), File(HIVES + "SAM", 70_000, fragments=4),
          File(HIVES + "software", 900_000, fragments=30)]
UNLISTED = File("letter.txt", 50_000, fragments=3)


class BootTimeTest(KorvaneTest):
    def setUp(self):
        self.windows = SessionManager(self.computer, self.gui.driver)
        self.windows.boot_execute = FOREIGN_ENTRIES
        self.windows.pending_renames = FOREIGN_RENAMES
        self.windows.paging_files = ["C:\\pagefile.sys 6 12"]
        self.windows.crash_values = USERS_CRASH_VALUES

    def checked(self, main):
        main.settle()
        return [item.text for item in main.menu_item(*MENU).items if item.checked]

    def wait_for_check(self, main, choice):
        wait_until(lambda: self.checked(main) == [choice], f"the check mark at {choice}")

    def restarts(self):
        return sum("restart=1" in call for call in self.computer.recorded_calls())

    def debug_boot(self, message, button):
        process = self.computer.start("Korvane", "/debugBoot")
        self.answer(message, button)
        return process.wait().code

    def assert_installed(self):
        self.assertEqual(self.windows.installed_files, ["krboottime.cfg", "krboottime.exe"])
        self.assertEqual(self.windows.boot_execute,
                         ["krboottime \\??\\C:\\windows\\System32\\krboottime.cfg", *FOREIGN_ENTRIES])
        self.assertEqual(self.windows.crash_values, (0, 0))

    def assert_not_installed(self):
        self.assertEqual(self.windows.installed_files, [])
        self.assertEqual(self.windows.boot_execute, FOREIGN_ENTRIES)
        self.assertEqual(self.windows.crash_values, USERS_CRASH_VALUES)


class CycleTest(BootTimeTest):
    def setUp(self):
        self.image = images.ntfs(self.computer.folder / "c.img", [*LISTED, UNLISTED], megabytes=48)
        self.before = judges.files(self.image)
        self.computer.attach("C", self.image)
        super().setUp()

    def boot_and_judge(self):
        result = self.windows.boot()
        rule = "-" * 19
        hives = ("AppEvent.Evt", "default", "SAM", "SecEvent.Evt", "SECURITY", "software", "SysEvent.Evt", "system")
        self.assertEqual((result.code, result.output.splitlines()), (0, [
            "Halvenor Korvane", rule, "Initialized Volume C:", "Starting Defragmentation", rule, "C:\\pagefile.sys",
            *(f"C:\\{HIVES}{name}" for name in hives), rule, "Complete"]))

        after = judges.files(self.image)
        self.assertEqual([self.before[file.path].fragments for file in LISTED], [9, 4, 30])
        self.assertEqual([after[file.path].fragments for file in LISTED], [1, 1, 1])
        self.assertEqual(after[UNLISTED.path].runs, self.before[UNLISTED.path].runs)
        self.assertEqual(judges.contents(after), judges.contents(self.before))
        judges.assert_clean(self.image)

    def logs(self):
        return list(self.computer.program_folder.glob("Korvane_native_*.txt"))

    def test_a_single_run_leaves_nothing_but_whole_files(self):
        main = self.start()
        self.assertEqual(self.checked(main), [DISABLED])
        main.choose(*MENU, ONCE)
        self.answer(ENABLED, "Yes")
        wait_until(self.restarts, "the restart")
        self.assertEqual(self.checked(main), [ONCE])
        main.process.kill()
        self.assertEqual([self.stored_settings()[name] for name in ("EnableNativeDefrag", "NativeMode")], [1, 1])
        self.assert_installed()
        self.assertEqual(self.windows.pending_renames[:-2], FOREIGN_RENAMES)

        self.boot_and_judge()
        self.assert_not_installed()
        self.assertEqual(self.logs(), [])
        self.assertEqual(self.checked(self.start()), [DISABLED])

    def test_every_time_lasts_until_it_is_disabled(self):
        main = self.start()
        main.choose(*MENU, ONCE)
        self.answer(ENABLED, "No")
        main.choose(*MENU, EVERY_TIME)
        self.wait_for_check(main, EVERY_TIME)
        main.quit()
        self.assertEqual((self.restarts(), self.windows.pending_renames), (0, FOREIGN_RENAMES))

        for _ in range(2):
            self.boot_and_judge()
            self.assert_installed()

        main = self.start()
        self.assertEqual(self.checked(main), [EVERY_TIME])
        main.choose(*MENU, DISABLED)
        self.wait_for_check(main, DISABLED)
        self.assert_not_installed()

    def test_a_debug_boot_writes_a_log_and_may_be_asked_for_twice(self):
        self.assertEqual((self.debug_boot(DEBUG_ENABLED, "No"), self.restarts()), (0, 0))
        self.assertEqual((self.debug_boot(DEBUG_ENABLED, "Yes"), self.restarts()), (0, 1))
        self.assert_installed()

        self.boot_and_judge()
        self.assert_not_installed()
        [log] = self.logs()
        for line in ("L1 Successfully initialized volume \\??\\C:", "L3 Found a free block at",
                     "L1 Beginning defragmentation of \\??\\C:\\pagefile.sys", "L1 Defragmentation finished (0x0)"):
            self.assertIn(line, log.read_text())


class CommandLineTest(BootTimeTest):
    def test_the_menu_shows_a_debug_boot_also_when_settings_are_in_a_file(self):
        (self.computer.program_folder / "Korvane.ini").write_text("[Software\\Halvenor\\Korvane]\nNativeMode=0\n")
        self.debug_boot(DEBUG_ENABLED, "No")
        self.assertEqual(self.checked(self.start()), [ONCE])

    def test_the_switches_of_a_setup_program_uninstall(self):
        for switch in ("/appStop", "/hostCleanup"):
            with self.subTest(switch):
                self.debug_boot(DEBUG_ENABLED, "No")
                self.assert_installed()
                result = self.computer.run("Korvane", switch)
                self.assertEqual(result.code, 0, result.errors)
                self.assert_not_installed()


class RefusingTest(BootTimeTest):
    def assert_refused(self, message):
        self.assertEqual(self.debug_boot(DEBUG_REFUSED, "OK"), 1)
        self.assert_not_installed()

        main = self.start()
        main.choose(*MENU, EVERY_TIME)
        self.answer(message, "OK")
        self.assertEqual(self.checked(main), [DISABLED])
        main.quit()
        self.assert_not_installed()


class RefusalTest(RefusingTest):
    def test_a_system_drive_that_is_not_ntfs(self):
        self.computer.attach("C", Memory(fat=True))
        self.assert_refused("Boot Time Defrag supports only NTFS drives")

    def test_a_boot_list_that_cannot_be_written(self):
        self.computer.set_switch("failing-writes", "BootExecute")
        self.assert_refused("Korvane was unable to schedule the Boot Time Defrag.")


class ShippedWidthTest(RefusingTest):
    BITS = 32

    def test_the_32_bit_program_is_not_installed_on_64_bit_windows(self):
        self.assert_refused("please use 64-bit version of Korvane")
