"""The search tab, through the main window."""

import re
from functools import cached_property

from tests.harness import images, judges
from tests.harness.drives import FOREVER, Memory
from tests.harness.gui_controls import ListView
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.drivemap import map_view
from tests.KorvaneGUI.drivemap.map_view import MapView
from tests.KorvaneGUI.korvane import KorvaneTest, scattered_drive

MEGABYTE = 2**20
NAME, FRAGMENTS = 0, 2
SAVE_LIST = 32798


class SearchTab:
    _FILTERS = {"larger": (1046, 1070), "smaller": (1068, 1075), "name": (1069, 1071)}

    def __init__(self, main, letter):
        self._main = main
        main.select_drives(letter)
        main.tabs.select("Search")
        self._window = main.child("Search parameters").parent.parent

    search_button = cached_property(lambda self: self.control(1067))
    new_search_button = cached_property(lambda self: self.control(1078))
    list = cached_property(lambda self: self._window.child(kind=ListView, visible=None))
    summary = property(lambda self: self.control(1079).text)

    def control(self, identifier):
        return self._window.child(id=identifier, visible=None)

    def search(self, whole_files=False, **values):
        """Turns on the filters that are given a value, and no others."""
        if self.new_search_button.visible:
            self.new_search_button.click()
        for name, (box, edit) in self._FILTERS.items():
            self.control(box).set_checked(name in values)
            if name in values:
                self.control(edit).set_text(str(values[name]))
        self.control(1081).set_checked(whole_files)
        self.search_button.click()

    def wait_for(self, names):
        try:
            wait_until(lambda: self.list.visible and self.list.column(NAME) == names, f"the results {names}")
        except AssertionError as error:
            raise AssertionError(f"{error}; the list holds {self.list.column(NAME)}") from None

    def find(self, names, **criteria):
        self.search(**criteria)
        self.wait_for(names)
        self._main.wait_until_idle()


class SearchTest(KorvaneTest):
    def test_files_are_found_by_size_fragments_and_name_and_can_be_saved_and_defragmented(self):
        image = images.ntfs(self.computer.folder / "d.ntfs", megabytes=64, label="Data", files=[
            images.File("a\\b\\big.avi", 12 * MEGABYTE, fragments=5),
            images.File("a\\ten.bin", 10 * MEGABYTE, fragments=3),
            images.File("whole.txt", MEGABYTE, fragments=1), images.File("Отчёт.doc", 40_000, fragments=2)])
        self.computer.attach("D", image)
        before = judges.files(image)
        main = self.start()
        tab = SearchTab(main, "D")
        self.assertFalse(tab.search_button.enabled)

        tab.search(larger=10, smaller=10)
        self.answer("Limits are equal", "OK")
        self.assertEqual(main.status("D"), "Ready")

        tab.find(["big.avi"], larger=10)
        self.assertRegex(main.drive("D")["fragmentation"], r"\d%")
        tab.find(["No files found"], name="whole")
        tab.find(["whole.txt"], name="whole", whole_files=True)
        tab.find(["Отчёт.doc"], name="оТЧЁТ", larger=0, smaller=10)
        self.assertEqual(tab.summary, 'Files greater than 0MB + Files smaller than 10MB + Files that contain "оТЧЁТ"')

        tab.find(["big.avi", "ten.bin"], larger=9)
        tab.list.command(SAVE_LIST)
        self.gui.file_dialog().enter("C:\\found.txt")
        saved = self.computer.host_path("C:\\found.txt")
        wait_until(lambda: saved.exists() and saved.read_bytes().endswith(
            b"-\r\nbig.avi\t5\t12582912\tD:\\a\\b\\\t\r\nten.bin\t3\t10485760\tD:\\a\\\t\r\n"), "the saved rows")

        tab.list.check_row(0)
        wait_until(lambda: main.defragment_button.text == "Defragment Checked", "the button to offer the checked file")
        main.defragment_button.click()
        wait_until(lambda: tab.list.column(FRAGMENTS) == ["1", "3"], "the list to follow the defragmentation")
        self.assertEqual(judges.contents(judges.files(image)), judges.contents(before))

    def test_megabytes_keep_their_limits_enter_searches_and_one_drive_is_searched_at_a_time(self):
        for letter in "DE":
            self.computer.attach(letter, Memory())
        main = self.start()
        tab = SearchTab(main, "D")
        tab.control(1046).set_checked(True)
        megabytes, spin = tab.control(1070), tab.control(1072)
        for start, arrow, end in [("10", 2, "11"), ("11", 2, "12"), ("1", spin.rect.height - 3, "0"),
                                  ("0", spin.rect.height - 3, "0")]:
            megabytes.set_text(start)
            spin.click(5, arrow)
            self.assertEqual(megabytes.text, end)

        megabytes.set_text("999999999")
        megabytes.type("9")
        self.answer("Value too large", "OK")
        self.assertEqual(megabytes.text, "2147483646")

        megabytes.press_key("Enter")
        tab.wait_for(["No files found"])
        tab.new_search_button.click()
        self.assertTrue(tab.search_button.enabled)
        main.select_drives("DE")
        wait_until(lambda: not tab.search_button.enabled, "two drives to disable the search")

    def test_results_come_most_fragmented_first_and_then_in_the_order_that_was_clicked(self):
        runs = [(cluster, 1) for cluster in range(10, 100, 10)]
        self.computer.attach("D", Memory(files={"a.txt": runs[:3], "b.txt": runs[3:5], "c.txt": runs[5:]}))
        tab = SearchTab(self.start(), "D")
        tab.find(["c.txt", "a.txt", "b.txt"], name="txt")
        tab.list.header.click_column(NAME)
        tab.find(["b.txt"], name="b")
        tab.find(["a.txt", "b.txt", "c.txt"], name="txt")

    def test_new_search_leaves_a_defragmentation_running(self):
        drive = self.computer.attach("D", scattered_drive())
        main = self.start()
        tab = SearchTab(main, "D")
        tab.find(["file7.txt"], name="e7")
        drive.allow_moves(1)
        main.choose(*korvane.DEFRAGMENT)
        drive.wait_for_held_move()

        main.tabs.select("Search")
        tab.new_search_button.click()
        self.assertTrue(tab.search_button.visible)
        self.assertFalse(tab.search_button.enabled)
        drive.allow_moves(FOREVER)
        main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(korvane.fragmented_files(drive), 0)


