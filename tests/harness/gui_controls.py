"""The system's controls and dialogs. Find one with window.child(kind=ListView)."""

import datetime

from tests.harness.remote import Buffer
from tests.harness.waiting import wait_until
from tests.harness.window import WM_COMMAND, Rect, Window, matches

IDOK, IDCANCEL = 1, 2
_WM_NOTIFY = 0x004E
_TEXT_CAPACITY = 2048


def _text_buffer():
    return Buffer(2 * _TEXT_CAPACITY)


class Control(Window):
    def struct(self, layout, *values):
        return self.gui.driver.struct(layout, *values)

    def _item_rect(self, message, index, *request):
        self.send(message, index, rect := self.struct("iiii", *request))
        return Rect(*rect.values)


class ListView(Control):
    CLASS_NAME = "SysListView32"
    _GETITEMCOUNT, _GETNEXTITEM, _ENSUREVISIBLE, _GETHEADER = 0x1004, 0x100C, 0x1013, 0x101F
    _SETITEMSTATE, _GETITEMSTATE, _GETSUBITEMRECT, _GETITEMTEXT = 0x102B, 0x102C, 0x1038, 0x1073
    _ITEM = "IiiIIPiiPiiIP"
    _FOCUSED, _SELECTED, _STATE_IMAGE, _CHECKED, _LABEL = 1, 2, 0xF000, 0x2000, 2

    count = property(lambda self: self.send(self._GETITEMCOUNT))
    header = property(lambda self: Header(self.gui, self.send(self._GETHEADER)))
    columns = property(lambda self: self.header.titles)

    @property
    def rows(self):
        columns = range(max(self.header.count if self.header.handle else 0, 1))
        return [[self.cell(row, column) for column in columns] for row in range(self.count)]

    def column(self, column):
        return [self.cell(row, column) for row in range(self.count)]

    def cell(self, row, column=0):
        item = self.struct(self._ITEM, 0, 0, column, 0, 0, text := _text_buffer(), _TEXT_CAPACITY)
        self.send(self._GETITEMTEXT, row, item)
        return text.text

    def find_row(self, text, column=0):
        """Waits for a row with that text, and returns its index."""
        return wait_until(lambda: [row for row, cell in enumerate(self.column(column)) if matches(text, cell)],
                          f"the row {text!r}")[0]

    @property
    def selection(self):
        rows = [-1]
        while (row := self.send(self._GETNEXTITEM, rows[-1], self._SELECTED)) >= 0:
            rows.append(row)
        return rows[1:]

    def select(self, *rows):
        self._set_state(-1, 0, self._SELECTED)
        for row in rows:
            self._set_state(row, self._SELECTED | self._FOCUSED, self._SELECTED | self._FOCUSED)

    def is_row_checked(self, row):
        return self.send(self._GETITEMSTATE, row, self._STATE_IMAGE) == self._CHECKED

    def check_row(self, row, checked=True):
        """With the space bar, which also serves lists that keep their own check marks."""
        if self.is_row_checked(row) != checked:
            self.select(row)
            self.press_key("Space")

    def cell_rect(self, row, column=0):
        return self._item_rect(self._GETSUBITEMRECT, row, self._LABEL, column)

    def click_cell(self, row, column=0, **options):
        self.send(self._ENSUREVISIBLE, row)
        self.click(*self.cell_rect(row, column).center, **options)

    def _set_state(self, row, state, mask):
        self.send(self._SETITEMSTATE, row, self.struct(self._ITEM, 0, 0, 0, state, mask))


class Header(Control):
    CLASS_NAME = "SysHeader32"
    _GETITEMCOUNT, _GETITEMRECT, _GETITEM, _TEXT, _FORMAT = 0x1200, 0x1207, 0x120B, 2, 4

    count = property(lambda self: self.send(self._GETITEMCOUNT))
    titles = property(lambda self: [self._title(column) for column in range(self.count)])
    formats = property(lambda self: [self._format(column) for column in range(self.count)],
                       doc="The HDF_ flags of each column: alignment and sort arrow among them.")

    def column_rect(self, column):
        return self._item_rect(self._GETITEMRECT, column)

    def click_column(self, column):
        self.click(*self.column_rect(column).center)

    def _format(self, column):
        item = self.struct("IiPPiiPiiIP", self._FORMAT)
        self.send(self._GETITEM, column, item)
        return item.values[5]

    def _title(self, column):
        item = self.struct("IiPPiiPiiIP", self._TEXT, 0, text := _text_buffer(), 0, _TEXT_CAPACITY)
        self.send(self._GETITEM, column, item)
        return text.text


class TreeView(Control):
    """An item is named by the texts that lead to it."""

    CLASS_NAME = "SysTreeView32"
    _EXPAND, _GETNEXTITEM, _SELECTITEM, _GETITEM = 0x1102, 0x110A, 0x110B, 0x113E
    _ROOT, _NEXT, _CHILD, _CARET, _OPEN, _TEXT = 0, 1, 4, 9, 2, 1

    selection = property(lambda self: self._label(self.send(self._GETNEXTITEM, self._CARET)))

    def items(self, *path):
        return [self._label(item) for item in self._below(self._item(path))]

    def expand(self, *path):
        self.send(self._EXPAND, self._OPEN, self._item(path))

    def select(self, *path):
        self.send(self._SELECTITEM, self._CARET, self._item(path))

    def _item(self, path):
        item = 0
        for text in path:
            item = next(child for child in self._below(item) if matches(text, self._label(child)))
        return item

    def _below(self, parent):
        item = self.send(self._GETNEXTITEM, self._CHILD if parent else self._ROOT, parent)
        while item:
            yield item
            item = self.send(self._GETNEXTITEM, self._NEXT, item)

    def _label(self, item):
        request = self.struct("IPIIPiiiiP", self._TEXT, item, 0, 0, text := _text_buffer(), _TEXT_CAPACITY)
        self.send(self._GETITEM, 0, request)
        return text.text


