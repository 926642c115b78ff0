"""kr on an NTFS drive that fails one raw read of its MFT, or every read from one on, judged from outside: a run that
says it was done leaves no file more fragmented than a run without faults, and one that could not read its MFT says so
with the drive's own error. The same holds for the raw reads of FAT and exFAT."""

import re
import shutil

from tests.harness import drives, images, judges
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest
from tests.KorvaneCmd.test_console import without_progress
from tests.KorvaneLib.Common.test_logging import logs_in
from tests.KorvaneLib.defrag.fault_sweep import shared_image
from tools.build import BUILD

IO_DEVICE, CRC = 1117, 23
CLUSTER, RECORD = 4096, 1024
BATCH_READS = 3  # the boot sector, the MFT's own record and the one batch, in which the MFT lies in one piece
LIST_READER = "CAnalysis::ReadFileFragmentsAndSizeFromAttributeListFileRecord"
UNIT = 16 * CLUSTER


def hurried_files():
    """Extension records of several kinds, among a crowd of small files that fills batches."""
    return [
        *(File(f"crowd\\small file {number}.txt", 2 * CLUSTER, fragments=2) if number % 7 == 0 else
          File(f"crowd\\small file {number}.txt", 3000) for number in range(1500)),
        File("moved name\\", name_in_extension_record=True),
        File("moved name\\inside.dat", 2 * CLUSTER, fragments=2, name_in_extension_record=True),
        File("shattered.dat", 400 * CLUSTER, fragments=400),
        File("compressed.dat", 300_000, compressed=True, fragments=3),
        File("sparse.dat", 3 * UNIT, fragments=2, holes=[(UNIT, UNIT)]),
        File("linked.dat", 2 * CLUSTER, fragments=2, links=["crowd\\second name.dat"]),
        File("streams.dat", 2 * CLUSTER, fragments=2),
        File("streams.dat:a", 2 * CLUSTER, fragments=2),
    ]


