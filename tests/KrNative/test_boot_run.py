"""KrNative, started as the session manager starts it, on configuration files that are written here."""

import itertools
import random
import re

from tests.harness import boot_keyboard, images, judges
from tests.harness.boot_keyboard import BootKeyboard
from tests.harness.drives import FOREVER, Call, Memory
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest

CONFIGURATION = "C:\\krboottime.cfg"
LOG_FOLDER = "C:\\Müll\\"
CONTROL = "HKLM\\System\\CurrentControlSet\\Control"
RULE = "-" * 19
HEAD, START, END = ["Halvenor Korvane", RULE], ["Starting Defragmentation", RULE], [RULE, "Complete"]
TWO_FILES = Memory(files={"a": [(100, 5), (200, 5)], "b": [(300, 5), (400, 5)]})


def configuration(*paths, **settings):
    """Paths are full ones, and may go on with further lines of their block."""
    settings = {"log": 3, "log_dir": f"\\??\\{LOG_FOLDER}", **settings}
    lines = ["<general>", *(f"{key}={value}" for key, value in settings.items()), "</general>"]
    for path in paths:
        lines += ["<file>", f"path=\\??\\{path}", "</file>", ""]
    return "".join(f"{line}\r\n" for line in lines).encode("cp1252")


class BootRunTest(SandboxTest):
    def setUp(self):
        self.computer = self.sandbox()
        self.configuration_file = self.computer.host_path(CONFIGURATION)
        self.log_folder = self.computer.host_path(LOG_FOLDER)
        self.log_folder.mkdir()

    def start(self, contents):
        for log in self.log_folder.iterdir():
            log.unlink()
        self.configuration_file.write_bytes(contents)
        return self.computer.start("KrNative", f"\\??\\{CONFIGURATION}")

    def screen_of(self, process):
        result = process.wait()
        self.assertEqual((result.code, result.errors), (0, ""))
        return result.output.splitlines()

    def boot(self, contents):
        return self.screen_of(self.start(contents))

    @property
    def log(self):
        [path] = self.log_folder.iterdir()
        self.assertRegex(path.name, r"^Korvane_native_\d{4}_\d\d_\d\d__\d\d_\d\d_\d\d\.txt$")
        return path.read_bytes().decode("cp1252")

    def assert_logged(self, *texts):
        log, place = self.log, 0
        for text in texts:
            place = log.find(text, place)
            self.assertNotEqual(place, -1, f"{text!r} is missing or out of order in:\n{log}")

    def defragment_an_image(self):
        files = [File("pagefile.sys", 18 * images.MEGABYTE, fragments=30), File("config\\SAM", 300_000, fragments=7),
                 File("sparse", 2**20, fragments=4, holes=[(2**18, 2**18)]), File("empty"),
                 File("unlisted", 50_000, fragments=3)]
        image = images.ntfs(self.computer.folder / "d.img", files, megabytes=256)
        before = judges.files(image)
        self.computer.attach("D", image)

        paths = ["D:\\pagefile.sys", "D:\\missing", "d:\\config\\SAM", "D:\\sparse", "D:\\empty"]
        screen = self.boot(configuration(*paths, check_file_integrity=1, dump_file_information=1))
        self.assertEqual(screen, [*HEAD, "Initialized Volume D:", *START, *paths, *END])
        after = judges.files(image)
        self.assertEqual(judges.fragmented(after), {"unlisted": 3})
        self.assertEqual(judges.contents(after), judges.contents(before))
        judges.assert_clean(image)

        self.assertRegex(self.log, r"\n\[\d{4}-\d\d-\d\d\] \[\d\d:\d\d:\d\d\.\d{3}\] "
                                   r"CVolume::GetVolumeInfo#\d+ L1 MftZone: <\d+, \d+\)\r\n")
        self.assert_logged("Integrity check for file \\??\\D:\\pagefile.sys initialized successfully.",
                           "Successfully flushed buffer for volume \\??\\D:",
                           'File "\\??\\D:\\pagefile.sys:", Clusters: 4608, Fragments: 30\r\n',
                           "Integrity check for file \\??\\D:\\missing failed\r\n",
                           "Beginning defragmentation of \\??\\D:\\pagefile.sys", "Defragmentation finished (0x0)",
                           "Failed to open file (0xc0000034)", "Defragmentation finished (0x20000001)",
                           "Processing failed (0xc0000034)",
                           'File "\\??\\D:\\pagefile.sys:", Clusters: 4608, Fragments: 1\r\n')
        self.assertEqual(self.log.count("File is OK."), 4)

    def stop_at_device_errors(self, cases):
        """Each case is a call, which of them fails, the error and the status that it gives."""
        for call, nth, error, status in cases:
            with self.subTest(status):
                files = {**TWO_FILES.files, "pagefile.sys": [(500, 5), (600, 5)]}
                first = self.computer.attach("D", Memory(files=files, locked={"pagefile.sys"}))
                second = self.computer.attach("E", TWO_FILES)
                first.fail(call, nth, error=error)

                screen = self.boot(configuration("D:\\pagefile.sys", "D:\\a", "D:\\b", "E:\\a", "E:\\b"))
                self.assertEqual(screen, [*HEAD, "Initialized Volume D:", "Initialized Volume E:", *START,
                                          "D:\\pagefile.sys", "D:\\a",
                                          f"Device error on volume D: ({status}); its other files are skipped",
                                          "E:\\a", "E:\\b", *END])
                self.assertEqual([drive.fragments(name) for drive in (first, second) for name in "ab"], [2, 2, 1, 1])
                self.assert_logged("Failed to open file (0xc0000043)", "Beginning defragmentation of \\??\\D:\\a",
                                   f"Device error on volume \\??\\D: ({status}); its other files are skipped",
                                   f"Processing failed ({status})", "Beginning defragmentation of \\??\\E:\\a",
                                   "Processing finished successfully...")
                self.assertNotIn("D:\\b", self.log)

    def skip_volumes_at_device_errors(self, cases):
        """Each case is a call met while D: opens, which of them fails, how often, the error and its status."""
        sound = images.ntfs(self.computer.folder / "sound.img", [File("a", 50_000, fragments=3),
                                                                 File("b", 50_000, fragments=3)]).read_bytes()
        for number, (call, nth, times, error, status) in enumerate(cases):
            with self.subTest(call=call.name, times=times):
                image = self.computer.folder / f"d{number}.img"
                image.write_bytes(sound)
                first = self.computer.attach("D", image)
                second = self.computer.attach("E", TWO_FILES)
                first.fail(call, nth, times, error)

                screen = self.boot(configuration("D:\\a", "E:\\a", "D:\\b", "E:\\b"))
                self.assertEqual(screen, [*HEAD, f"Device error on volume D: ({status}); its files are skipped",
                                          "Initialized Volume E:", *START, "E:\\a", "E:\\b", *END])
                self.assertEqual([drive.fragments(name) for drive in (first, second) for name in "ab"], [3, 3, 1, 1])
                self.assert_logged(f"Device error on volume \\??\\D: ({status}); its files are skipped",
                                   "Successfully initialized volume \\??\\E:", "Processing finished successfully...")
                self.assertLessEqual(self.log.count("initialize volume \\??\\D:"), 1)


