"""A private X server for windowed programs."""

import os
import subprocess


class Display:
    def __init__(self, width=1600, height=1200):
        reader, writer = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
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
        dump = subprocess.check_output(["xwd", "-root", "-silent", "-display", self.name])
        subprocess.run(["convert", "xwd:-", *crop, str(path)], input=dump, check=True)

    def close(self):
        self._server.terminate()
        self._server.wait()
