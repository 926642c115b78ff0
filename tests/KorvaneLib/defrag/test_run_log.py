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
