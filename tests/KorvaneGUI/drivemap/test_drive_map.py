from tests.harness.drives import Call, Memory, join_runs
from tests.harness.gui_controls import Dialog
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.drivemap.map_view import (BACKGROUND, BEING_READ, BEING_WRITTEN, CONTIGUOUS, FRAGMENTED, FREE,
                                                MFT_ZONE, ORIGINAL_VIEW, PAGE_FILE, SPARSE, SPARSE_FRAGMENTED, MapView,
                                                faded, gray)
from tests.KorvaneGUI.korvane import ANALYZE, DEFRAGMENT, SHUTDOWN_AFTER_DEFRAG, KorvaneTest, scattered_drive

CLUSTERS = 100_000
CHUNK = 0x1000  # the most clusters that the program moves in one call


def every_fourth(start):
    return [(lcn, 2) for lcn in range(start, start + 1000, 8)]


PREPARED = Memory(CLUSTERS, {
    "whole.dat": [(0, 10_000)],
    "split.dat": [(25_000, 5000), (20_000, 5000)],
    "scattered.dat": every_fourth(40_000),
    "pagefile.sys": [(50_000, 5000)],
    "shared\\a.txt": [(70_000, 1)],
    "shared\\b.txt": [(70_001, 1)],
}, locked={"pagefile.sys"}, mft_zone=(60_000, 5000), reserved=every_fourth(35_000))
WHOLE, SPLIT, SCATTERED, SHARED, UNUSED = 5000, 22_000, 40_500, 70_000, 90_000
COLORS = {WHOLE: CONTIGUOUS, SPLIT: FRAGMENTED, 35_500: SPARSE, SCATTERED: SPARSE_FRAGMENTED, 52_000: PAGE_FILE,
          62_000: MFT_ZONE, UNUSED: FREE}
TINY = Memory(64, {"a.txt": [(0, 2)], "b.txt": [(63, 1), (10, 1)]})


