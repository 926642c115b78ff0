"""A window of a program under test, seen and worked as a user would."""

import re
import struct
from collections import namedtuple
from contextlib import suppress
from dataclasses import dataclass

from tests.harness.remote import Buffer, CallFailed
from tests.harness.waiting import wait_until

WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_CLOSE = 0x000C, 0x000D, 0x000E, 0x0010
WM_CHAR, WM_COMMAND, WM_INITMENUPOPUP, WM_DROPFILES, BM_GETCHECK = 0x0102, 0x0111, 0x0117, 0x0233, 0x00F0
_GA_ROOT, _GWL_STYLE = 2, -16
_SWP_NOMOVE, _SWP_NOZORDER = 0x2, 0x4
_QS_KEY_OR_MOUSE = 0x7
_MF_BYPOSITION, _MF_DISABLED_OR_GRAYED, _MF_CHECKED = 0x400, 0x3, 0x8
_RDW_UPDATE_CHILDREN_NOW = 0x180


class Rect(namedtuple("Rect", "left top right bottom")):
    width = property(lambda self: self.right - self.left)
    height = property(lambda self: self.bottom - self.top)
    center = property(lambda self: (self.left + self.width // 2, self.top + self.height // 2))


@dataclass
class MenuItem:
    text: str  # Without the & of its access key; empty for a separator.
    command: int
    enabled: bool
    checked: bool
    items: list


def matches(wanted, text):
    """None matches anything, a compiled pattern is searched for, and a text must be equal but for access keys."""
    if isinstance(wanted, re.Pattern):
        return bool(wanted.search(text))
    return wanted in (None, text, text.replace("&", ""))


class Window:
    """Reading doesn't wait for a value: use wait_until. Acting returns when the program has taken the input."""

    def __init__(self, gui, handle):
        self.gui, self.handle = gui, handle

    def __eq__(self, other):
        return isinstance(other, Window) and self.handle == other.handle

    def __repr__(self):
        return f"<window {self.handle:#x}>"

    def call(self, function, *arguments):
        """Calls any Windows function on the window's own thread."""
        return self.gui.driver.call(function, *arguments, on=self.handle)

    def send(self, message, wparam=0, lparam=0):
        """Waits for the answer, so it is not for messages that open a dialog."""
        return self.call("SendMessageW", self, message, wparam, lparam)

    def post(self, message, wparam=0, lparam=0):
        self._ask("PostMessageW", message, wparam, lparam)
        self.settle()

    def settle(self):
        """Waits until the thread has taken its input and what was posted so far, or the window has gone."""
        marker = self.gui.marker_message
        with suppress(CallFailed):
            wait_until(lambda: not self.call("GetQueueStatus", _QS_KEY_OR_MOUSE) >> 16, "the input to be taken")
            self._ask("PostMessageW", marker, 0, 0)
            wait_until(lambda: not self.call("PeekMessageW", Buffer(64), self, marker, marker, 0), "the queue to move")

    exists = property(lambda self: bool(self._ask("IsWindow")))
    visible = property(lambda self: bool(self._ask("IsWindowVisible")))
    enabled = property(lambda self: bool(self._ask("IsWindowEnabled")))
    checked = property(lambda self: self.send(BM_GETCHECK) == 1)
    id = property(lambda self: self._ask("GetDlgCtrlID"))
    style = property(lambda self: self._ask("GetWindowLongW", _GWL_STYLE) % 2**32)
    parent = property(lambda self: Window(self.gui, self._ask("GetParent")))
    top_level = property(lambda self: Window(self.gui, self._ask("GetAncestor", _GA_ROOT)))
    focused = property(lambda self: Window(self.gui, self.call("GetFocus")), doc="Where this thread's focus is.")
    rect = property(lambda self: self._rect("GetWindowRect"), doc="On the screen.")
    client_rect = property(lambda self: self._rect("GetClientRect"))

    @property
    def text(self):
        capacity = self.send(WM_GETTEXTLENGTH) + 256
        self.send(WM_GETTEXT, capacity, text := Buffer(2 * capacity))
        return text.text

    @property
    def texts(self):
        """What the visible controls inside say."""
        return [entry.text for entry in self.gui.listing(self.handle) if entry.visible and entry.text]

    def children(self, text=None, *, id=None, class_name=None, visible=True, kind=None):
        """The matching descendants. `kind` is a class of gui_controls.py; visible=None includes hidden ones."""
        return self.gui.search(self.handle, text, id, class_name, visible, kind or Window)

    def child(self, text=None, **criteria):
        """Waits for a matching descendant."""
        return wait_until(lambda: self.children(text, **criteria), f"the control {text!r} {criteria}")[0]

    def wait_closed(self):
        wait_until(lambda: not self.visible, "the window to close")

    def close(self):
        self.post(WM_CLOSE)

    def command(self, identifier):
        """Posts a command whether or not a user could give it."""
        self.post(WM_COMMAND, identifier)

    def resize(self, width, height):
        self.call("SetWindowPos", self, 0, 0, 0, width, height, _SWP_NOMOVE | _SWP_NOZORDER)

    def set_text(self, text):
        self.send(WM_SETTEXT, 0, text)

    def type(self, text):
        for unit in memoryview(text.encode("utf-16-le")).cast("H"):
            self._ask("PostMessageW", WM_CHAR, unit, 1)
        self.settle()

    def focus(self):
        self.call("SetForegroundWindow", self.top_level)
        if self.top_level != self:
            self.call("SetFocus", self)

    def press_key(self, *keys):
        """Focuses this window and presses keys such as "Down", "F1" or "Shift+Tab"."""
        self.focus()
        self.gui.press_key(*keys)

    def to_screen(self, x, y):
        self._ask("ClientToScreen", point := self.gui.driver.struct("ii", x, y))
        return point.values

    def hover(self, x=None, y=None):
        """Moves the real mouse to a client point, or to the window's middle."""
        self.gui.move_mouse(*(self.rect.center if x is None else self.to_screen(x, y)))
        self.settle()

    def click(self, x=None, y=None, button="left", count=1):
        """Waits until a user could, and clicks with the real mouse."""
        wait_until(lambda: self.visible and self.enabled and self.top_level.enabled, "the control to be enabled")
        if self.gui.foreground != self.top_level and not self.call("GetCapture"):
            self.call("SetForegroundWindow", self.top_level)
        self.hover(x, y)
        self.gui.mouse_buttons(*[f"{button} down", f"{button} up"] * count)
        self.settle()

    def drag(self, start, end):
        self.hover(*start)
        self.gui.mouse_buttons("left down")
        self.settle()
        self.hover(*end)
        self.gui.mouse_buttons("left up")
        self.settle()

    def set_checked(self, checked):
        if self.checked != checked:
            self.click()

    def press(self, text):
        """Clicks the button inside that says so."""
        self.child(text, class_name="Button").click()

    def drop_files(self, *paths):
        """Drops paths on the window, as Explorer does."""
        header = struct.Struct("<Iiiii")
        data = header.pack(header.size, 0, 0, False, True) + "\0".join([*paths, "", ""]).encode("utf-16-le")
        memory = self.call("kernel32.GlobalAlloc", 0, len(data))
        self.call("ntdll.RtlMoveMemory", memory, Buffer(data), len(data))
        self.call("PostMessageW", self, WM_DROPFILES, memory, 0)
        self.settle()

    @property
    def menu(self):
        """The menu bar, as it would look when opened."""
        return self.read_menu(self._ask("GetMenu"))

    def menu_item(self, *path):
        """The item that texts lead to, as in menu_item("Settings", "Priority", "Normal")."""
        item = MenuItem("", 0, True, False, self.menu)
        for text in path:
            found = [entry for entry in item.items if matches(text, entry.text)]
            assert found, f"no menu item {text!r} among {[entry.text for entry in item.items]}"
            item = found[0]
        return item

    def choose(self, *path):
        """Waits until the menu item is enabled, and gives its command."""
        wait_until(lambda: self.enabled and self.menu_item(*path).enabled, f"the menu item {path} to be enabled")
        self.command(self.menu_item(*path).command)

    def read_menu(self, menu):
        return [self._read_menu_item(menu, position) for position in range(self.call("GetMenuItemCount", menu))]

    def pixels(self):
        """What the screen shows of the client area, as rows of (red, green, blue)."""
        self._finish_painting()
        left, top = self.to_screen(0, 0)
        return self.gui.display.pixels((left, top, left + self.client_rect.width, top + self.client_rect.height))

    def pixel(self, x, y):
        self._finish_painting()
        x, y = self.to_screen(x, y)
        return self.gui.display.pixels((x, y, x + 1, y + 1))[0][0]

    def screenshot(self, path):
        self._finish_painting()
        self.gui.display.screenshot(path, self.rect)

    def _finish_painting(self):
        self.settle()
        self.call("RedrawWindow", self.top_level, 0, 0, _RDW_UPDATE_CHILDREN_NOW)
        # Wine copies a window to the screen when its thread finds the queue empty.
        self.call("PeekMessageW", Buffer(64), self, self.gui.marker_message, self.gui.marker_message, 0)

    def _read_menu_item(self, menu, position):
        if submenu := self.call("GetSubMenu", menu, position):
            self.send(WM_INITMENUPOPUP, submenu, position)
        self.call("GetMenuStringW", menu, position, text := Buffer(512), 256, _MF_BYPOSITION)
        state = self.call("GetMenuState", menu, position, _MF_BYPOSITION)
        return MenuItem(text.text.replace("&", ""), self.call("GetMenuItemID", menu, position),
                        not state & _MF_DISABLED_OR_GRAYED, bool(state & _MF_CHECKED),
                        self.read_menu(submenu) if submenu else [])

    def _ask(self, function, *arguments):
        """A call that needs no answer from the window's thread."""
        return self.gui.driver.call(function, self, *arguments)

    def _rect(self, function):
        self._ask(function, rect := self.gui.driver.struct("iiii"))
        return Rect(*rect.values)
