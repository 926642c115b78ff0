"""The tab view, the progress dialog and the colour button, in the window of programs/FormsHost.cpp."""

from tests.harness.gui_controls import Dialog, Tabs
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.korvane import KorvaneTest, scattered_drive

SELECT_BLOCK, DEFRAGMENT_FOLDER, COLOR_BUTTON = 100, 101, 102
VIEW_FILES, STATUS_LINE, MESSAGE_LINE, PAUSE = 1014, 1018, 1019, 1020
CHANGE, DROP_DOWN, CLOSE_UP, ACCEPTED, CANCELLED = range(0x8000, 0x8005)
AUTOMATIC, BROWN, RED = 0xFF000000, 0x002AA5, 0x0000FF
TCM_GETITEMRECT = 0x130A
FILES = [f"folder\\file{number}.txt" for number in range(20)]


class HostedFormsTest(KorvaneTest):
    def setUp(self):
        self.drive = self.computer.attach("D", scattered_drive(FILES))
        self.process = self.computer.start("FormsHost")
        self.host = self.gui.window("Host")
        self.tabs = self.host.child(kind=Tabs)
        wait_until(lambda: "Drive D:" in self.tabs.titles, "the drive to be current")

    def assert_page(self, title, page):
        self.assertEqual((self.tabs.selection, [text for text in self.host.texts if "page" in text]), (title, [page]))

    def test_the_highlighted_tab_comes_once_and_takes_its_page_with_it(self):
        self.assertEqual(self.tabs.titles, ["Drive D:", "File list", "Search"])
        self.assert_page("Drive D:", "drive page")
        self.tabs.parent.command(VIEW_FILES)
        self.assert_page("File list", "list page")

        self.host.command(SELECT_BLOCK)
        self.assert_page("Highlighted", "highlighted page")
        self.tabs.select("Search")
        self.host.command(SELECT_BLOCK)
        self.assert_page("Search", "search page")

        self.tabs.select("Highlighted")
        self.tabs.send(TCM_GETITEMRECT, 3, tab := self.tabs.struct("iiii"))
        _, top, right, _ = tab.values
        self.tabs.click(right - 5, top + 5)
        self.assertEqual(self.tabs.titles, ["Drive D:", "File list", "Search"])
        self.assert_page("File list", "list page")

    def begin_defragmentation(self):
        self.drive.allow_moves(3)
        self.host.command(DEFRAGMENT_FOLDER)
        self.drive.wait_for_held_move()
        return self.gui.window("Defrag progress", kind=Dialog)

    def fragmented(self):
        return sum(self.drive.fragments(path) > 1 for path in FILES)

    def test_the_progress_dialog_pauses_resumes_and_closes_at_the_end(self):
        dialog = self.begin_defragmentation()
        wait_until(lambda: dialog.child(id=MESSAGE_LINE).text.startswith("D:\\folder"), "the file to be named")
        dialog.press("Pause")
        self.drive.allow_moves()
        wait_until(lambda: dialog.child(id=STATUS_LINE).text == "Defrag Paused", "the pause")
        self.assertGreater(self.fragmented(), 0)

        self.assertEqual(dialog.focused.text, "Resume")
        self.gui.press_key("Space")
        dialog.wait_closed()
        self.assertEqual(self.fragmented(), 0)

    def test_stop_and_escape_both_end_the_run_of_the_progress_dialog(self):
        dialog = self.begin_defragmentation()
        dialog.press("Stop")
        wait_until(lambda: not dialog.child(id=PAUSE).enabled, "the dialog to be stopping")
        self.drive.allow_moves()
        dialog.wait_closed()

        dialog = self.begin_defragmentation()
        dialog.child(id=PAUSE).press_key("Escape")
        dialog.wait_closed()
        self.drive.allow_moves()
        wait_until(lambda: self.host.child("Analyze").enabled, "the run to end")
        self.assertGreater(self.fragmented(), 10)

    def notifications_of(self, action):
        """Opens the palette for the action, and returns the pairs of code and colour that follow the opening."""
        before = len(self.process.output.split())
        self.host.child(id=COLOR_BUTTON).click()
        action(self.gui.window(class_name="ColorPicker"))

        def heard():
            pairs = [tuple(int(n, 16) for n in line.split(":")) for line in self.process.output.split()[before:]]
            return pairs if pairs and pairs[-1][0] in (ACCEPTED, CANCELLED) else None

        opening, *rest = wait_until(heard, "the choice to end")
        self.assertEqual(opening[0], DROP_DOWN)
        return rest

    def test_the_colour_button_reports_changes_acceptance_and_cancellation(self):
        def keys(*names):
            return lambda picker: self.gui.press_key(*names)

        def click_red(picker):
            picker.click(10, picker.client_rect.center[1])

        def cancel_more_colors(picker):
            self.gui.press_key("Up", "Enter")
            self.gui.window("Color", kind=Dialog).answer("Cancel")

        for action, color, codes in (
            (keys("Down", "Down", "Right", "Enter"), BROWN, [CHANGE, CLOSE_UP, ACCEPTED]),
            (keys("Down", "Down", "Escape"), BROWN, [CLOSE_UP, CANCELLED]),
            (click_red, RED, [CHANGE, CLOSE_UP, ACCEPTED]),
            (click_red, RED, [CLOSE_UP, ACCEPTED]),
            (lambda picker: picker.click(300, 50), RED, [CLOSE_UP, CANCELLED]),
            (cancel_more_colors, RED, [CLOSE_UP, CANCELLED]),
            (keys("Down", "Space"), AUTOMATIC, [CHANGE, CLOSE_UP, ACCEPTED]),
        ):
            self.assertEqual(self.notifications_of(action), [(code, color) for code in codes])
