from datetime import datetime

from tests.harness.drives import REMOTE
from tests.harness.gui_controls import ComboBox, DatePicker
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.korvane import MainWindow, fragmented_files, scattered_drive
from tests.KorvaneGUI.options.test_options_sheet import Sheet, SheetTest

WEDNESDAY_31ST = datetime(2091, 1, 31, 5, 6)
MONDAY_5TH = datetime(2091, 2, 5, 23, 59)
LONG_AGO = datetime(2001, 2, 3, 4, 5)

NOT_CHANGED = "Korvane was unable to change the options"


def work_item(letter, trigger):
    return (f"Korvane Volume {letter} Task|C:\\Korvane\\kr.exe|{letter}: /ts||Scheduled defragmentation||flags 0x2000|"
            f"idle 1 60|limit 4294967295|priority 0x20|{trigger}")


class SchedulePage(Sheet):
    """The options sheet, showing that page."""

    drives = property(lambda self: self.child(id=1025, kind=ComboBox))
    check = property(lambda self: self.child("Schedule defragmentation for chosen volume"))
    pickers = property(lambda self: [self.child(id=picker, kind=DatePicker) for picker in (1033, 1034)])

    @property
    def shown(self):
        """The period and the start, or None for a drive without a schedule."""
        date, time = self.pickers
        assert date.enabled == time.enabled == self.check.checked
        if not self.check.checked:
            return None
        (period,) = [text for text in ("Once", "Daily", "Weekly", "Monthly") if self.child(text).checked]
        return period, datetime.combine(date.value.date(), time.value.time())

    def select_drive(self, letter):
        self.drives.select(next(name for name in self.drives.items if f"({letter}:)" in name))
        self.settle()

    def set_start(self, start):
        for picker in self.pickers:
            picker.set_value(start)

    def schedule(self, letter, period, start):
        self.select_drive(letter)
        self.check.set_checked(True)
        self.set_start(start)
        self.press(period)