class LongSearchTest(KorvaneTest):
    """The hit comes first. All other names nearly fit the mask at every place, so the search lasts many seconds."""

    CLUSTERS, SLOW_FILES = 65536, 30_000
    MASK = "Я" * 100 + "!"
    HIT = MASK.lower()

    def begin_search(self):
        slow_files = {f"{n // 500}\\{'я' * 220}{n}": [(1000 + n, 1)] for n in range(self.SLOW_FILES)}
        self.computer.attach("D", Memory(self.CLUSTERS, {self.HIT: [(50_000, 1), (60_000, 1)], **slow_files}))
        self.computer.attach("E", scattered_drive())
        self.store_settings(**map_view.ORIGINAL_VIEW)
        main = self.start()
        tab = SearchTab(main, "D")
        tab.search(name=self.MASK, whole_files=True)
        tab.wait_for([self.HIT])
        return main, tab

    def test_the_window_works_on_while_a_search_is_paused_and_stopping_keeps_what_was_found(self):
        main, tab = self.begin_search()
        main.pause_button.click()
        main.wait_for_status("D", "Search Paused")

        drive_map = MapView(main, self.CLUSTERS)
        main.resize(main.rect.width - 60, main.rect.height - 20)
        drive_map.hover(50_000)
        drive_map.hover(60_000)
        main.pause_button.click()
        main.wait_for_status("D", re.compile("Searching"))
        main.pause_button.click()
        main.wait_for_status("D", "Search Paused")

        main.stop_button.click()
        main.wait_for_end("D", "Search Aborted")
        tab.wait_for([self.HIT])
        drive_map.wait_for({10_000: map_view.CONTIGUOUS})
        tab.list.click_cell(0)
        drive_map.wait_for({10_000: map_view.faded(map_view.CONTIGUOUS), 60_000: map_view.FRAGMENTED})

    def test_another_drive_shows_nothing_of_the_search_and_new_search_stops_it(self):
        main, tab = self.begin_search()
        main.select_drives("E")
        seen = {main.status("D")}
        wait_until(lambda: seen.add(main.status("D")) or len(seen) > 10, "the search to go on")
        self.assertTrue(tab.search_button.visible)
        self.assertFalse(tab.list.visible)

        main.select_drives("D")
        tab.wait_for([self.HIT])
        tab.new_search_button.click()
        main.wait_for_end("D", "Search Aborted")
        self.assertFalse(tab.list.visible)
