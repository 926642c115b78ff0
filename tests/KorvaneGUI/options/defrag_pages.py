"""The option pages that steer defragmentation, as the end-to-end tests see them."""

from tests.harness.gui_controls import Dialog, Tabs
from tests.KorvaneGUI.korvane import KorvaneTest


class DefragPagesTest(KorvaneTest):
    def open_page(self, main, title):
        """Returns the sheet, whose visible controls are those of the page."""
        main.choose("Settings", "Options...")
        sheet = self.gui.window("Options", kind=Dialog)
        sheet.child(kind=Tabs).select(title)
        return sheet

    def open_dialog(self, sheet, button, title):
        sheet.press(button)
        return self.gui.window(title, kind=Dialog)

    def assert_stored(self, **expected):
        stored = self.stored_settings()
        self.assertEqual({name: stored.get(name) for name in expected}, expected)
