import os
import re

from tests.harness.sandbox import SandboxTest
from tests.shredder.scratch import SECRET, FlushGate, bytes_in, folder_drive, make_file, witness

MEGABYTE = 2**20


class Vrd(SandboxTest):
    def assert_progress(self, output, activity):
        percents = [int(re.fullmatch(rf"ING: {activity}\.\.\. (\d+)%", line)[1]) for line in output.splitlines()]
        self.assertEqual(percents, sorted(set(percents)))
        self.assertEqual((percents[0], percents[-1]), (0, 100))
        self.assertGreater(len(percents), 4)

    def test_each_pass_covers_the_file_in_place_and_is_flushed(self):
        sandbox = self.sandbox()
        size = 2 * MEGABYTE + 5
        file = make_file(sandbox, "C:\\data\\a.bin", bytes(size))
        link, gate, passes = witness(sandbox, file), FlushGate(sandbox), []
        tool = sandbox.start("vrd", "-n", 4, "-r", "C:\\data\\a.bin")
        for _ in range(4):
            gate.advance()
            passes.append(link.read_bytes())
        gate.open()
        result = tool.wait()

        self.assertTrue(passes[0] == passes[3] == b"\x55" * size and passes[1] == b"\xaa" * size)
        self.assertEqual((len(passes[2]), len(set(passes[2]))), (size, 256))
        self.assertNotEqual(passes[2][:64], passes[2][MEGABYTE:MEGABYTE + 64])
        self.assertEqual((result.code, os.listdir(file.parent), link.read_bytes()), (0, [], b""))
        self.assert_progress(result.output, "shredding")

    def test_a_root_is_emptied_down_to_long_paths_and_odd_names_without_following_links(self):
        sandbox = self.sandbox()
        root = folder_drive(sandbox, "D", 8)
        outside = make_file(sandbox, "C:\\outside\\keep.txt")
        for path in ("D:\\" + ("n" * 100 + "\\") * 4 + "deep.txt", "D:\\dot.", "D:\\empty\\ā"):
            make_file(sandbox, path, b"" if "empty" in path else SECRET)
        (root / "to file").symlink_to(outside)
        (root / "to folder").symlink_to(outside.parent)

        result = sandbox.run("vrd", "-n", 1, "-r", "D:\\")
        self.assertEqual((result.code, os.listdir(root)), (0, []), result.output)
        self.assertEqual(outside.read_bytes(), SECRET)

    def test_bad_arguments_and_missing_files_are_errors_that_touch_nothing(self):
        sandbox = self.sandbox()
        file = make_file(sandbox, "C:\\data\\a")
        cases = [(2, ()), (2, ("-n", 0, "-r", "a")), (2, ("-n", 11, "-r", "a")), (2, ("-n", 1, "-r", "a", "b")),
                 (2, ("-n", 1, "-r", "")), (2, ("-n", 1, "-r", "*")), (2, ("-n", 1, "-r", "C:")), (2, ("-f", "C")),
                 (1, ("-n", 1, "-r", "a.")), (1, ("-n", 1, "-r", "Q:\\")), (1, ("-f", "Q:"))]
        for code, arguments in cases:
            result = sandbox.run("vrd", *arguments, cwd="C:\\data")
            self.assertEqual(result.code, code, arguments)
            self.assertRegex(result.output, r"(?m)^Error", arguments)
            self.assertEqual(file.read_bytes(), SECRET, arguments)

    def test_a_wipe_fills_the_last_cluster_and_gives_all_back(self):
        sandbox = self.sandbox()
        root = folder_drive(sandbox, "D", 8)
        kept = make_file(sandbox, "D:\\kept", bytes(3 * 4096))
        gate = FlushGate(sandbox)
        tool = sandbox.start("vrd", "-f", "D:")
        gate.advance()
        self.assertEqual(bytes_in(root), 8 * MEGABYTE)
        gate.open()
        result = tool.wait()
        self.assertEqual((result.code, list(root.iterdir())), (0, [kept]))
        self.assert_progress(result.output, "wiping")


class Vrd32(Vrd):
    BITS = 32
