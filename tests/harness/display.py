"""A private X server for windowed programs."""

import os
import struct
import subprocess
from pathlib import Path

# Tahoma and the glyphs of window frames. Debian's Wine doesn't find them where its own package puts them.
FONTS = Path("/usr/share/wine/fonts")


def install_fonts(prefix):
    for name in ("tahoma.ttf", "tahomabd.ttf", "marlett.ttf"):
        (prefix / "drive_c/windows/Fonts" / name).symlink_to(FONTS / name)


def draw_own_frames(prefix):
    """Without a window manager, Wine has to draw the frames and pass the focus on by itself."""
    with open(prefix / "user.reg", "a") as registry:
        registry.write('\n[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n"Decorated"="N"\n')


class Display:
    def __init__(self, folder, width=1600, height=1200):
        # The screen is read from this file: xwd shows windows with a colour map of their own in black.
        self._frame_buffer = folder / "Xvfb_screen0"
        reader, writer = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset",
             "-nocursor", "-fbdir", folder],
            pass_fds=[writer], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        with os.fdopen(reader) as announcement:
            self.name = ":" + announcement.readline().strip()

    def screenshot(self, path, rectangle=None):
        """Saves the screen, or its (left, top, right, bottom), in the format that the path's extension names."""
        crop = []
        if rectangle:
            left, top, right, bottom = rectangle
            crop = ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]
        subprocess.run(["convert", "xwd:-", *crop, str(path)], input=self._frame_buffer.read_bytes(), check=True)

    def pixels(self, rectangle):
        """The rows of (red, green, blue) in a (left, top, right, bottom) of the screen."""
        left, top, right, bottom = rectangle
        dump = self._frame_buffer.read_bytes()
        header = struct.unpack_from(">20I", dump)
        header_size, row_size, palette_size = header[0], header[12], 12 * header[19]
        rows = (header_size + palette_size + y * row_size for y in range(top, bottom))
        lines = (dump[row + 4 * left:row + 4 * right] for row in rows)
        return [list(zip(line[2::4], line[1::4], line[0::4])) for line in lines]

    def close(self):
        self._server.terminate()
        self._server.wait()
