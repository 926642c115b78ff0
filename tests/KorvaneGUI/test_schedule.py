"""Several drives in a row, the questions before a run, and drives that come and go."""

from tests.harness import drives
from tests.harness.gui_controls import Dialog
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.korvane import KorvaneTest, fragmented_files, scattered_drive

COUNTDOWN = "Automatic system shutdown"
CLASSIC_METHOD = 32773  # The only defragmentation that tells of files it could not defragment.
ACCESS_DENIED = 5  # A move that the file system refuses, as for a file in use; the drive itself is sound.


class SeveralDrivesTest(KorvaneTest):
    def setUp(self):
        self.drives = {letter: self.computer.attach(letter, scattered_drive()) for letter in "DEF"}

    def begin_and_hold_the_first(self):
        self.drives["D"].allow_moves(0)
        main = self.start()
        main.choose(*korvane.SHUTDOWN_AFTER_DEFRAG)
        main.begin("DEF", korvane.DEFRAGMENT)
        self.drives["D"].wait_for_held_move()
        main.wait_for_status("F", "Defragment (Queued)")
        return main

    def countdown(self):
        return self.gui.window(COUNTDOWN, kind=Dialog)

    def test_they_take_turns_and_the_countdown_follows_the_last(self):
        self.drives["F"].allow_moves(0)
        main = self.begin_and_hold_the_first()
        self.assertEqual(self.drives["E"].moves, 0)

        self.drives["D"].allow_moves()
        self.drives["F"].wait_for_held_move()
        self.assertEqual([main.status(letter) for letter in "DE"], ["Defrag Complete"] * 2)
        self.assertEqual(self.gui.windows(COUNTDOWN), [])

        self.drives["F"].allow_moves()
        countdown = self.countdown()
        self.assertEqual(main.status("F"), "Defrag Complete")
        buttons = (main.analyze_button, main.defragment_button, main.pause_button, main.stop_button)
        self.assertEqual([button.enabled for button in buttons], [True, True, False, False])
        self.assertEqual([fragmented_files(drive) for drive in self.drives.values()], [0, 0, 0])
        countdown.answer("Cancel")
        main.wait_until_idle()
        self.assertEqual(self.computer.recorded_calls(), [])

    def test_a_question_whose_task_ends_gives_way_to_the_countdown_which_holds_nothing_up(self):
        main = self.begin_and_hold_the_first()
        main.close()
        question = self.gui.message_box("Operation in progress")
        self.drives["D"].allow_moves()
        countdown = self.countdown()
        self.assertFalse(question.exists)
        self.assertEqual(self.gui.message_boxes(), [])
        self.computer.attach("G", scattered_drive())
        wait_until(lambda: main.letters == "CDEFG", "a drive that comes during the countdown to be listed")
        countdown.answer("Cancel")
        main.wait_until_idle()
        self.assertTrue(main.exists)
        self.assertEqual(self.gui.message_boxes(), [])

    def test_the_last_drive_shows_its_result_only_once_the_countdown_is_cancelled(self):
        self.drives["D"].fail(drives.Call.MOVE, times=drives.FOREVER, error=ACCESS_DENIED)
        main = self.start()
        main.choose(*korvane.SHUTDOWN_AFTER_DEFRAG)
        main.select_drives("D")
        main.command(CLASSIC_METHOD)
        self.countdown().answer("Cancel")
        self.answer("No files were defragmented.", "OK")

    def test_stop_gives_them_all_up(self):
        main = self.begin_and_hold_the_first()
        main.stop_button.click()
        self.drives["D"].allow_moves()
        for letter in "DEF":
            main.wait_for_end(letter, "Defrag Aborted")
        self.assertEqual([self.drives[letter].moves for letter in "EF"], [0, 0])

    def test_a_drive_removed_mid_run_leaves_the_list_and_the_others_go_on(self):
        main = self.begin_and_hold_the_first()
        self.computer.detach("D")

        def countdown_once_failures_are_dismissed():
            for box in self.gui.message_boxes():
                box.answer("OK")
            return self.gui.windows(COUNTDOWN)

        wait_until(countdown_once_failures_are_dismissed, "the countdown")
        self.assertEqual(main.letters, "CEF")
        self.assertEqual([fragmented_files(self.drives[letter]) for letter in "EF"], [0, 0])

    def test_the_countdown_follows_the_last_drive_that_could_be_defragmented(self):
        self.drives["F"].fail(drives.Call.OPEN_VOLUME, times=drives.FOREVER, error=5)
        main = self.start()
        main.choose(*korvane.SHUTDOWN_AFTER_DEFRAG)
        main.begin("DEF", korvane.DEFRAGMENT)
        self.answer("Processing aborted due to: Access", "OK")
        self.countdown().answer("Cancel")
        for letter, status in zip("DEF", ["Defrag Complete"] * 2 + ["Defrag Failed"]):
            main.wait_for_status(letter, status)

    def test_a_waiting_drive_that_is_removed_keeps_nothing_from_happening(self):
        main = self.begin_and_hold_the_first()
        self.computer.detach("F")
        wait_until(lambda: main.letters == "CDE", "the drive to go")
        newcomer = self.computer.attach("F", scattered_drive())
        main.wait_for_status("F", "Ready")
        self.drives["D"].allow_moves()
        self.countdown().answer("Cancel")
        main.wait_for_end("E", "Defrag Complete")
        self.assertEqual(newcomer.moves, 0)

    def test_single_drive_commands_are_not_offered_for_several(self):
        main = self.start()
        paths = (korvane.ANALYZE, korvane.ADVANCED, korvane.DEFRAGMENT)
        for letters, enabled in (("DF", [False, False, True]), ("E", [True, True, True])):
            main.select_drives(letters)
            self.assertEqual([main.menu_item(*path).enabled for path in paths], enabled)

    def test_the_clean_up_question_comes_once_and_cancel_gives_every_drive_up(self):
        self.computer.set_switch("recycle-bin-bytes", 5000)
        main = self.start()
        main.begin("DEF", korvane.DEFRAGMENT)
        self.gui.window("Remove unnecessary files", kind=Dialog).answer("Cancel")
        main.run("D", korvane.ANALYZE, until="Analysis Complete")
        self.assertEqual([drive.moves for drive in self.drives.values()], [0, 0, 0])

        main.begin("DEF", korvane.DEFRAGMENT)
        question = self.gui.window("Remove unnecessary files", kind=Dialog)
        self.computer.detach("D")
        wait_until(lambda: main.letters == "CEF", "the drive to go")
        question.answer("No")
        main.wait_for_end("F", "Defrag Complete")
        self.assertEqual([fragmented_files(self.drives[letter]) for letter in "EF"], [0, 0])


