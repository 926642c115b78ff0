"""Whether the main window keeps answering while a million files are analysed."""

import time

from tests.bench.measuring import MILLION, report
from tests.harness import images
from tests.harness.gui import Gui
from tests.harness.sandbox import Sandbox
from tests.harness.waiting import wait_until
from tests.KorvaneGUI import korvane

WM_NULL = 0
ALLOWED_SHARE, ALWAYS_ALLOWED_SECONDS = 0.05, 0.1


def time_analysis(main):
    """Returns how long it took, and the longest wait for an answer from the window's thread."""
    main.select_drives("D")
    command = main.menu_item(*korvane.ANALYZE).command
    longest, start = 0, time.monotonic()
    main.command(command)
    wait_until(lambda: main.stop_button.enabled, "the analysis to start")
    while main.stop_button.enabled:
        asked = time.monotonic()
        main.send(WM_NULL)
        longest = max(longest, time.monotonic() - asked)
        time.sleep(0.002)
    return time.monotonic() - start, longest


def main():
    with Sandbox(display=Sandbox.PRIVATE_DISPLAY) as computer:
        computer.attach("D", images.many_files(MILLION))
        window = korvane.start(computer, Gui(computer))
        seconds, longest = time_analysis(window)
        window.wait_for_status("D", "Analysis Complete")
    report(f"longest silence of the window in {seconds:.1f} s of analysis", 1000 * longest,
           1000 * max(ALLOWED_SHARE * seconds, ALWAYS_ALLOWED_SECONDS), " ms")
