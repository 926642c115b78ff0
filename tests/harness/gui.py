"""Drives the windowed programs of a sandbox.

    sandbox = self.sandbox(display=Sandbox.PRIVATE_DISPLAY)
    sandbox.start("Korvane")
    gui = Gui(sandbox)
    main = gui.window("Korvane")
    main.child(kind=ListView).select(0)
    main.choose("Action", "Analyze Drive")
    gui.message_box().answer("Yes")

What is missing here is one line away: window.call("Function", ...) runs any Windows function in the program itself.
"""

from collections import namedtuple

from tests.harness.gui_controls import FileDialog, FolderDialog, MessageBox, PopupMenu
from tests.harness.remote import Buffer, Driver
from tests.harness.waiting import wait_until
from tests.harness.window import Window, matches

Entry = namedtuple("Entry", "handle id visible class_name text")

_KEYS = {"Backspace": 0x08, "Tab": 0x09, "Enter": 0x0D, "Shift": 0x10, "Ctrl": 0x11, "Alt": 0x12, "Escape": 0x1B,
         "Space": 0x20, "PageUp": 0x21, "PageDown": 0x22, "End": 0x23, "Home": 0x24, "Left": 0x25, "Up": 0x26,
         "Right": 0x27, "Down": 0x28, "Delete": 0x2E, "Menu": 0x5D, **{f"F{n}": 0x6F + n for n in range(1, 13)}}
_KEY_UP = 0x2
_MOUSE_EVENTS = {"left down": 0x2, "left up": 0x4, "right down": 0x8, "right up": 0x10}
_LISTING_CAPACITY = 32768


class Gui:
    def __init__(self, sandbox):
        self.display = sandbox.display
        self.driver = Driver(sandbox)
        self.marker_message = self.driver.call("RegisterWindowMessageW", "Gui.Marker")
        self._mouse_time = 0

    foreground = property(lambda self: Window(self, self.driver.call("GetForegroundWindow")))

    def windows(self, title=None, *, class_name=None, visible=True, kind=Window):
        """The matching top-level windows, the topmost first."""
        return self.search(0, title, None, class_name, visible, kind)

    def window(self, title=None, **criteria):
        """Waits for a top-level window. The title is a text or a compiled pattern."""
        return self._wait(lambda: self.windows(title, **criteria), f"the window {title!r} {criteria}")

    def message_boxes(self, title=None):
        return [box for box in self.windows(title, kind=MessageBox) if self._is_message_box(box)]

    def message_box(self, title=None):
        return self._wait(lambda: self.message_boxes(title), f"the message box {title!r}")

    def file_dialog(self):
        return self._dialog_with(FileDialog, "SHELLDLL_DefView")

    def folder_dialog(self):
        return self._dialog_with(FolderDialog, "SysTreeView32")

    def popup_menu(self):
        return self.window(kind=PopupMenu)

    def tooltip(self):
        """The text of the tip that is showing, or None."""
        return next((tip.text for tip in self.windows(class_name="tooltips_class32")), None)

    def move_mouse(self, x, y):
        self.driver.call("SetCursorPos", x, y)

    def mouse_buttons(self, *events):
        """Events such as "left down". By the clock that they carry, only those of one call make a double click."""
        self._mouse_time += 10_000
        for event in events:
            # INPUT's type is padded to the size of a pointer.
            entry = self.driver.struct("PiiIIIP", 0, 0, 0, 0, _MOUSE_EVENTS[event], self._mouse_time)
            self.driver.call("SendInput", 1, entry, len(entry.data))

    def press_key(self, *keys):
        """Presses keys such as "Down" or "Ctrl+A" wherever the focus is."""
        for key in keys:
            window = self.foreground
            codes = [_KEYS.get(name) or ord(name.upper()) for name in key.split("+")]
            for code, flags in [(code, 0) for code in codes] + [(code, _KEY_UP) for code in reversed(codes)]:
                self.driver.call("keybd_event", code, 0, flags, 0)
            window.settle()

    def search(self, parent, text, identifier, class_name, visible, kind):
        class_name = (class_name or getattr(kind, "CLASS_NAME", "")).lower()
        return [kind(self, entry.handle) for entry in self.listing(parent)
                if matches(text, entry.text) and identifier in (None, entry.id) and visible in (None, entry.visible)
                and class_name in ("", entry.class_name.lower())]

    def listing(self, parent=0):
        """Every descendant of a window, or every top-level window."""
        buffer = Buffer(2 * _LISTING_CAPACITY)
        length = self.driver.call("GuiAgent.ListWindows", parent, buffer, _LISTING_CAPACITY)
        assert length <= _LISTING_CAPACITY, "too many windows to list"
        fields = iter(buffer.data[:2 * length].decode("utf-16-le", "replace").split("\0"))
        return [Entry(int(handle), int(identifier), visible != "0", class_name, text)
                for handle, identifier, visible, class_name, text in zip(*[fields] * len(Entry._fields))]

    def _is_message_box(self, dialog):
        labels = [entry.id for entry in self.listing(dialog.handle) if entry.class_name != "Button"]
        return labels == [MessageBox.ICON_ID, MessageBox.MESSAGE_ID]

    def _dialog_with(self, kind, class_name):
        return self._wait(lambda: [dialog for dialog in self.windows(kind=kind)
                                   if dialog.enabled and dialog.children(class_name=class_name)], f"a {kind.__name__}")

    def _wait(self, find, what):
        window = wait_until(find, what, explain=self._screen)[0]
        window.settle()
        return window

    def _screen(self):
        shown = {entry.text: Window(self, entry.handle).texts for entry in self.listing() if entry.visible}
        return f"On the screen: {shown}"
