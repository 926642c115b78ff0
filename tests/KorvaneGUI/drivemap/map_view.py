"""The drive map as a user sees it: a grid of coloured blocks, each standing for its share of a drive's clusters."""

from tests.harness.waiting import wait_until

MAP_ID = 1001
BACKGROUND, BLACK = (244, 244, 244), (0, 0, 0)

# The look and the colours of "Original View", whose blocks have one colour all over.
ORIGINAL_VIEW = {"DriveMapSettingsMode": 1}
FREE, CONTIGUOUS, SPARSE = (255, 255, 255), (0, 0, 255), (125, 125, 255)
FRAGMENTED, SPARSE_FRAGMENTED = (255, 0, 0), (255, 60, 60)
MFT_ZONE, PAGE_FILE, BEING_READ, BEING_WRITTEN = (155, 0, 172), (208, 176, 0), (255, 255, 0), (0, 192, 0)

_FIRST_BLOCK, _AROUND_CELLS = 2, 3


def faded(color):
    return tuple(channel + (255 - channel) * 3 // 4 for channel in color)


def gray(color):
    return (sum(color) // 3,) * 3


class MapView:
    """Blocks are named by a cluster that lies in them."""

    def __init__(self, main, clusters, block_size=(8, 8)):
        self.window = main.child(id=MAP_ID, class_name="Static")
        self._clusters = clusters
        self._cell_width, self._cell_height = (side + 1 for side in block_size)

    @property
    def grid(self):
        """Columns and rows."""
        area = self.window.client_rect
        return (area.width - _AROUND_CELLS) // self._cell_width, (area.height - _AROUND_CELLS) // self._cell_height

    def block_of(self, cluster):
        columns, rows = self.grid
        return cluster * min(columns * rows, self._clusters) // self._clusters

    def corner(self, cluster):
        """The top left pixel of the block."""
        return self._corner(self.block_of(cluster), self.grid[0])

    def center(self, cluster):
        x, y = self.corner(cluster)
        return x + self._cell_width // 2, y + self._cell_height // 2

    def colors(self):
        """Of every cell."""
        pixels, (columns, rows) = self.window.pixels(), self.grid
        return [pixels[y][x] for x, y in (self._corner(block, columns) for block in range(columns * rows))]

    def wait_for(self, wanted):
        """Waits until the blocks have the colours of a dictionary by cluster."""
        def shown():
            colors = self.colors()
            return {cluster: colors[self.block_of(cluster)] for cluster in wanted}

        try:
            wait_until(lambda: shown() == wanted, f"the colours {wanted}")
        except AssertionError as error:
            raise AssertionError(f"{error}; they are {shown()}") from None

    def is_framed(self, cluster):
        x, y = self.corner(cluster)
        return self.window.pixel(x - 1, y) == self.window.pixel(x, y - 1) == BLACK

    def hover(self, cluster):
        self.window.hover(*self.center(cluster))

    def click(self, cluster, **options):
        self.window.click(*self.center(cluster), **options)

    def wait_for_tip(self, cluster, text):
        """A tip that was put away comes back only when the mouse moves, so this keeps it moving within the block."""
        x, y = self.center(cluster)

        def is_shown():
            for step in (0, 1):
                self.window.hover(x + step, y)
            try:
                return wait_until(lambda: self.window.gui.tooltip() == text, "the tip", timeout=3)
            except AssertionError:
                return False

        wait_until(is_shown, f"the tip {text!r}")

    def _corner(self, block, columns):
        row, column = divmod(block, columns)
        return _FIRST_BLOCK + column * self._cell_width, _FIRST_BLOCK + row * self._cell_height
