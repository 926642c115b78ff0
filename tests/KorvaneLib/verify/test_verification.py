from tests.harness.sandbox import SandboxTest
from tests.harness.waiting import wait_until

STARTED, PAUSED, RESUMED = "Verify Started", "Verify Paused", "Verify Resumed"
COMPLETE = ["Verify Complete", "returned 0x0"]
FAILED = ["Verify Failed", "returned 0x80004005"]
ABORTED = ["Verify Aborted", "returned 0x80004004"]


def phase(number, percent):
    return f"Verifying Drive Phase {number} ({percent}%)"


def tell(verifier, command):
    verifier.popen.stdin.write(f"{command}\n".encode())
    verifier.popen.stdin.flush()


class Verification(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()

    def start(self, script, letter="C"):
        self.computer.set_switch("checker", script)
        return self.computer.start("Verifier", letter)

    def start_until_progress(self, script):
        verifier = self.start(script)
        verifier.wait_for_output(phase(1, 10))
        return verifier

    def start_paused(self, script):
        verifier = self.start_until_progress(script)
        tell(verifier, "pause")
        verifier.wait_for_output(PAUSED)
        return verifier

    def assert_lines(self, verifier, lines):
        result = verifier.wait()
        self.assertEqual(result.output.splitlines(), [STARTED, *lines], f"exit code {result.code}\n{result.errors}")

    def test_phases_are_counted_and_the_verdict_follows(self):
        self.assert_lines(self.start("0 100 100 chatter 0 50 sound"),
                          [phase(1, 0), phase(1, 100), phase(1, 100), phase(2, 0), phase(2, 50), *COMPLETE])
        self.assertRegex(self.computer.recorded_calls()[0], r"^ChkdskEx \\\\\?\\Volume\{[-\w]+\} NTFS repair=0$")

    def test_every_way_of_failing_is_reported(self):
        for script, letter, lines in [
            ("10 damaged", "C", [phase(1, 10), *FAILED]),
            ("10 crash", "C", [phase(1, 10), *FAILED]),
            ("chatter", "C", FAILED),
            ("missing", "C", ["Verify Failed", "thrown 0x8007007e"]),
            ("sound", "Q", ["Verify Failed", "thrown 0x80070003"]),
        ]:
            with self.subTest(script):
                self.assert_lines(self.start(script, letter), lines)

    def test_verdict_behind_much_output_outlives_the_checker(self):
        self.assert_lines(self.start("chatter " * 5000 + "sound crash"), COMPLETE)

    def test_pause_holds_the_checker_and_resuming_shows_the_progress_again(self):
        verifier = self.start_paused("10 busy 20 sound")
        self.computer.set_switch("checker-may-go-on")
        self.computer.run("WorkItems", "show", "C")  # Takes far longer than the rest of the script would.
        self.assertNotIn("ChkdskEx returned", self.computer.recorded_calls())
        tell(verifier, "resume")
        self.assert_lines(verifier, [phase(1, 10), PAUSED, RESUMED, phase(1, 10), phase(1, 20), *COMPLETE])

    def test_stop_ends_a_checker_that_is_silent_or_paused(self):
        verifier = self.start_until_progress("10 silent sound")
        tell(verifier, "stop")
        self.assert_lines(verifier, [phase(1, 10), *ABORTED])

        verifier = self.start_paused("10 busy sound")
        tell(verifier, "stop")
        self.assert_lines(verifier, [phase(1, 10), PAUSED, RESUMED, phase(1, 10), *ABORTED])

    def test_stop_after_the_verdict_keeps_it(self):
        verifier = self.start("10 sound silent")
        folder = self.computer.program_folder
        wait_until(lambda: any("OUTPUT: PACKET(11): 1" in log.read_text(errors="replace")
                               for log in folder.glob("Verifier.exe.*.txt")), "the verdict in the log")
        tell(verifier, "stop")
        self.assert_lines(verifier, [phase(1, 10), *COMPLETE])

    def test_checker_orphaned_in_a_pause_does_not_stall_the_next_one(self):
        self.start_paused("10 busy sound").kill()
        self.assert_lines(self.start("sound"), COMPLETE)
