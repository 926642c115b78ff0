from tests.harness.drives import Memory
from tests.harness.gui_controls import ComboBox, Dialog, Tabs
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.drivemap.map_view import (BACKGROUND, BEING_READ, BEING_WRITTEN, BLACK, CONTIGUOUS, FRAGMENTED,
                                                FREE, MFT_ZONE, ORIGINAL_VIEW, PAGE_FILE, MapView)
from tests.KorvaneGUI.korvane import ANALYZE, KorvaneTest

CLUSTERS, WHOLE, SPLIT = 100_000, 5000, 22_000
DRIVE = Memory(CLUSTERS, {"whole.dat": [(0, 10_000)], "split.dat": [(25_000, 5000), (20_000, 5000)]})
MODERN_CONTIGUOUS = (93, 138, 183)

WIDTH, HEIGHT, STYLE, MODE = 1025, 1134, 1139, 1140
CUSTOM_VIEW, NOT_FRAGMENTED_BUTTON, FRAGMENTED_BUTTON = 1138, 1066, 1068


class SettingsSheet(Dialog):
    boxes = property(lambda self: [self.child(id=box, kind=ComboBox) for box in (WIDTH, HEIGHT, STYLE, MODE)])
    look = property(lambda self: [box.selection for box in self.boxes])

    def choose_custom_look(self, *look):
        self.child(kind=Tabs).select("View")
        self.child(id=CUSTOM_VIEW).click()
        for box, value in zip(self.boxes, look):
            box.select(value)

    def color_button(self, identifier):
        self.child(kind=Tabs).select("Colors")
        return self.child(id=identifier, class_name="Button")

    def pick_color(self, button):
        """Picks one from the middle of the palette, and returns it."""
        picker = self._open_picker(button)
        x, y = picker.client_rect.center
        color = picker.pixel(x + 9, y)
        self._pick(picker, x + 9, y)
        return color

    def pick_default_color(self, button):
        picker = self._open_picker(button)
        self._pick(picker, picker.client_rect.center[0], 12)

    def color_shown(self, identifier):
        button = self.color_button(identifier)
        return button.pixel(button.rect.width // 4, button.rect.height // 2)

    def _open_picker(self, button):
        self.color_button(button).click()
        return self.gui.window(class_name="ColorPicker")

    def _pick(self, picker, x, y):
        picker.click(x, y)
        picker.wait_closed()


class DriveMapSettingsTest(KorvaneTest):
    def setUp(self):
        self.computer.attach("D", DRIVE)

    def start_analyzed(self):
        self.main = self.start()
        self.main.run("D", ANALYZE, until="Analysis Complete")

    def open_sheet(self):
        self.main.tabs.select("Drive map")
        self.main.press("Edit Settings...")
        return self.gui.window("Drive map settings", kind=SettingsSheet)

    def test_a_custom_view_is_applied_and_survives_a_restart(self):
        self.start_analyzed()
        sheet = self.open_sheet()
        self.assertEqual(sheet.look, ["10", "10", "Gradient", "Blocks"])
        self.assertFalse(any(box.enabled for box in sheet.boxes))
        self.assertFalse(sheet.color_button(FRAGMENTED_BUTTON).enabled)

        sheet.choose_custom_look()
        self.assertEqual(sheet.look, ["10", "14", "Gradient", "Bars"])
        sheet.choose_custom_look("5", "12", "Plain", "Bars")
        picked = sheet.pick_color(FRAGMENTED_BUTTON)
        sheet.pick_color(NOT_FRAGMENTED_BUTTON)
        sheet.pick_default_color(NOT_FRAGMENTED_BUTTON)
        sheet.answer("OK")

        def check_map():
            view = MapView(self.main, CLUSTERS, block_size=(5, 12))
            view.wait_for({SPLIT: picked, WHOLE: MODERN_CONTIGUOUS})
            x, y = view.corner(0)
            row = view.window.pixels()[y + 11:y + 13]
            self.assertEqual([line[x:x + 20] for line in row], [[MODERN_CONTIGUOUS] * 20, [BACKGROUND] * 20])

        check_map()
        legend_button = self.main.child("Fragmented")
        self.assertEqual(legend_button.pixel(12, legend_button.rect.height // 2), picked)
        self.main.quit()
        self.start_analyzed()
        check_map()
        self.assertEqual(self.open_sheet().look, ["5", "12", "Plain", "Bars"])

    def test_cancel_restores_view_and_colors(self):
        self.store_settings(**ORIGINAL_VIEW, DriveMapColors="6:1;8:2;")
        self.start_analyzed()
        sheet = self.open_sheet()
        sheet.choose_custom_look("5", "12", "Plain", "Bars")
        sheet.pick_color(FRAGMENTED_BUTTON)
        sheet.answer("Cancel")

        MapView(self.main, CLUSTERS).wait_for({SPLIT: FRAGMENTED, WHOLE: CONTIGUOUS})
        self.main.quit()
        stored = self.stored_settings()
        self.assertEqual([stored[f"DriveMap{name}"] for name in ("SettingsMode", "MinBlockWidth", "Colors")],
                         [1, 10, "6:1;8:2;"])

    def test_stored_values_that_make_no_sense_are_survived_and_kept(self):
        nonsense = {"DriveMapSettingsMode": 5, "DriveMapMinBlockWidth": 2**32 - 1, "DriveMapMinBlockHeight": 2**32 - 1,
                    "DriveMapDrawingMode": 2, "DriveMapMode": 7}
        self.store_settings(**nonsense)
        self.start_analyzed()
        self.main.quit()
        self.assertLessEqual(nonsense.items(), self.stored_settings().items())

        self.store_settings(DriveMapDrawingMode=0)
        self.start_analyzed()
        view = MapView(self.main, CLUSTERS, block_size=(10, 14))
        view.wait_for({WHOLE: MODERN_CONTIGUOUS})
        # A mode that is neither bars nor blocks keeps the bars that the map was first made with.
        x, y = view.corner(0)
        self.assertEqual(view.window.pixels()[y + 1][x:x + 25], [MODERN_CONTIGUOUS] * 25)

    def test_a_view_that_no_version_stores_is_the_custom_one_on_the_map_and_in_the_sheet(self):
        self.store_settings(DriveMapSettingsMode=5, DriveMapColors="6:197121;", DriveMapDrawingMode=0)
        self.start_analyzed()
        MapView(self.main, CLUSTERS, block_size=(10, 14)).wait_for({SPLIT: (1, 2, 3), WHOLE: BLACK})

        sheet = self.open_sheet()
        self.assertTrue(sheet.child(id=CUSTOM_VIEW).checked)
        self.assertEqual(sheet.look, ["10", "14", "Plain", "Bars"])
        self.assertTrue(all(box.enabled for box in sheet.boxes))
        self.assertTrue(sheet.color_button(FRAGMENTED_BUTTON).enabled)
        self.assertEqual([sheet.color_shown(button) for button in (FRAGMENTED_BUTTON, NOT_FRAGMENTED_BUTTON)],
                         [(1, 2, 3), BLACK])
        picked = sheet.pick_color(FRAGMENTED_BUTTON)
        sheet.child(kind=Tabs).select("View")
        for box, value in zip(sheet.boxes, ("6", "9")):
            box.select(value)
        sheet.answer("OK")

        MapView(self.main, CLUSTERS, block_size=(6, 9)).wait_for({SPLIT: picked, WHOLE: BLACK})
        legend_button = self.main.child("Fragmented")
        wait_until(lambda: legend_button.pixel(12, legend_button.rect.height // 2) == picked, "the legend's colour")

    def test_the_legend_window_lists_seven_colors_and_opens_again_after_closing(self):
        self.store_settings(**ORIGINAL_VIEW)
        main = self.start()
        for close in (lambda: legend.press("Close"), lambda: legend.press_key("Escape"), lambda: legend.close()):
            main.choose("Help", "Drive Color Legend")
            main.choose("Help", "Drive Color Legend")
            legend = self.gui.window("Drive Map Legend")
            self.assertEqual(len(self.gui.windows("Drive Map Legend")), 1)
            self.assertEqual([legend.pixel(24, 24 + 32 * row) for row in range(7)],
                             [FREE, CONTIGUOUS, FRAGMENTED, PAGE_FILE, MFT_ZONE, BEING_READ, BEING_WRITTEN])
            # Each name stands level with its swatch, which spans 16 to 32 pixels down.
            inked = [y for y, line in enumerate(legend.pixels()[:48]) if any(max(pixel) < 128 for pixel in line[40:])]
            self.assertEqual((min(inked) >= 16, max(inked) < 32), (True, True), inked)
            close()
            wait_until(lambda: not legend.exists, "the legend to go")