class DriveMapTest(KorvaneTest):
    def start_with(self, **drives):
        self.drives = {letter: self.computer.attach(letter, layout) for letter, layout in drives.items()}
        self.store_settings(**ORIGINAL_VIEW, ShowCleanupPrompt=0)
        self.main = self.start()

    def analyze(self, letter):
        self.main.run(letter, ANALYZE, until="Analysis Complete")
        return MapView(self.main, self.drives[letter].info.clusters)

    def resize_switch_and_hover(self, view, letter, other):
        area = self.main.rect
        for width, current in [(area.width - 100, other), (area.width, letter)]:
            view.hover(0)
            self.main.resize(width, area.height)
            self.main.select_drives(current)

    def test_blocks_have_the_colors_of_their_clusters_at_any_size_and_on_any_drive(self):
        self.start_with(D=PREPARED, E=TINY)
        view = self.analyze("D")
        view.wait_for(COLORS)

        tiny = self.analyze("E")
        tiny.wait_for({0: CONTIGUOUS, 1: CONTIGUOUS, 2: FREE, 10: FRAGMENTED, 62: FREE, 63: FRAGMENTED})
        self.assertEqual(set(tiny.colors()[64:]), {BACKGROUND})

        grid = view.grid
        self.main.select_drives("D")
        self.main.resize(self.main.rect.width - 90, self.main.rect.height - 60)
        self.assertNotEqual(view.grid, grid)
        view.wait_for(COLORS)

    def test_fills_in_gray_during_an_analysis_and_stays_alive_while_that_is_paused(self):
        # A FAT drive is analysed file by file. The one to watch comes first, and the rest take longer than the test.
        rest = {f"folder{number // 300}\\{number}.txt": [] for number in range(100_000)}
        self.start_with(D=Memory(CLUSTERS, {"scattered.dat": every_fourth(40_000), **rest}, fat=True), E=TINY)
        view = MapView(self.main, CLUSTERS)
        self.main.begin("D", ANALYZE)
        view.wait_for({SCATTERED: gray(SPARSE_FRAGMENTED), UNUSED: FREE})

        self.main.pause_button.click()
        wait_until(lambda: self.main.pause_button.text == "Resume", "the pause")
        self.resize_switch_and_hover(view, "D", "E")
        view.wait_for({SCATTERED: gray(SPARSE_FRAGMENTED), UNUSED: FREE})
        self.main.stop_button.click()
        self.main.wait_until_idle()
        self.main.quit()

    def test_shows_reads_and_writes_during_a_defragmentation_and_then_the_true_state(self):
        self.start_with(D=Memory(CLUSTERS, {"split.dat": [(80_000, 1000), (60_000, 1000)]}), E=TINY)
        view, drive = self.analyze("D"), self.drives["D"]
        view.wait_for({60_500: FRAGMENTED, 80_500: FRAGMENTED})

        drive.allow_moves(0)
        self.main.choose(*DEFRAGMENT)
        drive.wait_for_held_move()
        view.wait_for({80_500: BEING_READ})
        colors = view.colors()
        view.hover(UNUSED)
        self.assertFalse(view.is_framed(UNUSED))
        self.resize_switch_and_hover(view, "D", "E")

        drive.allow_moves()
        self.main.wait_for_end("D", "Defrag Complete")
        [(lcn, count)] = join_runs(drive.runs("split.dat"))
        self.assertEqual(colors[view.block_of(lcn + 500)], BEING_WRITTEN)
        view.wait_for({lcn + 500: CONTIGUOUS, lcn + count - 500: CONTIGUOUS, 60_500: FREE, 80_500: FREE})
        self.assertLessEqual(set(view.colors()), {CONTIGUOUS, SPARSE, FREE})

    def moves_shown(self, view):
        return {BEING_READ, BEING_WRITTEN} & set(view.colors())

    def test_a_run_that_sits_out_a_pause_in_the_middle_of_a_move_shows_no_move(self):
        self.start_with(D=Memory(CLUSTERS, {"split.dat": [(80_000, 3 * CHUNK), (20_000, 3 * CHUNK)]}))
        view, drive = self.analyze("D"), self.drives["D"]
        drive.allow_moves(0)
        self.main.choose(*DEFRAGMENT)
        drive.wait_for_held_move()
        wait_until(lambda: self.moves_shown(view), "the move to be shown")
        # The run stops before the next part of the move.
        self.main.pause_button.click()
        drive.allow_moves()
        self.main.wait_for_status("D", "Defrag Paused")
        wait_until(lambda: not self.moves_shown(view), "the paused run to show no move")

        self.main.pause_button.click()
        self.main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(len(join_runs(drive.runs("split.dat"))), 1)

    def test_the_countdown_opens_over_the_map_of_the_finished_run(self):
        self.start_with(D=scattered_drive())
        view = self.analyze("D")
        self.main.choose(*SHUTDOWN_AFTER_DEFRAG)
        self.main.choose(*DEFRAGMENT)
        countdown = self.gui.window("Automatic system shutdown", kind=Dialog)
        self.assertLessEqual(set(view.colors()), {CONTIGUOUS, SPARSE, FREE})
        countdown.answer("Cancel")

    def test_a_legend_button_highlights_its_blocks_and_fades_the_others(self):
        self.start_with(D=PREPARED)
        view = self.analyze("D")
        self.main.tabs.select("Drive map")

        def only(wanted):
            return {cluster: color if color == wanted else faded(color) for cluster, color in COLORS.items()}

        for name, color in [("Fragmented", FRAGMENTED), ("Reserved MFT Space", MFT_ZONE), ("Page File", PAGE_FILE),
                            ("Fragmented (Low Occupancy)", SPARSE_FRAGMENTED), ("Not Fragmented", CONTIGUOUS)]:
            self.main.press(name)
            view.wait_for(only(color))
        self.assertEqual((view.is_framed(WHOLE), view.is_framed(SPLIT)), (True, False))

        self.main.tabs.select(self.main.tabs.titles[0])
        view.wait_for(COLORS)
        self.main.tabs.select("Drive map")
        view.wait_for(only(CONTIGUOUS))

        self.main.press("Not Fragmented")
        view.wait_for(COLORS)
        self.main.press("Page File")
        view.wait_for(only(PAGE_FILE))
        self.main.child("Page File").parent.click(2, 2)
        view.wait_for(COLORS)

    def test_the_tip_counts_the_files_of_the_block_under_the_mouse(self):
        self.start_with(D=PREPARED)
        view = self.analyze("D")
        view.wait_for_tip(UNUSED, "No files are in the block.")
        bitmap_reads = self.drives["D"].calls(Call.BITMAP)
        view.wait_for_tip(SHARED, "2 files are in the block. Click to view the file list.")
        self.assertEqual((view.is_framed(SHARED), view.is_framed(UNUSED)), (True, False))
        self.assertEqual(self.drives["D"].calls(Call.BITMAP), bitmap_reads, "moving the mouse recomputed the map")
