"""The main window as the end-to-end tests see it.

    class ExampleTest(KorvaneTest):
        def test_analysis(self):
            self.computer.attach("D", scattered_drive())
            main = self.start()
            main.run("D", ANALYZE, until="Analysis Complete")
"""

import re
from functools import cached_property

from tests.harness.drives import Memory
from tests.harness.gui import Gui
from tests.harness.gui_controls import ListView, Tabs
from tests.harness.sandbox import Sandbox, SandboxTest
from tests.harness.waiting import wait_until
from tests.harness.window import Window, matches

SETTINGS_KEY = "HKCU\\Software\\Halvenor\\Korvane"
NORMAL_END = 1

ANALYZE = ("Action", "Analyze Drive")
DEFRAGMENT = ("Action", "Defragment Drive")
QUICK_DEFRAG = ("Action", "Quick Defragment Drive")
DEFRAGMENT_FOLDER = ("Action", "Defragment Folder...")
DEFRAGMENT_FILE = ("Action", "Defragment File...")
ADVANCED = ("Action", "Advanced")
CHECK_DRIVE = (*ADVANCED, "Check Drive for Errors")
FREE_SPACE = (*ADVANCED, "Defragment Freespace")
FREE_SPACE_FRAGMENTING = (*ADVANCED, "Defragment Freespace (allow fragmentation)")
SHUTDOWN_AFTER_DEFRAG = ("Settings", "Shutdown after Defrag")


def scattered_drive(paths=tuple(f"file{number}.txt" for number in range(20)), **options):
    """A memory drive whose files have two fragments each, all within its first 700 clusters."""
    return Memory(files={path: [(100 + 10 * n, 4), (400 + 10 * n, 4)] for n, path in enumerate(paths)}, **options)


def fragmented_files(drive):
    """How many there are in the root."""
    return sum(drive.fragments(entry.name) > 1 for entry in drive.entries())


class MainWindow(Window):
    CLASS_NAME = "Korvane_MainFrame"
    _COLUMNS = ("name", "file_system", "capacity", "used", "free", "fragmentation", "status")

    process = None

    drive_list = cached_property(lambda self: self.child(kind=ListView))
    tabs = cached_property(lambda self: self.child(kind=Tabs))
    analyze_button = cached_property(lambda self: self.child(id=1002, class_name="Button"))
    stop_button = cached_property(lambda self: self.child(id=1003, class_name="Button"))
    defragment_button = cached_property(lambda self: self.child(id=1005, class_name="Button"))
    pause_button = cached_property(lambda self: self.child(id=1020, class_name="Button"))

    @property
    def letters(self):
        """Those of the drive list's rows, as in "CDE"."""
        return "".join(re.findall(r"\((\w):\)", " ".join(self.drive_list.column(0))))

    def drive(self, letter):
        """Waits for the drive's row, and returns its cells by the names of _COLUMNS."""
        row = self._row(letter)
        return {name: self.drive_list.cell(row, column) for column, name in enumerate(self._COLUMNS)}

    def status(self, letter):
        return self.drive_list.cell(self._row(letter), self._COLUMNS.index("status"))

    def select_drives(self, letters):
        self.drive_list.select(*[self._row(letter) for letter in letters])

    def begin(self, letters, menu_path):
        """Selects the drives and chooses the command."""
        self.select_drives(letters)
        self.choose(*menu_path)

    def run(self, letter, menu_path, until):
        self.begin(letter, menu_path)
        self.wait_for_end(letter, until)

    def wait_for_status(self, letter, wanted):
        """The status is a text or a compiled pattern."""
        try:
            wait_until(lambda: matches(wanted, self.status(letter)), f"the status {wanted!r} of {letter}:")
        except AssertionError as error:
            boxes = [box.message for box in self.gui.message_boxes()]
            raise AssertionError(f"{error}; it is {self.status(letter)!r}, and the boxes say {boxes}") from None

    def wait_for_end(self, letter, status):
        self.wait_for_status(letter, status)
        self.wait_until_idle()

    def wait_until_idle(self):
        wait_until(lambda: self.analyze_button.enabled, "the operation to end")

    def quit(self):
        """Closes an idle program, which then has saved its settings."""
        self.close()
        result = self.process.wait()
        assert result.code == NORMAL_END, f"the program ended with {result.code}:\n{result.errors}"

    def _row(self, letter):
        return self.drive_list.find_row(re.compile(rf"\({letter}:\)"))


def start(computer, gui, *arguments, **options):
    """Starts the program and waits until it lists every drive of the computer."""
    process = computer.start("Korvane", *arguments, **options)
    main = gui.window(kind=MainWindow)
    main.process = process
    wait_until(lambda: main.letters == computer.letters, "the drives to be listed")
    return main


class KorvaneTest(SandboxTest):
    DPI = 96

    computer = cached_property(lambda self: self.sandbox(display=Sandbox.PRIVATE_DISPLAY, dpi=self.DPI))
    gui = cached_property(lambda self: Gui(self.computer))

    def start(self, *arguments, **options):
        return start(self.computer, self.gui, *arguments, **options)

    def answer(self, question, button):
        """Waits for a message box, which has to hold these words, and presses one of its buttons."""
        box = self.gui.message_box()
        self.assertIn(question, box.message)
        box.answer(button)

    def logged(self, text):
        """The functions whose lines in the program's logs begin with the text, in the order logged."""
        found = []
        for log in sorted(self.computer.program_folder.glob("Korvane.exe.[[]*.txt")):
            found += re.findall(rf"^\S+ \S+ [0-9a-f]{{5}} \d (.+?)#\d+ {re.escape(text)}", log.read_text(errors="replace"),
                                re.M)
        return found

    def store_settings(self, **values):
        """Puts numbers and texts into the program's registry key."""
        for name, value in values.items():
            kind = "REG_DWORD" if isinstance(value, int) else "REG_SZ"
            self.assertEqual(self.computer.reg("add", SETTINGS_KEY, "/f", "/v", name, "/t", kind, "/d", value).code, 0)

    def stored_settings(self):
        """What the program's registry key holds."""
        values = re.findall(r"^ +(\S+) +REG_(\w+) *(.*?)\r?$", self.computer.reg("query", SETTINGS_KEY).output, re.M)
        return {name: int(value, 16) if kind == "DWORD" else value for name, kind, value in values}