class Tabs(Control):
    CLASS_NAME = "SysTabControl32"
    _GETITEMCOUNT, _GETITEMRECT, _GETCURSEL, _GETITEM, _TEXT = 0x1304, 0x130A, 0x130B, 0x133C, 1

    titles = property(lambda self: [self._title(index) for index in range(self.send(self._GETITEMCOUNT))])
    selection = property(lambda self: self._title(self.send(self._GETCURSEL)))

    def select(self, title):
        wait_until(lambda: title in self.titles, f"the tab {title!r}")
        self.click(*self._item_rect(self._GETITEMRECT, self.titles.index(title)).center)

    def _title(self, index):
        item = self.struct("IIIPiiP", self._TEXT, 0, 0, text := _text_buffer(), _TEXT_CAPACITY)
        self.send(self._GETITEM, index, item)
        return text.text.strip()


class ListBox(Control):
    CLASS_NAME = "ListBox"
    _GETCOUNT, _GETCURSEL, _GETTEXT, _SETCURSEL = 0x18B, 0x188, 0x189, 0x186
    _SELECTION_NOTICES = (1,)

    items = property(lambda self: [self._item(index) for index in range(self.send(self._GETCOUNT))])
    selection = property(lambda self: self._item(self.send(self._GETCURSEL)))

    def select(self, text):
        """Selects an item and tells the parent, as the control does for a user."""
        self.send(self._SETCURSEL, self.items.index(text))
        for notice in self._SELECTION_NOTICES:
            self.parent.post(WM_COMMAND, notice << 16 | self.id & 0xFFFF, self)

    def _item(self, index):
        self.send(self._GETTEXT, index, text := _text_buffer())
        return text.text


class ComboBox(ListBox):
    CLASS_NAME = "ComboBox"
    _GETCOUNT, _GETCURSEL, _GETTEXT, _SETCURSEL = 0x146, 0x147, 0x148, 0x14E
    _SELECTION_NOTICES = (9, 1)  # CBN_SELENDOK, CBN_SELCHANGE


class ProgressBar(Control):
    CLASS_NAME = "msctls_progress32"
    _GETPOS = 0x408

    position = property(lambda self: self.send(self._GETPOS))


class StatusBar(Control):
    CLASS_NAME = "msctls_statusbar32"
    _GETTEXT, _ISSIMPLE = 0x40D, 0x40E

    simple = property(lambda self: bool(self.send(self._ISSIMPLE)))

    def pane(self, index=0):
        self.send(self._GETTEXT, index, text := _text_buffer())
        return text.text


class DatePicker(Control):
    CLASS_NAME = "SysDateTimePick32"
    _GETSYSTEMTIME, _SETSYSTEMTIME, _DATETIMECHANGE = 0x1001, 0x1002, -759
    _TIME = "HHHHHHHH"

    @property
    def value(self):
        self.send(self._GETSYSTEMTIME, 0, time := self.struct(self._TIME))
        year, month, _, day, hour, minute, second, _ = time.values
        return datetime.datetime(year, month, day, hour, minute, second)

    def set_value(self, value):
        fields = (value.year, value.month, value.isoweekday() % 7, value.day, value.hour, value.minute, value.second)
        self.send(self._SETSYSTEMTIME, 0, self.struct(self._TIME, *fields))
        # The notification's header is padded to a whole number of pointers.
        notice = self.struct("PPPI" + self._TIME, self, self.id, self._DATETIMECHANGE, 0, *fields)
        self.parent.send(_WM_NOTIFY, self.id, notice)


class PopupMenu(Control):
    CLASS_NAME = "#32768"
    _GETHMENU = 0x01E1

    items = property(lambda self: self.read_menu(self.send(self._GETHMENU)))

    def choose(self, text):
        """Clicks an item. For one with a submenu, gui.popup_menu() then finds that."""
        position = [item.text for item in self.items].index(text)
        self.call("GetMenuItemRect", 0, self.send(self._GETHMENU), position, rect := self.struct("iiii"))
        self.gui.move_mouse(*Rect(*rect.values).center)
        self.settle()
        self.gui.mouse_buttons("left down", "left up")
        self.settle()

    def dismiss(self):
        self.call("EndMenu")
        self.wait_closed()


class Dialog(Control):
    CLASS_NAME = "#32770"

    def answer(self, button):
        """Presses the button that says so, and waits for the dialog to go."""
        self.press(button)
        self.wait_closed()


class MessageBox(Dialog):
    ICON_ID, MESSAGE_ID = 0x440, 0xFFFF

    @property
    def message(self):
        return next(entry.text for entry in self.gui.listing(self.handle) if entry.id == self.MESSAGE_ID)

    buttons = property(lambda self: [button.text.replace("&", "") for button in self.children(class_name="Button")])


class FileDialog(Dialog):
    """The common dialog for opening or saving."""

    def enter(self, *paths):
        """Types the name or names and confirms. The dialog may refuse them and stay."""
        self.child(class_name="Edit").set_text(paths[0] if len(paths) == 1 else " ".join(f'"{path}"' for path in paths))
        self.command(IDOK)


class FolderDialog(Dialog):
    _SETSELECTION = 0x467

    def select(self, path):
        self.send(self._SETSELECTION, True, path)

    def enter(self, path):
        self.select(path)
        self.child(id=IDOK).click()
