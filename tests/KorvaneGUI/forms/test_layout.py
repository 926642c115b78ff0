"""The main window's pages at 144 dpi, read from the rectangles of their controls: nothing that should show is hidden,
cut off by a parent or outside its group. The window has the size that a placement stored at 96 dpi gives it."""

from tests.harness.drives import Memory
from tests.harness.waiting import wait_until
from tests.harness.window import Rect
from tests.KorvaneGUI.filelists.file_list import FileList
from tests.KorvaneGUI.filelists.test_search import SearchTab
from tests.KorvaneGUI.korvane import ANALYZE, KorvaneTest, scattered_drive

WS_HSCROLL, LVM_GETCOUNTPERPAGE, LVM_GETITEMSTATE, LVIS_FOCUSED = 0x00100000, 0x1028, 0x102C, 1
LVM_GETCOLUMNWIDTH, LVM_SETCOLUMNWIDTH, NAME = 0x101D, 0x101E, 0
STATUS_GROUP, PROPERTIES_GROUP, VIEW_FILES = 1012, 1013, 1014
LEGEND_GROUP, LEGEND_BUTTONS, EDIT_SETTINGS = 1135, range(1064, 1073), 32837
UNSCALED_SIZE = (790, 680)
MAP = 1001


def column_widths(list_view):
    return [list_view.send(LVM_GETCOLUMNWIDTH, column) for column in range(list_view.header.count)]


def inside(inner, outer):
    return outer.left <= inner.left and inner.right <= outer.right and outer.top <= inner.top and \
        inner.bottom <= outer.bottom


class LayoutTest(KorvaneTest):
    DPI = 144

    def assert_whole(self, control, group=None):
        """Shown, within the client area of each of its parents, and within the group when one is given."""
        self.assertTrue(control.visible, f"{control.text!r} is hidden")
        parent = control.parent
        while parent.handle and parent != control.top_level.parent:
            left, top = parent.to_screen(0, 0)
            client = Rect(left, top, left + parent.client_rect.width, top + parent.client_rect.height)
            self.assertTrue(inside(control.rect, client), f"{control.text!r} {control.rect} is cut off by {client}")
            if parent == control.top_level:
                break
            parent = parent.parent
        if group:
            self.assertTrue(inside(control.rect, group.rect), f"{control.text!r} lies outside {group.text!r}")

    def test_the_drive_page_and_the_legend_show_whole_in_a_window_of_unscaled_size(self):
        self.computer.attach("D", scattered_drive())
        main = self.start()
        main.resize(*UNSCALED_SIZE)
        main.run("D", ANALYZE, until="Analysis Complete")

        self.assertFalse(main.drive_list.style & WS_HSCROLL, "two drives need no horizontal scroll bar")
        self.assertGreaterEqual(main.drive_list.send(LVM_GETCOUNTPERPAGE), 2, "a drive's row is hidden")
        status_group, properties_group = main.child(id=STATUS_GROUP), main.child(id=PROPERTIES_GROUP)
        self.assert_whole(status_group)
        self.assert_whole(properties_group)
        self.assert_whole(main.child(class_name="Korvane_OperationStatusControl"), status_group)
        self.assert_whole(main.child("View files...", id=VIEW_FILES), status_group)
        self.assert_whole(main.child(class_name="Korvane_DriveUsage"), properties_group)
        self.assert_whole(main.child(class_name="Korvane_PieChart"), properties_group)

        main.tabs.select("Drive map")
        group = main.child(id=LEGEND_GROUP)
        self.assert_whole(group)
        for button in [main.child(id=id) for id in LEGEND_BUTTONS] + [main.child(id=EDIT_SETTINGS)]:
            self.assert_whole(button, group)

        search = SearchTab(main, "D")
        search.find(["file0.txt"], name="file0.txt")
        self.assert_whole(search.control(1079))

    def test_tabbing_onto_an_empty_file_list_shows_where_the_focus_is(self):
        self.computer.attach("D", Memory())
        main = self.start()
        main.run("D", ANALYZE, until="Analysis Complete")
        files = FileList.on_tab(main, "File list")
        wait_until(lambda: files.column(0) == ["No fragmented files"], "the list's message")
        files.focus()
        self.assertEqual(files.send(LVM_GETITEMSTATE, 0, LVIS_FOCUSED), LVIS_FOCUSED)


    def test_an_empty_file_list_has_no_horizontal_scroll_bar_and_a_full_one_its_widths(self):
        self.computer.attach("D", scattered_drive())
        self.computer.attach("E", Memory())
        main = self.start()
        main.resize(*UNSCALED_SIZE)
        main.run("D", ANALYZE, until="Analysis Complete")
        main.run("E", ANALYZE, until="Analysis Complete")
        files = FileList.on_tab(main, "File list")
        wait_until(lambda: files.column(0) == ["No fragmented files"], "the list's message")
        self.assertFalse(files.style & WS_HSCROLL, "a list of one message scrolls")
        main.select_drives("D")
        def listed():
            wait_until(lambda: len(files.names) == 20, "the drive's files")

        listed()
        widths = files.widths
        self.assertGreater(sum(widths), files.client_rect.width, "the columns are as wide as the test needs")
        main.select_drives("E")
        wait_until(lambda: files.column(0) == ["No fragmented files"], "the list's message")
        main.select_drives("D")
        listed()
        self.assertEqual(files.widths, widths)

        search = SearchTab(main, "D")
        search.find(["No files found"], name="nothing.txt")
        self.assertFalse(search.list.style & WS_HSCROLL, "the search's message scrolls")
        # A width that the user sets on the empty list is the one that the results get, and the others stay.
        search.list.send(LVM_SETCOLUMNWIDTH, NAME, 100)
        search.find(["file0.txt"], name="file0.txt")
        self.assertEqual(column_widths(search.list), [100] + widths[1:])


