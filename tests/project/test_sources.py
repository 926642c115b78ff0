import subprocess
import unittest

from tools.build import C_SOURCES, tracked_files


class Sources(unittest.TestCase):
    def test_are_formatted(self):
        result = subprocess.run(["clang-format", "--dry-run", "--Werror", *tracked_files(*C_SOURCES)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, f"run ./dev format\n{result.stderr[:2000]}")
