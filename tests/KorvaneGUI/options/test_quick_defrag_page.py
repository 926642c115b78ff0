from tests.harness.drives import Memory
from tests.harness.gui_controls import Tabs
from tests.KorvaneGUI.korvane import QUICK_DEFRAG
from tests.KorvaneGUI.options.defrag_pages import DefragPagesTest

FRAGMENT_SIZE, FRAGMENT_COUNT, MIN_SIZE, MAX_SIZE = LIMITS = 1105, 1108, 1111, 1114


class QuickDefragPageTest(DefragPagesTest):
    def test_custom_rules_choose_the_files(self):
        def pieces(start, count, size):
            return [(start + n * (size + 5), size) for n in range(count)]

        files = {"few.txt": pieces(100, 2, 4), "many.txt": pieces(200, 3, 4), "large.txt": pieces(1000, 3, 200)}
        drive = self.computer.attach("D", Memory(8192, files))
        main = self.start()
        sheet = self.open_page(main, "Quick Defrag")
        for button in "Custom rules", "Have fragments smaller than:", "Have more than:", "Are smaller than:":
            sheet.press(button)
        sheet.child(id=FRAGMENT_COUNT).set_text("3")
        sheet.child(id=MAX_SIZE).set_text("2")
        sheet.answer("OK")

        main.run("D", QUICK_DEFRAG, until="Quick Defrag Finished")
        self.assertEqual([drive.fragments(name) for name in files], [2, 1, 3])
        self.assert_stored(QDUseCustomParameters=1, QDMinFragmentSize="0;50", QDMaxFragmentCount="1;3",
                           QDMinFileSize="0;0", QDMaxFileSize="1;2")

    def test_faulty_rules_hold_the_page_and_limits_stay_in_range(self):
        main = self.start()
        sheet = self.open_page(main, "Quick Defrag")
        for button in "Custom rules", "Are larger than:", "Are smaller than:":
            sheet.press(button)
        sheet.child(id=MIN_SIZE).set_text("100")
        sheet.press("OK")
        self.answer("File size limits cannot be equal", "OK")
        sheet.child(id=MIN_SIZE).press_key("Up")
        sheet.child(kind=Tabs).select("Exclude")
        self.answer("Incorrect file size limit values", "OK")
        self.assertEqual(sheet.child(kind=Tabs).selection, "Quick Defrag")

        sheet.child(id=MAX_SIZE).type("9999999")
        self.answer("Value of maximum fragment size is too large", "OK")
        sheet.child(id=MAX_SIZE).press_key("Up", "Up")
        sheet.child(id=FRAGMENT_SIZE).set_text("2")
        sheet.child(id=FRAGMENT_SIZE).press_key("Down", "Down")
        for choice, limits in ("Default rules", ["50", "", "", ""]), ("Custom rules", ["1", "", "101", "2147483646"]):
            sheet.press(choice)
            self.assertEqual([sheet.child(id=limit).text for limit in LIMITS], limits)
        sheet.answer("Cancel")
        main.quit()
        self.assert_stored(QDUseCustomParameters=0, QDMaxFileSize="0;100")