class ShippedLayoutTest(LayoutTest):
    """The same in the 32-bit programs, which are those that ship."""

    BITS = 32


class DriveListColumnsTest(KorvaneTest):
    def test_six_drives_bring_a_vertical_scroll_bar_but_no_horizontal_one(self):
        for letter in "DEFGH":
            self.computer.attach(letter, Memory(2**20))
        main = self.start()
        wait_until(lambda: main.drive_list.column(0)[-1:] == ["Local Disk (H:)"], "the row of the sixth drive")
        main.resize(main.rect.width, main.rect.height)
        self.assertFalse(main.drive_list.style & WS_HSCROLL)


class TruncatedScaleTest(KorvaneTest):
    DPI = 120

    def test_lengths_for_96_dpi_are_scaled_and_cut_to_whole_pixels(self):
        main = self.start()
        tabs = main.tabs
        view_left, view_top = tabs.parent.to_screen(0, 0)
        self.assertEqual((tabs.rect.left - view_left, tabs.rect.top - view_top), (3, 3))
        self.assertEqual(tabs.parent.client_rect.width - tabs.rect.width, 5)


class SmallestWindowTest(KorvaneTest):
    def test_the_map_grows_again_with_the_window(self):
        self.computer.attach("D", scattered_drive())
        main = self.start()
        main.run("D", ANALYZE, until="Analysis Complete")
        size = main.rect.width, main.rect.height
        main.resize(1, 1)
        main.resize(*size)
        # Growing, the map's pane takes up to 78 pixels at 96 dpi, of which borders and margins take a few.
        self.assertGreaterEqual(main.child(id=MAP, class_name="Static").rect.height, 0.8 * 78 * self.DPI / 96)

    def test_the_drive_list_gives_way_before_the_map_and_grows_back(self):
        self.computer.attach("D", scattered_drive())
        for letter in "EF":
            self.computer.attach(letter, Memory(2**20))
        main = self.start()
        main.run("D", ANALYZE, until="Analysis Complete")
        drive_map, pane = main.child(id=MAP, class_name="Static"), main.drive_list.parent
        width, height = main.rect.width, main.rect.height
        listed = pane.rect.height
        for smaller in range(height, 0, -height // 40):
            main.resize(width, smaller)
            # A row of the smallest blocks, between the map's edges.
            self.assertGreaterEqual(drive_map.rect.height, 8 + 3, f"the map at a height of {main.rect.height}")
        main.resize(width, height)
        self.assertEqual(pane.rect.height, listed, "the drive list's pane at the window's first size")

    def test_the_drive_list_shows_no_empty_row_while_the_map_lacks_room(self):
        self.computer.attach("D", scattered_drive())
        main = self.start()
        drive_map = main.child(id=MAP, class_name="Static")
        width, height = main.rect.width, main.rect.height
        for smaller in range(height, 0, -height // 40):
            main.resize(width, smaller)
            if drive_map.rect.height < 0.8 * 78 * self.DPI / 96:
                self.assertLessEqual(main.drive_list.send(LVM_GETCOUNTPERPAGE), 2, f"at a height of {main.rect.height}")

    def test_the_figures_of_the_properties_stay_whole(self):
        self.computer.attach("D", Memory(36_000))
        main = self.start()
        main.run("D", ANALYZE, until="Analysis Complete")
        main.resize(1, 1)
        usage = main.child(class_name="Korvane_DriveUsage")
        # The pie is hidden where there is no room for it.
        pies = main.children(class_name="Korvane_PieChart")
        legend = usage.pixels()[pies[0].rect.bottom - usage.rect.top if pies else 0:]
        background = legend[0][-1]
        self.assertEqual({row[column] for row in legend for column in (-2, -1)}, {background}, "a figure is cut off")


class ScaledSmallestWindowTest(SmallestWindowTest):
    DPI = 144
