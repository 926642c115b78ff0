"""Korvane at work on freshly fragmented disk images, judged by tools that share no code with it."""

import os
import re
import sys

from tests.harness import drives, images, judges
from tests.harness.sandbox import Sandbox
from tools.build import build

# An image's moves take no time, and the drive map would be done before anyone had looked.
VISIBLE_MOVE_MILLISECONDS = 15


def main(gui):
    """Returns the exit code."""
    if gui and not os.environ.get("DISPLAY"):
        sys.exit("./dev demo --gui needs a screen, but DISPLAY is not set. Run it on a desktop, or leave out --gui.")
    _say("Building (the first time, this takes some minutes)...")
    build("host")
    build("win64", ["krRigged", "KorvaneRigged"] if gui else ["krRigged"])
    return _show_window() if gui else _show_console()


def _show_console():
    with Sandbox() as sandbox:
        image = _make_ntfs(sandbox)
        before = judges.files(image)
        sandbox.attach("D", image)
        _say("\n> kr D:")
        result = sandbox.run("kr", "D:")
        _say(*_with_few_progress_lines(result.output))
        sandbox.detach("D")
        is_unharmed = _compare("D", image, before)
    return result.code or int(not is_unharmed)


def _show_window():
    with Sandbox(display=Sandbox.USERS_DISPLAY) as sandbox:
        disks = [("D", _make_ntfs(sandbox), drives.FIXED), ("E", _make_fat(sandbox), drives.REMOVABLE)]
        before = {letter: judges.files(image) for letter, image, _ in disks}
        for letter, image, kind in disks:
            sandbox.attach(letter, image, kind).slow_moves(VISIBLE_MOVE_MILLISECONDS)
        _say("Opening Korvane. Choose D: or E:, then Analyze or Defragment; close the window to see what changed.")
        sandbox.run_in_foreground("Korvane")
        for letter in before:
            sandbox.detach(letter)
        verdicts = [_compare(letter, image, before[letter]) for letter, image, _ in disks]
    return int(not all(verdicts))


def _make_ntfs(sandbox):
    _say("Making a fragmented NTFS image of 128 MB...")
    return images.ntfs(sandbox.folder / "ntfs.img", images.aged_files(64, count=500), megabytes=128, label="Data")


def _make_fat(sandbox):
    _say("Making a fragmented FAT image of 64 MB...")
    return images.fat(sandbox.folder / "fat.img", images.aged_files(30, seed=2), bits=16, megabytes=64, label="STICK")


def _with_few_progress_lines(output):
    """Keeps the first progress line of every quarter."""
    shown = set()
    for line in output.splitlines():
        if progress := re.fullmatch(r"(.*) \((\d+)%\)", line):
            quarter = progress[1], int(progress[2]) // 25
            if quarter in shown:
                continue
            shown.add(quarter)
        yield f"  {line}"


def _compare(letter, image, before):
    """Prints what became of the image, and returns whether every file is as it was."""
    after = judges.files(image)
    _say(f"\n{f'{letter}: as fiwalk reads it':24}{'before':>8}{'after':>8}")
    for name, count in [("files", len),
                        ("fragmented files", lambda files: len(judges.fragmented(files))),
                        ("their fragments", lambda files: sum(judges.fragmented(files).values()))]:
        _say(f"  {name:22}{count(before):8}{count(after):8}")

    changed = {path for path, _ in judges.contents(before).items() ^ judges.contents(after).items()}
    if changed:
        _say(f"CHANGED: {', '.join(sorted(changed))}")
        return False
    _say("No byte of any file changed: every SHA-1, size and time is as it was.")
    judges.assert_clean(image)
    _say("The file system's own checker finds the volume clean.")
    return True


def _say(*lines):
    print(*lines, sep="\n", flush=True)
