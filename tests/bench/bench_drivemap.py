"""The drive map of a million files, against their analysis."""

from tests.bench.measuring import MILLION, best_figures, million_file_analysis, report
from tests.harness import images
from tests.harness.drives import FOREVER, Call
from tests.harness.sandbox import Sandbox

ERROR_SHARING_VIOLATION = 32  # files in use, which the map shows without their names; a drive's own error fails it


def main():
    limit = million_file_analysis()["seconds"] / 2
    with Sandbox() as sandbox:
        drive = sandbox.attach("D", images.many_files(MILLION))
        usual = best_figures(sandbox, "DriveMapBench")
        drive.fail(Call.OPEN_FILE, times=FOREVER, error=ERROR_SHARING_VIOLATION)
        locked = best_figures(sandbox, "DriveMapBench")
    report("Drive map with 1,000 highlighted files, against half the analysis", usual["recomputation"], limit, " s")
    report("The same when none of them opens", locked["recomputation"], limit, " s")
    report("Counting the files of every block, against half the analysis", usual["counts"], limit, " s")
