"""kr on exFAT images whose table or entry sets contradict themselves, judged by fsck.exfat and The Sleuth Kit."""

import struct

from tests.harness import images, judges
from tests.harness.images import File
from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.analysis.fat_layout import write

CLUSTER = 4096


class CrossedChains(SandboxTest):
    def test_a_chain_cut_short_by_a_link_into_another_file_leaves_both_where_they_are(self):
        """The file system finds the file with the short chain corrupt and won't say where it lies; the file that it
        leads into still shares clusters with it, and moving that one would free what the first still links to."""
        box = self.sandbox()
        files = [File(f"{name}.dat", 8 * CLUSTER, fragments=4) for name in "abcd"]
        image = images.exfat(box.folder / "d.img", files, megabytes=8)
        seen = judges.files(image)
        clusters = {path: [lcn + 2 + offset for lcn, count in file.runs for offset in range(count)]
                    for path, file in seen.items()}
        table = struct.unpack_from("<I", image.read_bytes(), 0x50)[0] * 512
        # b's chain: its first cluster, then a's last two, three clusters of its eight.
        write(image, table + 4 * clusters["b.dat"][0], struct.pack("<I", clusters["a.dat"][-2]))
        seen = judges.files(image)

        drive = box.attach("D", image)
        result = box.run_for_whole_code("kr", "D:", "/debug")
        self.assertEqual((result.code, result.output.splitlines()[-1]), (0, "Finish"), result.output)
        self.assertGreater(drive.moves, 0)
        box.detach("D")
        after = judges.files(image)
        self.assertEqual({path: after[path].runs for path in ("a.dat", "b.dat")},
                         {path: seen[path].runs for path in ("a.dat", "b.dat")})
        self.assertEqual({path: after[path].fragments for path in ("c.dat", "d.dat")}, {"c.dat": 1, "d.dat": 1})
        self.assertEqual(judges.contents(after), judges.contents(seen))
        log = "".join(path.read_text(errors="replace") for path in box.program_folder.glob("kr.exe.*.txt"))
        for path in ("a.dat", "b.dat"):
            self.assertRegex(log, f'File "D:\\\\{path}" is left where it is', path)