class BootRun(BootRunTest):
    def test_listed_files_end_whole_with_their_bytes_intact(self):
        self.defragment_an_image()

    def test_a_file_larger_than_every_gap_is_joined_as_far_as_it_goes(self):
        image = images.ntfs(self.computer.folder / "d.img", [File("big", 17 * images.MEGABYTE, fragments=60)])
        before = judges.files(image)
        self.computer.attach("D", image)

        self.assertEqual(self.boot(configuration("D:\\big"))[-2:], END)
        after = judges.files(image)
        self.assertIn(after["big"].fragments, range(2, 30))
        self.assertEqual(judges.contents(after), judges.contents(before))
        judges.assert_clean(image)
        self.assert_logged("Didn't find a free block", "Found part to move.", "Processing failed (0xe0000002)")

    def test_what_cannot_be_done_is_logged_and_the_rest_goes_on(self):
        fat = self.computer.attach("E", images.fat(self.computer.folder / "e.img", [File("a", 50_000, fragments=3)]))
        ntfs = self.computer.attach("D", TWO_FILES)
        long_path = "D:\\" + "x" * 40_000
        contents = configuration("E:\\a", "Q:\\a", "", "D:", "D:\\a\r\nmode=frag\r\nfrag_count=2", long_path, "D:\\b",
                                 log=1)

        screen = self.boot(b"<unknown>\n</unknown>\n" + contents)
        self.assertEqual(screen, [*HEAD, "Initialized Volume D:", *START, long_path[:1023] + "D:\\b", *END])
        self.assertEqual((fat.moves, ntfs.fragments("a"), ntfs.fragments("b")), (0, 2, 1))
        self.assert_logged("No suitable factory found for config section", "Failed to get volume info",
                           "Failed to initialize volume \\??\\E:", "Failed to initialize volume \\??\\Q:",
                           "File path: \\??\\ is too short", "File path: \\??\\D: is too short",
                           "Unknown operation (code 2)", "Failed to open file (0xc0000106)")
        self.assertNotIn(" L3 ", self.log)
        self.assertEqual(max(map(len, self.log.splitlines(keepends=True))), 4095)

    def test_a_missing_cut_or_garbage_configuration_ends_cleanly(self):
        self.assertEqual(self.screen_of(self.computer.start("KrNative", f"\\??\\{CONFIGURATION}")), [])
        self.assertEqual(self.screen_of(self.computer.start("KrNative")), [])

        drive = self.computer.attach("D", TWO_FILES)
        whole = configuration("D:\\a", log=0)
        for contents in b"", whole[:20], whole[:whole.index(b"D:\\a") + 4], random.Random(1).randbytes(3_000_000):
            with self.subTest(contents[:100]):
                self.assertEqual(self.boot(contents), HEAD + END)
                self.assertEqual((drive.moves, list(self.log_folder.iterdir())), (0, []))

    def test_failing_volume_calls_end_cleanly(self):
        large = Memory(2**22, TWO_FILES.files)
        cases = [(Call.OPEN_VOLUME, 1, "Failed to initialize volume", 1),
                 (Call.FLUSH, 1, "NtFlushBuffersFile failed with error code 0xc0000185", 1),
                 (Call.BITMAP, 2, "Marking cluster as used", 1),
                 (Call.BITMAP, 2, "NtFsControlFile error. Code: 0xc0000185", 1),
                 (Call.RETRIEVAL_POINTERS, 1, "Processing failed (0xc0000185)", 1),
                 (Call.MOVE, 1, "MoveFileTo failed with result=0xc0000185", 1)]
        for call, nth, text, times in cases:
            with self.subTest(text):
                self.computer.attach("D", large).fail(call, nth, FOREVER)
                self.assertEqual(self.boot(configuration("D:\\a"))[-2:], END)
                self.assertEqual(self.log.count(text), times)

    def test_a_device_error_ends_its_volume_and_a_file_error_only_its_file(self):
        io_device, not_ready, crc = 1117, 21, 23
        self.stop_at_device_errors([(Call.MOVE, 1, io_device, "0xc0000185"), (Call.BITMAP, 2, not_ready, "0xc00000a3"),
                                    (Call.RETRIEVAL_POINTERS, 2, crc, "0xc000003f")])

    def test_a_device_error_while_a_volume_opens_skips_that_volume_only_and_says_so(self):
        not_ready, crc, io_device = 21, 23, 1117
        self.skip_volumes_at_device_errors([(Call.OPEN_VOLUME, 1, 1, not_ready, "0xc00000a3"),
                                            (Call.BITMAP, 1, FOREVER, io_device, "0xc0000185"),
                                            (Call.INFO, 1, 1, not_ready, "0xc00000a3"),
                                            (Call.RETRIEVAL_POINTERS, 1, 1, not_ready, "0xc00000a3"),
                                            (Call.RETRIEVAL_POINTERS, 1, FOREVER, crc, "0xc000003f"),
                                            (Call.BITMAP, 2, 1, crc, "0xc000003f"),
                                            (Call.FLUSH, 1, 1, crc, "0xc000003f")])

    def test_whichever_call_of_a_failing_disk_fails_the_next_volume_is_still_defragmented(self):
        calls = 0
        # Until a run makes fewer calls than it takes to reach the failing one.
        for nth in itertools.takewhile(lambda nth: calls >= nth - 1, itertools.count(1)):
            with self.subTest(nth=nth):
                first = self.computer.attach("D", Memory(40_000, {"big": [(10_000, 5000), (15_001, 5000)],
                                                                  **TWO_FILES.files}))
                second = self.computer.attach("E", TWO_FILES)
                first.fail(Call.ANY, nth, FOREVER)

                screen = self.boot(configuration("D:\\big", "D:\\a", "E:\\a", "E:\\b"))
                calls = first.calls(Call.ANY)
                self.assertEqual(screen[-4:], ["E:\\a", "E:\\b", *END])
                self.assertEqual([second.fragments(name) for name in "ab"], [1, 1])
                self.assertLessEqual(first.fragments("a"), 2)
                if first.fragments("big") > 2:
                    self.assert_logged('File "\\??\\D:\\big" is left in ')
                failure = (r"Failed to initialize volume \\\?\?\\D:|Device error on volume \\\?\?\\D:|"
                           r"Processing failed \(0xc0000185\)")
                reported = re.search(failure, self.log)
                self.assertEqual(bool(reported), calls >= nth)

    def test_a_move_that_fails_part_way_is_finished_where_the_drive_allows_or_its_file_is_named(self):
        for times, fragments, named in (1, 1, []), (FOREVER, 3, ["D:\\big is left in 3 fragments; it had 2"]):
            with self.subTest(times=times):
                files = {"big": [(10_000, 5000), (15_001, 5000)], **TWO_FILES.files}
                drive = self.computer.attach("D", Memory(40_000, files))
                drive.fail(Call.MOVE, 2, times)

                screen = self.boot(configuration("D:\\big", "D:\\a"))
                self.assertEqual(screen, [*HEAD, "Initialized Volume D:", *START, "D:\\big", *named,
                                          "Device error on volume D: (0xc0000185); its other files are skipped", *END])
                self.assertEqual((drive.fragments("big"), drive.fragments("a")), (fragments, 2))
                self.assert_logged('Move of "\\??\\D:\\big" failed after 4096 clusters (0xc0000185)',
                                   "Processing failed (0xc0000185)")

    def test_a_key_with_a_character_skips_the_rest_of_its_volume_only(self):
        first, second = (self.computer.attach(letter, TWO_FILES) for letter in "DE")
        keyboard = BootKeyboard(self.computer, number=2)
        first.allow_moves(0)
        second.allow_moves(0)
        process = self.start(configuration("D:\\a", "E:\\a", "D:\\b", "E:\\b"))

        first.wait_for_held_move()
        keyboard.strike(boot_keyboard.SPACE)
        process.wait_for_output("Aborting...")
        first.allow_moves()
        second.wait_for_held_move()
        keyboard.strike(boot_keyboard.ESCAPE, boot_keyboard.LEFT_SHIFT, boot_keyboard.F1)
        second.allow_moves()

        self.assertEqual(self.screen_of(process), [*HEAD, "Initialized Volume D:", "Initialized Volume E:", *START,
                                                   "D:\\a", "Aborting...", "D:\\b", "E:\\a", "E:\\b", *END])
        self.assertEqual([drive.fragments(name) for drive in (first, second) for name in "ab"], [1, 2, 1, 1])
        self.assert_logged("Keyboard device \\Device\\KeyboardClass2 initialized", "finished (0xc0000120)",
                           "Processing aborted on user request", "Processing finished successfully...")

    def test_a_file_that_changes_during_the_run_is_reported(self):
        drive = self.computer.attach("D", TWO_FILES)
        victim = self.computer.host_path("C:\\victim")
        victim.write_bytes(bytes(200_000))
        drive.allow_moves(0)
        process = self.start(configuration("D:\\a", "C:\\victim", check_file_integrity=1))
        drive.wait_for_held_move()
        victim.write_bytes(bytes(199_999) + b"!")
        drive.allow_moves()

        self.screen_of(process)
        self.assert_logged("L1 Integrity check for file \\??\\C:\\victim failed. File appears to be corrupted!")

    def test_only_a_one_time_run_cleans_up_after_itself(self):
        own, long = f"krboottime \\??\\{CONFIGURATION}", "other " + "x" * 1500
        cases = [(2, [own, "autocheck autochk *"], [own, "autocheck autochk *"], ["0x0", "0x0"]),
                 (1, [own, "autocheck autochk *", "KrBootTime", long, "x krboottime"],
                  ["autocheck autochk *", "KrBootTime", long], ["0x3", "0x1"]),
                 (1, [own], [""], ["0x3", "0x1"])]
        for mode, before, after, crash_values in cases:
            with self.subTest(mode=mode, entries=len(before)):
                self.set_value("Session Manager", "BootExecute", "REG_MULTI_SZ", "\\0".join(before))
                for name in "CrashDumpEnabled", "LogEvent":
                    self.set_value("CrashControl", name, "REG_DWORD", 0)

                self.boot(configuration("Q:\\a", run_mode=mode, crash_dump_enabled_backup=3))
                self.assertEqual(self.configuration_file.exists(), mode != 1)
                self.assertEqual(self.value("Session Manager", "BootExecute").split("\\0"), after)
                self.assertEqual([self.value("CrashControl", name) for name in ("CrashDumpEnabled", "LogEvent")],
                                 crash_values)

    def set_value(self, key, name, kind, data):
        result = self.computer.reg("add", f"{CONTROL}\\{key}", "/v", name, "/t", kind, "/d", data, "/f")
        self.assertEqual(result.code, 0)

    def value(self, key, name):
        return re.search(r"REG_\w+ *(.*)", self.computer.reg("query", f"{CONTROL}\\{key}", "/v", name).output)[1]


class ShippedWidth(BootRunTest):
    BITS = 32

    def test_listed_files_end_whole_with_their_bytes_intact(self):
        self.defragment_an_image()

    def test_a_device_error_ends_its_volume_and_a_file_error_only_its_file(self):
        self.stop_at_device_errors([(Call.MOVE, 1, 1117, "0xc0000185")])

    def test_a_device_error_while_a_volume_opens_skips_that_volume_only_and_says_so(self):
        self.skip_volumes_at_device_errors([(Call.RETRIEVAL_POINTERS, 1, 1, 21, "0xc00000a3")])