class SchedulePageTest(SheetTest):
    def open_page(self):
        page = SchedulePage(self.gui, self.open_sheet(self.main).handle)
        page.tabs.select("Schedule")
        page.settle()
        return page

    def begin(self, letters, **options):
        self.drives = {letter: self.computer.attach(letter, scattered_drive()) for letter in letters}
        self.main = self.start(**options)

    def stored(self, letter):
        return self.computer.run("WorkItems", "show", letter).output.strip()

    def store(self, letter):
        self.assertEqual(self.computer.run("WorkItems", "add", letter, "/ts").output, "saved\n")
        return self.stored(letter)

    def test_each_period_becomes_a_work_item_that_reads_back_and_can_be_removed(self):
        cases = {
            "D": ("Once", WEDNESDAY_31ST, "type 0 from 2091-01-31 05:06 once"),
            "E": ("Daily", MONDAY_5TH, "type 1 from 2091-02-05 23:59 every 1"),
            "F": ("Weekly", WEDNESDAY_31ST, "type 2 from 2091-01-31 05:06 every 1 on 0x8"),
            "G": ("Monthly", WEDNESDAY_31ST, "type 3 from 2091-01-31 05:06 on 0x40000000 of 0xfff"),
        }
        self.begin(cases)
        page = self.open_page()
        for letter, (period, start, _) in cases.items():
            page.schedule(letter, period, start)
        self.confirm(self.main, page)
        self.assertEqual(self.stored("C"), "")
        for letter, (_, _, trigger) in cases.items():
            self.assertEqual(self.stored(letter), work_item(letter, trigger))

        page = self.open_page()
        self.assertIsNone(page.shown)
        for letter, (period, start, _) in cases.items():
            page.select_drive(letter)
            self.assertEqual(page.shown, (period, start))
        page.check.set_checked(False)
        page.select_drive("F")
        page.set_start(MONDAY_5TH)
        self.confirm(self.main, page)
        self.assertEqual(self.stored("G"), "")
        self.assertEqual(self.stored("F"), work_item("F", "type 2 from 2091-02-05 23:59 every 1 on 0x2"))

        self.main.quit()
        self.assertEqual(self.computer.run("kr", "/remove_schedules").code, 0)
        self.assertEqual([self.stored(letter) for letter in "DEF"], ["", "", ""])

    def test_work_item_defragments_the_drive_wherever_the_program_was_started(self):
        self.begin("D", cwd="C:\\windows")
        page = self.open_page()
        page.schedule("D", "Daily", MONDAY_5TH)
        # The scheduler's service reads each new item at once, and a write meanwhile would fail.
        self.computer.set_switch("scheduler-reads-new-items", "on")
        self.confirm(self.main, page)
        self.assertEqual(self.gui.message_boxes(), [])
        _, program, parameters, *_ = self.stored("D").split("|")
        self.main.quit()

        self.assertEqual(fragmented_files(self.drives["D"]), 20)
        self.assertEqual(self.computer.run(program, *parameters.split(), cwd="C:\\windows").code, 0)
        self.assertEqual(fragmented_files(self.drives["D"]), 0)

    def test_start_in_the_past_is_questioned_only_after_an_edit(self):
        self.begin("AD")
        page = self.open_page()
        self.assertIn("(C:)", page.drives.selection, "the list starts at the system's drive")
        page.schedule("D", "Once", LONG_AGO)
        question = "Start time of volume D: scheduled task is in the past."

        page.select_drive("A")
        self.answer(question, "No")
        wait_until(lambda: "(D:)" in page.drives.selection, "the list to return")
        self.assertEqual(page.shown, ("Once", LONG_AGO))
        page.press("OK")
        self.answer(question, "No")
        page.select_drive("A")
        self.answer(question, "Yes")
        wait_until(lambda: not page.check.checked, "the other drive to be shown")

        page.select_drive("D")
        self.confirm(self.main, page)
        self.assertEqual(self.stored("D"), work_item("D", "type 0 from 2001-02-03 04:05 once"))

        page = self.open_page()
        page.select_drive("D")
        page.press("Daily")
        page.press("OK")
        self.answer(question, "Yes")
        page.wait_closed()
        self.main.settle()
        self.assertEqual(self.stored("D"), work_item("D", "type 1 from 2001-02-03 04:05 every 1"))

    def test_cancel_and_an_unopened_page_change_nothing(self):
        self.begin("D")
        before = self.store("D")
        page = self.open_page()
        page.schedule("C", "Daily", MONDAY_5TH)
        page.select_drive("D")
        page.check.set_checked(False)
        page.answer("Cancel")
        self.confirm(self.main, self.open_sheet(self.main))
        self.assertEqual([self.stored("C"), self.stored("D")], ["", before])

    def test_refusals_of_the_task_scheduler_are_reported(self):
        self.begin("DE")
        before = self.store("D")
        for refused, stored_for_e in (("Save", ""), ("Delete", work_item("E", "type 0 from 2091-02-05 23:59 once"))):
            with self.subTest(refused):
                self.computer.set_switch("scheduler-refuses", refused)
                page = self.open_page()
                if refused == "Delete":
                    page.select_drive("D")
                    page.check.set_checked(False)
                page.schedule("E", "Once", MONDAY_5TH)
                page.answer("OK")
                self.answer(NOT_CHANGED, "OK")
                self.assertEqual([self.stored("D"), self.stored("E")], [before, stored_for_e])

    def test_unreadable_work_item_shows_as_no_schedule_and_outlives_cancel(self):
        self.begin("D")
        before = self.store("D")
        self.computer.set_switch("scheduler-refuses", "GetPriority")
        page = self.open_page()
        page.select_drive("D")
        self.assertIsNone(page.shown)
        page.answer("Cancel")
        self.computer.set_switch("scheduler-refuses", None)
        self.assertEqual(self.stored("D"), before)

    def test_page_is_disabled_without_local_drives(self):
        self.computer.attach("C", self.computer.host_path("C:"), kind=REMOTE)
        process = self.computer.start("Korvane")
        self.main = self.gui.window(kind=MainWindow)
        self.main.process = process
        page = self.open_page()
        self.answer("There are no volumes available for scheduling", "OK")
        self.assertFalse(any(control.enabled for control in (page.drives, page.check, *page.pickers)))
        self.confirm(self.main, page)
        self.main.quit()