class FailingReads(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()
        self.pristine = shared_image(BUILD / "images/failing-reads.ntfs",
                                     lambda path: images.ntfs(path, hurried_files(), megabytes=48))
        self.before = judges.files(self.pristine)
        self.image = self.computer.folder / "d.img"

    def kr(self, failure=None, arguments=("D:", "/debug")):
        """The exit code, the lines printed, the raw reads made and the log's (function, message) pairs."""
        shutil.copyfile(self.pristine, self.image)
        for log in logs_in(self.computer.program_folder):
            log.unlink()
        drive = self.computer.attach("D", self.image)
        if failure:
            drive.fail(drives.Call.READ_VOLUME, **failure)
        result = self.computer.run_for_whole_code("kr", *arguments)
        reads = drive.calls(drives.Call.READ_VOLUME)
        self.computer.detach("D")
        (log,) = logs_in(self.computer.program_folder)
        lines = re.findall(r"^\[.*?\] \[.*?\] \S+ 1 (\S+)#\d+ (.*)$", log.read_text(), re.MULTILINE)
        return result.code & 0xFFFFFFFF, without_progress(result.output), reads, lines

    def test_a_read_is_made_again_and_one_that_keeps_failing_fails_the_run_with_its_error(self):
        code, _, reads, _ = self.kr()
        self.assertEqual(code, 0)
        done = judges.fragmented(judges.files(self.image))
        self.assertEqual(done, {})
        self.assertGreater(reads, 4, "the extension records are read one by one after the batches")

        for nth in range(1, reads + 1):
            error = CRC if nth % 2 else IO_DEVICE
            with self.subTest(nth=nth, error=error, times="once"):
                code, lines, _, log = self.kr({"nth": nth, "error": error})
                self.assertEqual((code, lines[-1]), (0, "Finish"))
                self.assertEqual(judges.fragmented(judges.files(self.image)), done)
                self.assertTrue(any(message.endswith(" and succeeded on try 2.") for _, message in log), "not logged")

            with self.subTest(nth=nth, error=error, times="from then on"):
                code, lines, _, log = self.kr({"nth": nth, "error": error, "times": drives.FOREVER})
                self.assertEqual(code, 0x80070000 | error)
                if nth > BATCH_READS:
                    (failed,) = [message for function, message in log if function == LIST_READER]
                    self.assertTrue(failed.startswith("Failed to read ") and failed.endswith(f"0x{code:08x}"), failed)
                    # An extension record is read with the others of its cluster.
                    if records := re.match(r"Failed to read (\d+) file records starting from (\d+)\.", failed):
                        count, first = map(int, records.groups())
                        self.assertEqual((count, first % count), (CLUSTER // RECORD, 0))
                self.assertIn("Building File List Failed", lines)
                self.assertTrue(lines[-1].startswith("ERROR: "), lines)
                self.assertEqual(judges.files(self.image), self.before, "nothing moves without a whole analysis")

    def test_a_folder_run_fails_with_the_error_of_the_read(self):
        for nth in (1, 2, 3):
            with self.subTest(nth=nth):
                code, lines, _, _ = self.kr({"nth": nth, "times": drives.FOREVER}, ("D:\\crowd", "/S", "/debug"))
                self.assertEqual(code, 0x8007045D)
                self.assertTrue(lines[-1].startswith("ERROR: "), lines)


class FailingFatReads(SandboxTest):
    """The boot sector, the table, the allocation bitmap and the folders of FAT and exFAT are read raw as well."""

    IMAGES = {
        "fat32": lambda path: images.fat(path, images.aged_files(6, count=60)),
        "exfat": lambda path: images.exfat(path, images.aged_files(6, count=60), megabytes=24),
    }

    def kr(self, pristine, failure=None):
        """The exit code, the lines printed, the raw reads made and the log's messages."""
        shutil.copyfile(pristine, self.image)
        for log in logs_in(self.computer.program_folder):
            log.unlink()
        drive = self.computer.attach("D", self.image)
        if failure:
            drive.fail(drives.Call.READ_VOLUME, **failure)
        result = self.computer.run_for_whole_code("kr", "D:", "/debug")
        reads = drive.calls(drives.Call.READ_VOLUME)
        self.computer.detach("D")
        (log,) = logs_in(self.computer.program_folder)
        messages = re.findall(r"^\[.*?\] \[.*?\] \S+ 1 \S+#\d+ (.*)$", log.read_text(), re.MULTILINE)
        return result.code & 0xFFFFFFFF, without_progress(result.output), reads, messages

    def test_a_read_that_fails_once_is_made_again_and_logged_and_one_that_keeps_failing_fails_with_its_error(self):
        self.computer = self.sandbox()
        self.image = self.computer.folder / "d.img"
        for kind, make in self.IMAGES.items():
            pristine = shared_image(BUILD / f"images/failing-reads.{kind}", make)
            before = judges.files(pristine)
            code, _, reads, _ = self.kr(pristine)
            self.assertEqual(code, 0)
            done = judges.fragmented(judges.files(self.image))
            self.assertGreater(reads, 2, "the boot sector and the table at least")
            for nth in sorted({1, 2, reads // 2, reads}):
                error = CRC if nth % 2 else IO_DEVICE
                with self.subTest(kind=kind, nth=nth, error=error, times="once"):
                    code, lines, _, log = self.kr(pristine, {"nth": nth, "error": error})
                    self.assertEqual((code, lines[-1]), (0, "Finish"))
                    self.assertEqual(judges.fragmented(judges.files(self.image)), done)
                    self.assertTrue(any(message.endswith(" and succeeded on try 2.") for message in log), "not logged")

                with self.subTest(kind=kind, nth=nth, error=error, times="from then on"):
                    code, lines, _, _ = self.kr(pristine, {"nth": nth, "error": error, "times": drives.FOREVER})
                    self.assertEqual(code, 0x80070000 | error)
                    self.assertTrue(lines[-1].startswith("ERROR: "), lines)
                    self.assertEqual(judges.files(self.image), before, "nothing moves without a whole analysis")
