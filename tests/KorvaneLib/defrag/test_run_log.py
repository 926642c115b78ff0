"""What the runs say in their log."""

from tests.harness import drives
from tests.harness.sandbox import SandboxTest


class RunLog(SandboxTest):
    def run_logged(self, drive):
        computer = self.sandbox()
        attached = computer.attach("D", drive)
        self.assertEqual(computer.run("kr", "D:", "/debug3").code, 0)
        [log] = computer.program_folder.glob("kr.exe.[[]1_0_0]*.txt")
        return attached, log.read_text(errors="replace")

    def test_a_file_without_room_at_the_front_stays_movable_and_is_not_called_unmovable(self):
        # Laid round the file that will not move, "f" would gain a piece; it is left for later, and moved whole.
        drive, log = self.run_logged(drives.Memory(1000, {"base": [(0, 10)], "f": [(10, 5), (50, 5)],
                                                          "u": [(15, 5)]}, unmovable={"u"}))
        self.assertIn('Laying file "D:\\f"', log)
        self.assertEqual(drive.fragments("f"), 1)
        self.assertFalse("Marking file \\f as unmovable." in log or "LayFileAt failed, skipping fragment" in log)

    def test_the_clearing_logs_its_start_and_its_free_blocks_as_each_search_does(self):
        # A piece of "b" stands where "a" is to go; "l.iso" lies whole at the end, where the large files go.
        layout = {"a": [(80, 10)], "b": [(70, 3), (51, 1)], "l.iso": [(97, 3)]}
        for switches, zones in (((), False), (("/Large", "*.iso", "0"), True)):
            with self.subTest(switches=switches):
                computer = self.sandbox()
                computer.attach("D", drives.Memory(100, layout, reserved=[(0, 50)]))
                self.assertEqual(computer.run("kr", "D:", *switches, "/debug4").code, 0)
                [log] = computer.program_folder.glob("kr.exe.[[]1_0_0]*.txt")
                lines = log.read_text(errors="replace").splitlines()
                self.assertIn('Laying file "D:\\a" (start at 80, 0, 10) at 50, length: 10.', "\n".join(lines))
                starts = [line.split(" MakeFreeSpace from ", 1)[1] for line in lines if " MakeFreeSpace from " in line]
                self.assertEqual(starts, [] if zones else ["50, length: 10, buffer: 60."])
                info = [line.split(" Free block info: ", 1)[1] for line in lines if " Free block info: " in line]
                self.assertTrue(info)
                self.assertTrue(all((text == "") == zones for text in info), info)
                self.assertNotIn("File l.iso is in place", "\n".join(lines))
