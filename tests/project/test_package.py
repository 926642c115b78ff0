import tempfile
import zipfile
from pathlib import Path

from tests.harness import pe
from tests.harness.gui import Gui
from tests.harness.sandbox import Sandbox, SandboxTest
from tests.harness.waiting import wait_until
from tests.KorvaneGUI.korvane import MainWindow
from tools.build import output_folder
from tools.package import DATA_FILES, PROGRAMS, package

UNPACKED = "C:\\Unpacked"
STRIPPED = "debugging information removed"


def xp_imports():
    """Pairs of library and function."""
    lines = Path(__file__).with_name("xp_imports.txt").read_text().splitlines()
    for word in " ".join(line for line in lines if not line.startswith("#")).split():
        if word.endswith(":"):
            library = word.removesuffix(":")
        else:
            yield library, word


class Package(SandboxTest):
    """The zip as a user gets it: these programs hold nothing of the rig, so they are given no drive to work on."""

    BITS = 32

    def unpack(self, folder):
        with tempfile.TemporaryDirectory() as scratch, zipfile.ZipFile(package(Path(scratch, "dist"))) as archive:
            archive.extractall(folder)
        return folder

    def test_is_complete_and_fit_for_xp(self):
        folder = self.unpack(Path(self.enterContext(tempfile.TemporaryDirectory())))
        self.assertCountEqual([str(path.relative_to(folder)) for path in folder.rglob("*") if path.is_file()],
                              [*PROGRAMS, *DATA_FILES, "ReadMe.txt", "Notices.txt"])

        for program in [*(folder / name for name in PROGRAMS), output_folder(32) / "bin/KrNative.exe"]:
            with self.subTest(program.name):
                headers = pe.read_headers(program)
                self.assertTrue(headers.is_32_bit)
                self.assertLessEqual(headers.subsystem_version, (5, 1))
                self.assertLessEqual({"large address aware", "NX_COMPAT", "DYNAMIC_BASE", STRIPPED}, headers.flags)
                imports = {(library, name) for library, names in headers.imports.items() for name in names}
                self.assertTrue(imports)
                self.assertEqual(imports - set(xp_imports()), set(), "not listed in xp_imports.txt")

    def test_console_programs_start(self):
        sandbox = self.sandbox()
        self.unpack(sandbox.host_path(UNPACKED))
        self.assertIn("Korvane (Command-Line Version)", sandbox.run(f"{UNPACKED}\\kr.exe", "/?").output)

        secret = sandbox.host_path("C:\\secret.txt")
        secret.write_text("secret")
        self.assertEqual(sandbox.run(f"{UNPACKED}\\vrd.exe", "-n", 1, "-r", "C:\\secret.txt").code, 0)
        self.assertFalse(secret.exists())

    def test_windows_open(self):
        sandbox = self.sandbox(display=Sandbox.PRIVATE_DISPLAY)
        self.unpack(sandbox.host_path(UNPACKED))
        gui = Gui(sandbox)
        korvane = sandbox.start(f"{UNPACKED}\\Korvane.exe")
        main = gui.window(kind=MainWindow)
        main.process = korvane
        wait_until(lambda: "C" in main.letters, "the system drive to be listed")
        main.quit()

        shredder = sandbox.start(f"{UNPACKED}\\shredder.exe")
        gui.window("Secure Delete").close()
        self.assertEqual(shredder.wait().code, 0)