class QuestionsTest(KorvaneTest):
    def assert_only_yes_moves_files(self, main, drive, question):
        main.begin("D", korvane.DEFRAGMENT)
        self.answer(question, "No")
        main.wait_until_idle()
        main.run("D", korvane.ANALYZE, until="Analysis Complete")
        self.assertEqual(drive.calls(drives.Call.MOVE), 0)

        main.choose(*korvane.DEFRAGMENT)
        self.answer(question, "Yes")
        main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(fragmented_files(drive), 0)

    def test_low_free_space_is_asked_about_for_a_single_drive(self):
        drive, _ = (self.computer.attach(letter, scattered_drive(reserved=[(700, 7492)])) for letter in "DE")
        main = self.start()
        self.assert_only_yes_moves_files(main, drive, "less than 10% real free space")
        main.begin("DE", korvane.QUICK_DEFRAG)
        main.wait_for_end("E", "Quick Defrag Finished")

    def test_an_empty_choice_of_large_file_types_is_asked_about(self):
        drive = self.computer.attach("D", scattered_drive())
        self.store_settings(MoveLargeFilesToEndOfDrive=1, MoveOnlySelectedLargeFileCategories=1,
                            LargeFilesCategories="Movie files;0")
        self.assert_only_yes_moves_files(self.start(), drive, "You have not selected any large file types")

    def test_a_solid_state_drive_is_asked_about_until_the_user_agrees_or_changes_drive(self):
        drive = self.computer.attach("D", scattered_drive(), rotation_rate=drives.SOLID_STATE)
        main = self.start()
        self.assert_only_yes_moves_files(main, drive, "appears to be solid state")
        main.run("D", korvane.QUICK_DEFRAG, until="Quick Defrag Finished")

        main.select_drives("C")
        main.begin("D", korvane.FREE_SPACE)
        self.answer("appears to be solid state", "No")

    def test_a_drive_that_cannot_be_opened_is_reported_and_passed_over(self):
        first, broken, last = (self.computer.attach(letter, scattered_drive()) for letter in "DEF")
        broken.fail(drives.Call.OPEN_VOLUME, times=drives.FOREVER, error=5)
        main = self.start()
        main.begin("DEF", korvane.DEFRAGMENT)
        self.answer("Processing aborted due to: Access", "OK")
        main.wait_for_end("F", "Defrag Complete")
        self.assertEqual([fragmented_files(drive) for drive in (first, last)], [0, 0])
        self.assertEqual(main.status("E"), "Defrag Failed")

        for command, status in ((korvane.QUICK_DEFRAG, "Quick Defrag Failed"), (korvane.DEFRAGMENT, "Defrag Failed")):
            main.begin("E", command)
            self.answer("Processing aborted due to: Access", "OK")
            main.wait_for_end("E", status)

    def test_a_drive_that_arrives_can_be_worked_on(self):
        main = self.start()
        drive = self.computer.attach("G", scattered_drive(), kind=drives.REMOVABLE)
        self.assertEqual(main.drive("G")["name"], "Removable Disk (G:)")
        self.assertEqual(main.drive_list.selection, [0])
        main.run("G", korvane.DEFRAGMENT, until="Defrag Complete")
        self.assertEqual(fragmented_files(drive), 0)
