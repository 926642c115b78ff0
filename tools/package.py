"""What a Windows user unpacks and runs."""

import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from tools.build import ROOT, build, output_folder

PROGRAMS = ("Korvane.exe", "kr.exe", "shredder.exe", "vrd.exe")
DATA_FILES = ("languages/english.lng", "help.chm")
PACKAGE_DOCUMENTS = Path("/usr/share/doc")


def package(destination=ROOT / "dist"):
    """Fills the destination with the shipped files and one zip of them all, whose path is returned."""
    shutil.rmtree(destination, ignore_errors=True)
    build("win32", [Path(name).stem for name in PROGRAMS])
    _gather(destination)
    with tempfile.TemporaryDirectory() as scratch:
        archive = shutil.make_archive(Path(scratch, f"Korvane-{_version()}"), "zip", destination)
        return Path(shutil.move(archive, destination))


def _gather(destination):
    built = output_folder(32) / "bin"
    for name in PROGRAMS + DATA_FILES:
        (destination / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(built / name, destination / name)
    subprocess.run(["i686-w64-mingw32-strip", *PROGRAMS], cwd=destination, check=True)
    _write_for_notepad(destination / "ReadMe.txt", (ROOT / "docs/ReadMe.txt").read_text())
    _write_for_notepad(destination / "Notices.txt", _notices())


def _version():
    return re.search(r"project\(Korvane VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text())[1]


def _notices():
    """The terms of the libraries inside the programs, as the Debian packages that they were built from state them."""
    sections = {
        "Boost": _licence("libboost1.74-dev", "BSL-1.0"),
        "Anti-Grain Geometry": _licence("libagg-dev", "BSD-3-clause"),
        "The GCC runtime libraries": "Used under the GCC Runtime Library Exception, version 3.1.\n",
        "The MinGW-w64 runtime": (PACKAGE_DOCUMENTS / "mingw-w64-common/copyright").read_text(),
    }
    return "\n\n".join(f"{title}\n{'=' * len(title)}\n\n{text}" for title, text in sections.items())


def _licence(debian_package, name):
    copyright_file = (PACKAGE_DOCUMENTS / debian_package / "copyright").read_text()
    text = re.search(rf"\n\nLicense: {re.escape(name)}\n((?: .*\n)+)", copyright_file)[1]
    return re.sub(r"^ (\.$)?", "", text, flags=re.MULTILINE)


def _write_for_notepad(path, text):
    path.write_text(text, encoding="utf-8-sig", newline="\r\n")
