"""Each operation command, by its effect on a drive, and the controls of a running operation."""

from tests.harness import images, judges
from tests.harness.drives import Memory
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane
from tests.KorvaneGUI.korvane import KorvaneTest, scattered_drive

CLASSIC_METHOD = 32773


class DriveCommandsTest(KorvaneTest):
    def test_an_image_is_analysed_untouched_and_then_defragmented(self):
        image = images.ntfs(self.computer.folder / "d.ntfs", images.aged_files(megabytes=6, count=40), label="Data")
        drive = self.computer.attach("D", image)
        before = judges.files(image)
        main = self.start()
        self.assertEqual([main.drive("D")[cell] for cell in ("name", "file_system", "fragmentation", "status")],
                         ["Data (D:)", "NTFS", "Unknown", "Ready"])

        main.select_drives("D")
        main.analyze_button.click()
        main.wait_for_end("D", "Analysis Complete")
        self.assertRegex(main.drive("D")["fragmentation"], r"^[1-9]\d?%$")
        self.assertEqual(drive.moves, 0)

        main.defragment_button.click()
        main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(main.drive("D")["fragmentation"], "0%")
        after = judges.files(image)
        self.assertTrue(judges.fragmented(before))
        self.assertEqual(judges.fragmented(after), {})
        self.assertEqual(judges.contents(after), judges.contents(before))
        self.computer.detach("D")
        judges.assert_clean(image)

    def test_with_a_large_file_minimum_of_0_every_file_goes_to_the_end_whole(self):
        image = images.ntfs(self.computer.folder / "d.ntfs", images.aged_files(megabytes=6, count=40))
        self.computer.attach("D", image)
        before = judges.files(image)
        self.store_settings(MoveLargeFilesToEndOfDrive=1, MinLargeFileSize=0)
        main = self.start()
        main.run("D", korvane.DEFRAGMENT, until="Defrag Complete")
        after = judges.files(image)
        self.assertTrue(judges.fragmented(before))
        self.assertLess(len(judges.fragmented(after)), len(judges.fragmented(before)) / 10)
        self.assertEqual(judges.contents(after), judges.contents(before))
        main.quit()
        self.assertEqual(self.stored_settings()["MinLargeFileSize"], 0)

    def test_each_command_runs_its_own_method(self):
        files = {"split.txt": [(100, 10), (200, 10)], "whole.txt": [(5000, 10)]}
        quick, classic, single_pass = (self.computer.attach(letter, Memory(files=files)) for letter in "DEF")
        main = self.start()

        main.run("D", korvane.QUICK_DEFRAG, until="Quick Defrag Finished")
        self.assertEqual((quick.fragments("split.txt"), quick.runs("whole.txt")), (1, [(5000, 10)]))

        main.run("F", korvane.DEFRAGMENT, until="Defrag Complete")
        self.assertEqual(single_pass.free_runs(), [(30, 8162)])

        main.select_drives("E")
        main.command(CLASSIC_METHOD)
        main.wait_for_end("E", "Defrag Complete")
        self.assertEqual(classic.fragments("split.txt"), 1)
        self.assertEqual([main.drive(letter)["fragmentation"] for letter in "EF"], ["Unknown", "0%"])

    def test_only_the_command_that_says_so_splits_files_to_gather_free_space(self):
        files = {"a": [(0, 10)], "b": [(15, 10)], "small": [(900, 2)], "large": [(1000, 40)]}
        whole, split = (self.computer.attach(letter, Memory(files=files)) for letter in "DE")
        main = self.start()
        main.choose(*korvane.SHUTDOWN_AFTER_DEFRAG)  # No countdown follows these runs.

        main.run("D", korvane.FREE_SPACE, until="Freespace Defrag Complete")
        self.assertEqual((whole.runs("small"), whole.runs("large")), ([(10, 2)], [(25, 40)]))
        main.run("E", korvane.FREE_SPACE_FRAGMENTING, until="Freespace Defrag Complete")
        self.assertIn((12, 3), split.runs("large"))

    def test_chosen_folders_and_files_are_defragmented_unless_excluded(self):
        paths = ["docs\\deep\\a.txt", "kept\\b.txt", "c.txt", "d.iso", "e.txt"]
        drive = self.computer.attach("D", scattered_drive(paths))
        self.store_settings(Excluded1="PATH|R|D:\\kept|*.*", Excluded2="TYPE|*.iso")
        main = self.start()

        def joined():
            return [path for path in paths if drive.fragments(path) == 1]

        main.choose(*korvane.DEFRAGMENT_FOLDER)
        self.gui.folder_dialog().enter("D:\\docs")
        main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(joined(), ["docs\\deep\\a.txt"])

        main.choose(*korvane.DEFRAGMENT_FILE)
        self.gui.file_dialog().enter("D:\\d.iso")
        self.answer("All selected files have been excluded", "OK")

        main.choose(*korvane.DEFRAGMENT_FILE)
        self.gui.file_dialog().enter("D:\\")
        self.gui.file_dialog().enter("c.txt", "d.iso")
        wait_until(lambda: "c.txt" in joined(), "the chosen file to be defragmented")
        main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(joined(), ["docs\\deep\\a.txt", "c.txt"])

    def test_a_chosen_folder_leaves_alone_what_the_rules_exclude(self):
        paths = ["Music\\a.mp3", "Music\\live\\b.mp3", "Documents\\c.zip", "Documents\\d.txt",
                 "Documents\\old\\e.zip", "Pictures\\f.jpg", "Pictures\\trip\\g.jpg"]
        drive = self.computer.attach("D", scattered_drive(paths))
        self.store_settings(Excluded1="TYPE|*.zip", Excluded2="PATH|R|D:\\Music|*", Excluded3="PATH|N|D:\\Pictures|*")
        main = self.start()

        main.choose(*korvane.DEFRAGMENT_FOLDER)
        self.gui.folder_dialog().enter("D:\\Music")
        self.answer("Selected folder has been excluded from the defragmentation", "OK")
        for folder, joined in (("D:\\Documents", "Documents\\d.txt"), ("D:\\Pictures", "Pictures\\trip\\g.jpg")):
            main.choose(*korvane.DEFRAGMENT_FOLDER)
            self.gui.folder_dialog().enter(folder)
            # The status of the run before reads the same.
            wait_until(lambda: drive.fragments(joined) == 1, f"{joined} to be defragmented")
            main.wait_for_end("D", "Defrag Complete")
        self.assertEqual([path for path in paths if drive.fragments(path) == 1],
                         ["Documents\\d.txt", "Pictures\\trip\\g.jpg"])

    def test_a_check_reports_a_sound_drive_and_offers_to_repair_a_damaged_one(self):
        self.computer.attach("D", Memory())
        main = self.start("/debug")
        main.begin("D", korvane.CHECK_DRIVE)
        self.answer("No major problems were detected", "OK")
        main.wait_for_end("D", "Verify Complete")

        self.computer.set_switch("checker", "50 damaged")
        main.choose(*korvane.CHECK_DRIVE)
        self.answer("Do you want to run CHKDSK /F", "Yes")
        main.wait_for_end("D", "Verify Failed")
        self.assertEqual([call.lower() for call in self.computer.recorded_calls() if call.startswith("ShellExecute")],
                         ['shellexecute c:\\windows\\system32\\cmd.exe /k "c:\\windows\\system32\\chkdsk.exe" /f d:'])
        for line in ("Running CHKDSK /F for volume D:", 'Launching "C:\\windows\\system32\\CMD.EXE'):
            wait_until(lambda: self.logged(line), f"{line!r} to be logged")
            self.assertEqual(set(self.logged(line)), {"CMainFrame::OnOperationStatusChanged"})

    def test_other_analyses_are_forgotten_when_they_are_not_to_be_cached(self):
        for letter in "DE":
            self.computer.attach(letter, scattered_drive())
        self.store_settings(CacheFileCollectionAfterDriveSwitch=0)
        main = self.start()
        main.run("D", korvane.ANALYZE, until="Analysis Complete")
        main.run("E", korvane.ANALYZE, until="Analysis Complete")
        main.wait_for_status("D", "Ready")


