from tests.harness import drives
from tests.harness.sandbox import SandboxTest
from tests.harness.waiting import wait_until

FORCED = "Forcing close...\n"


class Instances(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()
        self.drive = self.computer.attach("D", drives.Memory(files={"a": [(100, 10), (200, 10)]}))

    def start_busy_kr(self, *switches):
        self.drive.allow_moves(0)
        kr = self.computer.start("kr", "D:", *switches)
        self.drive.wait_for_held_move()
        return kr

    def assert_forced_to_close(self, result):
        self.assertEqual(result.code, 0)
        self.assertTrue(result.output.endswith(FORCED), result.output)

    def test_window_closes_a_running_kr_only_with_consent_and_then_keeps_others_out(self):
        kr = self.start_busy_kr()
        self.assertEqual(self.computer.run("kr", "/L").output, FORCED)
        self.assertEqual(self.computer.run("WindowedInstance", "no").output, "warned\n")
        self.assertTrue(kr.running)

        window = self.computer.start("WindowedInstance", "yes")
        self.assert_forced_to_close(kr.wait())
        window.wait_for_output("running")
        self.assertEqual(self.computer.run("kr", "/L").output, FORCED)
        self.assertEqual(self.computer.run("WindowedInstance", "yes").output, "warned\n")
        self.assertTrue(window.running)

        self.computer.run("WindowedInstance", "stop")
        window.wait()
        self.assertIn("Supported drives", self.computer.run("kr", "/L").output)

    def test_scheduled_runs_take_turns(self):
        first = self.start_busy_kr("/ts")
        second = self.computer.start("kr", "D:", "/ts", "/debug")
        folder = self.computer.program_folder
        wait_until(lambda: any("KrGuiPresent" in log.read_text() for log in folder.glob("kr.exe.*.txt")),
                   "the second run to look for the others")
        self.assert_forced_to_close(self.computer.run("kr", "D:"))
        self.assertEqual(second.output, "Running from task schedule\n")

        self.drive.allow_moves()
        self.assertIn("100% of the drive is fragmented", first.wait().output)
        self.assertIn("\n0% of the drive is fragmented", second.wait().output)
