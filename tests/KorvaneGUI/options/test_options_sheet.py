"""The options sheet itself, with its General and About pages."""

from tests.harness.gui_controls import ComboBox, Dialog, Tabs
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.korvane import KorvaneTest

OPTIONS, ABOUT = ("Settings", "Options..."), ("Help", "About...")
ENGLISH, GERMAN = "English", "Deutsch (German)"
LANGUAGE_LABEL, LANGUAGES, CREDIT, PRODUCT_LINK, MAKER_LINK = 1024, 1025, 1124, 1048, 1049
USE_INI_FILE = "Save all settings to INI file"
SWITCHES = {
    "UpdateCheck": "Automatically check for updates to Korvane",
    "ShowFragmentedFolderEntries": "Show folder index entries in file list",
    "ShowCleanupPrompt": "Show cleanup drive prompt before defrag",
    "CacheFileCollectionAfterDriveSwitch": "Cache analysis data of multiple drives",
}


class Sheet(Dialog):
    tabs = property(lambda self: self.child(kind=Tabs))
    languages = property(lambda self: self.child(id=LANGUAGES, kind=ComboBox))

    @property
    def switches(self):
        return {name: int(self.child(text).checked) for name, text in SWITCHES.items()}


class SheetTest(KorvaneTest):
    ini_file = property(lambda self: self.computer.program_folder / "Korvane.ini")

    def open_sheet(self, main, command=OPTIONS, title="Options"):
        main.choose(*command)
        return self.gui.window(title, kind=Sheet)

    def confirm(self, main, sheet):
        sheet.answer("OK")
        main.settle()


class GeneralPageTest(SheetTest):
    def stored_switches(self):
        stored = self.stored_settings()
        return {name: stored[name] for name in SWITCHES}

    def test_each_switch_is_stored_at_once_by_ok_and_not_by_cancel(self):
        expected = dict.fromkeys(SWITCHES, 0)
        self.store_settings(**expected, Excluded1="TYPE|*.zip", MinLargeFileSize=77)
        main = self.start()
        sheet = self.open_sheet(main)
        for text in SWITCHES.values():
            sheet.child(text).set_checked(True)
        sheet.answer("Cancel")

        for name, text in SWITCHES.items():
            sheet = self.open_sheet(main)
            self.assertEqual(sheet.switches, expected)
            sheet.child(text).set_checked(True)
            self.confirm(main, sheet)
            expected[name] = 1
            wait_until(lambda: self.stored_switches() == expected, f"{name} to be stored")

        # These belong to pages that were never shown.
        main.quit()
        stored = self.stored_settings()
        self.assertEqual((stored["Excluded1"], stored["MinLargeFileSize"]), ("TYPE|*.zip", 77))

    def test_settings_move_to_the_ini_file_and_back(self):
        self.store_settings(MinLargeFileSize=77)
        main = self.start()
        sheet = self.open_sheet(main)
        sheet.child(USE_INI_FILE).set_checked(True)
        self.confirm(main, sheet)
        main.quit()
        self.assertEqual(self.stored_settings(), {})
        self.assertIn("MinLargeFileSize=77", self.ini_file.read_text(encoding="utf-16"))

        main = self.start()
        sheet = self.open_sheet(main)
        self.assertTrue(sheet.child(USE_INI_FILE).checked)
        sheet.child(USE_INI_FILE).set_checked(False)
        self.confirm(main, sheet)
        wait_until(lambda: self.stored_settings().get("MinLargeFileSize") == 77, "the registry to hold the settings")
        self.assertFalse(self.ini_file.exists())

    def test_an_ini_file_that_cannot_be_written_is_reported_and_loses_nothing(self):
        self.store_settings(MinLargeFileSize=77)
        main = self.start()
        self.ini_file.mkdir()
        sheet = self.open_sheet(main)
        sheet.child(USE_INI_FILE).set_checked(True)
        sheet.answer("OK")
        self.answer("Korvane was unable to change the options", "OK")
        self.assertFalse(self.open_sheet(main).child(USE_INI_FILE).checked)
        self.assertEqual(self.stored_settings()["MinLargeFileSize"], 77)

    def test_a_portable_program_cannot_leave_its_ini_file(self):
        (self.computer.program_folder / "portable.dat").touch()
        main = self.start()
        sheet = self.open_sheet(main)
        box = sheet.child(USE_INI_FILE)
        self.assertEqual((box.checked, box.enabled), (True, False))
        self.confirm(main, sheet)
        main.quit()
        self.assertEqual((self.stored_settings(), self.ini_file.exists()), ({}, True))


class LanguageTest(SheetTest):
    def setUp(self):
        folder = self.computer.program_folder
        (folder / "GermanTexts.dll").rename(folder / "lang-1031.dll")

    def test_a_language_applies_at_once_and_lasts_only_after_ok(self):
        self.store_settings(Language="1036")
        main = self.start()
        sheet = self.open_sheet(main)
        self.assertEqual((sheet.languages.items, sheet.languages.selection), ([GERMAN, ENGLISH], ENGLISH))
        sheet.languages.select(GERMAN)
        self.assertEqual((sheet.text, sheet.tabs.titles[0], main.menu[0].text), ("Optionen", "Allgemein", "Aktion"))
        label = sheet.child("Sprache der Oberfläche:", id=LANGUAGE_LABEL)
        self.assertGreater(sheet.languages.rect.left, label.rect.right)
        sheet.answer("Abbrechen")
        wait_until(lambda: main.menu[0].text == "Action", "English to be back")

        sheet = self.open_sheet(main)
        sheet.languages.select(GERMAN)
        self.confirm(main, sheet)
        self.assertEqual(self.open_sheet(main, title="Optionen").languages.selection, GERMAN)
        self.assertEqual(self.stored_settings()["Language"], "1031")

    def test_pages_that_were_shown_before_get_the_new_language_too(self):
        texts = {"Defragment": "Große Dateien ans Ende", "Quick Defrag": "Übliche Regeln", "Exclude": "Ausgenommen:",
                 "Schedule": "Nach Zeitplan"}
        sheet = self.open_sheet(self.start())
        self.assertEqual(sheet.tabs.titles, ["General", *texts, "About"])
        for title in (*texts, "General"):
            sheet.tabs.select(title)
        sheet.languages.select(GERMAN)
        for title, text in texts.items():
            sheet.tabs.select(title)
            self.assertIn(text, sheet.texts)

    def test_the_about_page_follows_the_language_with_its_credit_and_links(self):
        sheet = self.open_sheet(self.start(), ABOUT)
        self.assertEqual(sheet.tabs.selection, "About")
        self.assertRegex(sheet.child(id=1042).text, r"^v\d+\.\d\d\.\d{3}$")
        credit = sheet.child("English version translated by Tobrisk.", id=CREDIT)
        link, other_link = (credit.parent.child(id=link, visible=False) for link in (PRODUCT_LINK, MAKER_LINK))
        top = link.rect.top

        def after_choosing(language):
            sheet.tabs.select(sheet.tabs.titles[0])
            sheet.languages.select(language)
            sheet.tabs.select("About")
            return credit.visible, link.visible, other_link.visible, link.rect.top

        self.assertEqual(after_choosing(GERMAN), (False, True, False, top - 15))
        self.assertEqual(link.text, "http://127.0.0.1/korvane")
        self.assertEqual(after_choosing(ENGLISH), (True, False, False, top))
