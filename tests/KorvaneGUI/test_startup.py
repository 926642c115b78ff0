"""Starting and ending: settings, other instances and languages."""

import configparser
import shutil

from tests.harness.drives import Memory
from tests.harness.gui_controls import Dialog
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.korvane import KorvaneTest, MainWindow, scattered_drive
from tests.KorvaneGUI.options.test_options_sheet import OPTIONS
from tools.build import output_folder

BACKGROUND = ("Settings", "Priority", "Background")
NORMAL = ("Settings", "Priority", "Normal")
BOOT_TIME = ("Settings", "Boot Time Defrag")


class SettingsTest(KorvaneTest):
    def ini_settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.read(self.computer.program_folder / "Korvane.ini", encoding="utf-16")
        return parser["Software\\Halvenor\\Korvane"]

    def assert_choices_survive_a_restart(self, main):
        main.resize(900, 700)
        list_bottom = main.drive_list.parent.rect.bottom - main.to_screen(0, 0)[1]
        main.drag((300, list_bottom + 1), (300, list_bottom + 101))
        main.choose(*BACKGROUND)
        main.choose(*korvane.SHUTDOWN_AFTER_DEFRAG)
        self.assertTrue(main.menu_item(*korvane.SHUTDOWN_AFTER_DEFRAG).checked)
        layout = (main.rect, main.drive_list.rect, main.tabs.rect)
        main.quit()

        main = self.start()
        self.assertEqual((main.rect, main.drive_list.rect, main.tabs.rect), layout)
        checks = [main.menu_item(*path).checked for path in (BACKGROUND, NORMAL, korvane.SHUTDOWN_AFTER_DEFRAG)]
        self.assertEqual(checks, [True, False, False])
        return main

    def test_a_first_start_has_the_defaults_and_the_registry_keeps_what_is_changed(self):
        self.computer.attach("D", Memory())
        main = self.start()
        self.assertEqual((main.text, main.rect.width, main.rect.height), ("Korvane", 790, 680))
        self.assertEqual((main.drive_list.selection, main.focused), ([0], main.drive_list))
        self.assertTrue(main.menu_item(*NORMAL).checked)
        self.assertTrue(main.menu_item(*BOOT_TIME).enabled)

        self.assert_choices_survive_a_restart(main)
        stored = self.stored_settings()
        self.assertEqual([stored[name] for name in ("Priority", "Language", "MinLargeFileSize", "QDMinFragmentSize")],
                         [32802, "1033", 250, "1;50"])
        self.assertFalse((self.computer.program_folder / "Korvane.ini").exists())

    def test_a_portable_program_keeps_its_settings_beside_itself(self):
        self.store_settings(Priority=32802)
        (self.computer.program_folder / "portable.dat").touch()
        main = self.start()
        self.assertTrue(main.menu_item(*NORMAL).checked)
        self.assertEqual({item.enabled for item in [main.menu_item(*BOOT_TIME), *main.menu_item(*BOOT_TIME).items]},
                         {False})

        self.assert_choices_survive_a_restart(main)
        self.assertEqual(self.ini_settings()["Priority"], "32802")
        self.assertEqual(self.stored_settings(), {})

    def test_damaged_values_leave_a_usable_window(self):
        self.computer.attach("D", scattered_drive())
        self.store_settings(Priority=7, Language="-5", MinLargeFileSize="large", Excluded1="junk", QDMinFileSize=3,
                            DriveMapSettingsMode=9, DriveMapMinBlockHeight=2**31, DriveMapColors=";;:x",
                            MainWindowTopSplitterProportionalPos=2**31 - 1, window_left=2**31 - 1, window_top=0,
                            window_width=0, window_height=2**32 - 5, window_max=0, window_flags=2**32 - 1)
        main = self.start()
        self.assertEqual((main.rect.width, main.rect.height), (790, 680))
        self.assertTrue(main.menu_item(*NORMAL).checked)
        main.run("D", korvane.DEFRAGMENT, until="Defrag Complete")
        main.quit()
        self.assertEqual(self.stored_settings()["MinLargeFileSize"], 250)

    def test_the_window_cannot_be_made_too_small_for_its_buttons(self):
        main = self.start()
        main.resize(10, 10)
        self.assertEqual(main.rect.width, 450)
        self.assertLess(main.stop_button.rect.bottom, main.child(class_name="msctls_statusbar32").rect.top)


