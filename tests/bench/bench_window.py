"""Whether the main window keeps answering while a million files are analysed, and shows the progress rising."""

import re
import time

from tests.bench.measuring import MILLION, report, report_at_least
from tests.harness import images
from tests.harness.gui import Gui
from tests.harness.sandbox import Sandbox
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane

WM_NULL = 0
ALLOWED_SHARE, ALWAYS_ALLOWED_SECONDS = 0.05, 0.1
PROGRESS_LOOK_SECONDS = 0.05
LAST_PROGRESS_PERCENT = 90
PROGRESS = re.compile(r"Analyzing \((\d+)%\)")


def time_analysis(main):
    """Returns how long it took, the longest wait for an answer from the window's thread, and the percentages that
    the drive's status showed, in order."""
    main.select_drives("D")
    command = main.menu_item(*korvane.ANALYZE).command
    longest, start, looked, progress = 0, time.monotonic(), 0, []
    main.command(command)
    wait_until(lambda: main.stop_button.enabled, "the analysis to start")
    while main.stop_button.enabled:
        asked = time.monotonic()
        main.send(WM_NULL)
        longest = max(longest, time.monotonic() - asked)
        if asked - looked >= PROGRESS_LOOK_SECONDS:
            looked = asked
            if shown := PROGRESS.fullmatch(main.status("D")):
                progress.append(int(shown[1]))
        time.sleep(0.002)
    return time.monotonic() - start, longest, progress


def main():
    with Sandbox(display=Sandbox.PRIVATE_DISPLAY) as computer:
        computer.attach("D", images.many_files(MILLION))
        window = korvane.start(computer, Gui(computer))
        seconds, longest, progress = time_analysis(window)
        window.wait_for_status("D", "Analysis Complete")
    report(f"longest silence of the window in {seconds:.1f} s of analysis", 1000 * longest,
           1000 * max(ALLOWED_SHARE * seconds, ALWAYS_ALLOWED_SECONDS), " ms")
    falls = sum(later < earlier for earlier, later in zip(progress, progress[1:]))
    report(f"falls of the progress in {len(progress)} looks at the drive's status", falls, 0)
    report_at_least("the last progress shown before the analysis completed", max(progress[-1:], default=0),
                    LAST_PROGRESS_PERCENT, "%")
