"""A list of files as a user works it."""

from tests.harness.gui_controls import ListView
from tests.harness.waiting import wait_until

NAME, CHECK, FRAGMENTS, SIZE, PATH = range(5)


class FileList(ListView):
    ID = 1004
    _GETCOLUMNWIDTH, _SETCOLUMNWIDTH = 0x101D, 0x101E
    _GLYPH_MIDDLE = 10

    names = property(lambda self: self.column(NAME))
    widths = property(lambda self: [self.send(self._GETCOLUMNWIDTH, column) for column in range(len(self.columns))])
    header_box = property(lambda self: self.header.child(class_name="Button"))

    @classmethod
    def on_tab(cls, main, title):
        main.tabs.select(title)
        return main.child(id=cls.ID, kind=cls)

    def set_width(self, column, width):
        self.send(self._SETCOLUMNWIDTH, column, width)

    def wait_for(self, wanted, column=NAME):
        try:
            wait_until(lambda: self.column(column) == wanted, f"the cells {wanted}")
        except AssertionError as error:
            raise AssertionError(f"{error}; the rows are {self.rows}") from None

    def click_glyph(self, row, **options):
        self.click(self._GLYPH_MIDDLE, self.cell_rect(row).center[1], **options)

    def open_menu(self, row):
        self.click_cell(row, button="right")
        return self.gui.popup_menu()

    def choose_for(self, row, command):
        menu = self.open_menu(row)
        menu.choose(command)
        menu.wait_closed()
        self.settle()

    def disabled_commands(self, row):
        menu = self.open_menu(row)
        disabled = {item.text for item in menu.items if item.text and not item.enabled}
        menu.dismiss()
        return disabled

    def checked_rows(self):
        """By the look of the glyphs, which is all that shows of the marks. Clears the selection."""
        self.select()
        pixels = self.pixels()

        def has_mark(row):
            middle = self.cell_rect(row).center[1]
            return len({pixels[y][x] for y in range(middle - 3, middle + 3) for x in range(9, 15)}) > 1

        return [row for row in range(self.count) if has_mark(row)]