class InstancesTest(KorvaneTest):
    def test_a_second_window_gives_way_and_app_stop_ends_the_first(self):
        main = self.start()
        second = self.computer.start("Korvane")
        self.answer("Korvane is already running.", "OK")
        self.assertEqual(second.wait().code, 0)
        self.assertEqual(self.gui.windows(kind=MainWindow), [main])

        self.assertEqual(self.computer.run("Korvane", "/appStop").code, 0)
        main.process.wait()

    def test_a_console_run_is_closed_only_when_the_user_agrees(self):
        drive = self.computer.attach("D", scattered_drive())
        drive.allow_moves(0)
        console = self.computer.start("kr", "D:")
        drive.wait_for_held_move()

        declined = self.computer.start("Korvane")
        self.answer("Would you like to close them?", "No")
        self.answer("Korvane is already running.", "OK")
        self.assertEqual(declined.wait().code, 0)
        self.assertTrue(console.running)

        self.computer.start("Korvane")
        self.answer("Would you like to close them?", "Yes")
        self.assertIn("Forcing close", console.wait().output)
        drive.allow_moves()
        self.gui.window(kind=MainWindow)

    def test_a_bad_command_line_ends_the_program_at_once(self):
        self.assertEqual(self.computer.run("Korvane", "/chkdsk").code, 255)


class LanguageTest(KorvaneTest):
    def test_a_language_library_translates_what_it_has_texts_for(self):
        folder = self.computer.program_folder
        (folder / "GermanTexts.dll").rename(folder / "lang-1031.dll")
        self.store_settings(Language="1031")
        main = self.start()
        self.assertEqual([item.text for item in main.menu], ["Aktion", "Settings", "Help"])
        self.assertEqual(main.menu_item("Aktion").items[0].text, "Laufwerk prüfen")
        self.assertLessEqual({"Nach Updates suchen", "Prüfen", "Stop"}, set(main.texts))
        self.assertEqual((main.drive_list.columns[0], main.status("C")), ("Laufwerk", "Bereit für alles"))

    def test_the_log_tells_each_step_under_the_name_that_its_readers_know(self):
        self.computer.attach("D", Memory())
        main = self.start("/debug3")
        main.choose(*BACKGROUND)
        main.choose(*OPTIONS)
        self.gui.window("Options", kind=Dialog).answer("OK")
        main.quit()

        frame = "CMainFrame::"
        exchange = "PersistentSettings<class CConfigStoragePolicy>::VariableWrapper<{}>::DoDataExchange"
        expected = {
            "Initializing VolumeNavigator.": frame + "Initialize",
            "Creating driveMapForm_.": frame + "CreateChildWindows",
            "SetPriorityClass(0x00000040) succeeded.": frame + "OnChangePriority",
            "DeleteFile failed with error code 2": frame + "EnableIniFile",
            'SHGetFileInfo returned "': "CDiskIconCtrl::OnCurrentVolumeChanged",
            "RegistryDataExchangeEx(0) for Priority failed": exchange.format("int"),
            "RegistryDataExchangeEx(0) for LargeFilesCategories failed": exchange.format("class CString"),
        }
        self.assertEqual({line: set(self.logged(line)) for line in expected},
                         {line: {name} for line, name in expected.items()})

    def test_translators_see_the_number_of_each_text(self):
        main = self.start("/translate", "/debug2")
        self.assertEqual(main.text, "(33012) Korvane [DEBUG 2]")
        self.assertEqual(main.menu[0].text, "(32784) Action")


class ShippedWidthTest(KorvaneTest):
    BITS = 32

    def test_the_32_bit_program_carries_on_without_a_64_bit_one(self):
        drive = self.computer.attach("D", scattered_drive())
        main = self.start()
        main.run("D", korvane.DEFRAGMENT, until="Defrag Complete")
        self.assertEqual(korvane.fragmented_files(drive), 0)
        main.quit()

    def test_it_hands_over_to_a_64_bit_program_beside_it(self):
        shutil.copy(output_folder(64) / "bin/Korvane.exe", self.computer.program_folder / "Korvane64.exe")
        self.assertEqual(self.computer.run("Korvane", "/debug3").code, 0)
        wait_until(lambda: self.gui.windows("Korvane [DEBUG 3]"), "the 64-bit program's window")
