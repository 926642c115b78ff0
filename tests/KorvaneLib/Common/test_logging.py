import re
from datetime import datetime, timedelta

from tests.harness.sandbox import SandboxTest

PATH_BLOCK_SIZE = 260
OWN_FRAME = r"\n  at Crasher\.exe\+0x[0-9a-f]+"


def logs_in(folder):
    return sorted(folder.glob("*.exe.[[]*.txt"))


def messages(log):
    return re.findall(r"^\[[-\d]{10}\] \[[:.\d]{12}\] [0-9a-f]{5} \d \S+#\d+ (.*)$", log.read_text(), re.MULTILINE)


class Logging(SandboxTest):
    def test_log_holds_the_facts_and_the_lines_up_to_its_level(self):
        sandbox = self.sandbox()
        sandbox.run("Crasher", 0, "exit")
        self.assertEqual(logs_in(sandbox.program_folder), [])

        for _ in range(3):  # At least two of them start within one minute, and want the same name.
            sandbox.run("Crasher", 2, "exit")
        logs = logs_in(sandbox.program_folder)
        self.assertEqual(len(logs), 3)
        for log in logs:
            self.assertRegex(log.name, r"^Crasher\.exe\.\[Unknown version\]\[[-\d]{10}_\d\d-\d\d\](\.[12])?\.txt$")
        lines = messages(logs[0])
        self.assertEqual(lines[0], "C:\\Korvane\\Crasher.exe")
        self.assertEqual(lines[-5:], ["Entering wmain", "detail 1", "detail 2", "Leaving wmain", "Logger stopped."])
        self.assertRegex(lines[-6], r"^Memory: Load: \d+, Physical: \d+/\d+")

    def test_log_moves_to_the_current_folder_when_the_programs_has_no_name_left(self):
        sandbox = self.sandbox()
        sandbox.variables["TZ"] = "UTC"
        for minutes in range(5):
            base = f"Crasher.exe.[Unknown version][{datetime.utcnow() + timedelta(minutes=minutes):%Y-%m-%d_%H-%M}]"
            for name in [base, *(f"{base}.{number}" for number in range(1, 1001))]:
                (sandbox.program_folder / f"{name}.txt").touch()
        sandbox.run("Crasher", 1, "exit", cwd="C:\\users")
        [log] = logs_in(sandbox.host_path("C:\\users"))
        self.assertEqual(messages(log)[-1], "Logger stopped.")


class Crashes(SandboxTest):
    CODES = {"fault": "0xc0000005", "throw": "0xe06d7363", "thread": "0xe06d7363"}

    def test_trace_goes_to_a_file_of_its_own_when_there_is_no_log(self):
        sandbox = self.sandbox()
        report = sandbox.program_folder / "exception.txt"
        for ending, code in self.CODES.items():
            with self.subTest(ending):
                report.write_text("older " * 10000)
                self.assertNotEqual(sandbox.run("Crasher", 0, ending).code, 0)
                data = report.read_bytes()
                block, text = data[:PATH_BLOCK_SIZE], data[PATH_BLOCK_SIZE:].decode()
                self.assertEqual(block.decode("utf-16-le").rstrip("\0"), "C:\\Korvane\\exception.txt")
                self.assertRegex(text, rf"^Version: Unknown version\nException caught: \(Code: {code}, Address:0x")
                self.assertGreater(len(re.findall(OWN_FRAME, text)), 1, text)
                self.assertNotIn("older", text)

    def test_trace_ends_the_log(self):
        sandbox = self.sandbox()
        sandbox.run("Crasher", 1, "throw")
        [log] = logs_in(sandbox.program_folder)
        before, crash, after = messages(log)[-3:]
        self.assertEqual((before, after), ("detail 1", "Logger stopped."))
        self.assertRegex(crash, r"^Exception caught: \(Code: 0xe06d7363, Address:0x\w+, Flags:0x1\)$")
        self.assertRegex(log.read_text(), OWN_FRAME)
        self.assertFalse((sandbox.program_folder / "exception.txt").exists())


class Crashes32(Crashes):
    BITS = 32
    # The emulator does not deliver processor faults as a processor would.
    CODES = {ending: Crashes.CODES[ending] for ending in ("throw", "thread")}