class RunningOperationTest(KorvaneTest):
    def setUp(self):
        self.drive = self.computer.attach("D", scattered_drive())
        self.drive.allow_moves(2)
        self.main = self.start()
        self.main.begin("D", korvane.DEFRAGMENT)
        self.drive.wait_for_held_move()

    def pause(self):
        self.main.pause_button.click()
        self.drive.allow_moves()
        self.main.wait_for_status("D", "Defrag Paused")

    def enabled_actions(self):
        items = self.main.menu_item("Action").items + self.main.menu_item(*korvane.ADVANCED).items
        return [item.text for item in items if item.text and item.enabled]

    def test_pause_halts_the_moves_until_resume(self):
        self.pause()
        moves = self.drive.moves
        wait_until(lambda: self.main.pause_button.enabled, "Resume to be offered")
        self.assertEqual(self.main.pause_button.text, "Resume")
        self.assertEqual(self.enabled_actions(), ["Advanced", "Exit"])
        self.assertEqual(self.drive.moves, moves)
        self.assertGreater(korvane.fragmented_files(self.drive), 0)

        self.main.pause_button.click()
        self.main.wait_for_end("D", "Defrag Complete")
        self.assertEqual(korvane.fragmented_files(self.drive), 0)
        self.assertEqual(len(self.enabled_actions()), 10)

    def test_stop_ends_the_run_early(self):
        self.main.stop_button.click()
        self.drive.allow_moves()
        self.main.wait_for_end("D", "Defrag Aborted")
        self.assertGreater(korvane.fragmented_files(self.drive), 0)
        self.assertEqual(self.gui.message_boxes(), [])

    def test_closing_asks_first_and_then_ends_even_a_paused_run(self):
        self.pause()
        self.main.choose("Action", "Exit")
        self.answer("Are you sure you want to quit?", "No")
        self.assertTrue(self.main.visible)

        self.main.close()
        self.answer("Are you sure you want to quit?", "Yes")
        self.assertEqual(self.main.process.wait().code, korvane.NORMAL_END)
        self.assertGreater(korvane.fragmented_files(self.drive), 0)

    def test_only_a_log_off_that_really_happens_stops_the_run_and_saves_the_settings(self):
        end_session = 0x16
        self.main.send(end_session, False)
        self.drive.allow_moves(4)
        wait_until(lambda: self.drive.moves == 6, "the run to go on")
        self.assertNotIn("window_width", self.stored_settings())

        self.main.send(end_session, True)
        self.assertLessEqual({"window_width", "Priority"}, self.stored_settings().keys())
        self.drive.allow_moves()
        self.main.wait_for_end("D", "Defrag Aborted")
