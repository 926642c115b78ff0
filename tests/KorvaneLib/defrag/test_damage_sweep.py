"""A sample of the damage sweep: kr on aged NTFS and FAT images each damaged in one way, among them the ways that once
cost a file its data or moved a file that another claims too. Each run must end, leave every file that fiwalk read on
the damaged image as it was, leave the files that share clusters where they were, and keep a volume that the checker
passed sound. The whole sweep is damage_sweep.py."""

from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.defrag.damage_sweep import Case, Sweep
from tools.build import BUILD

CASES = {
    # A chain that runs into a cluster that the table marks free, which the file system lets a move take: from the
    # second link on, and from the first cluster that a folder entry names. In a chosen folder, where no analysis had
    # found them, a file whose chain runs into another's was moved.
    "fat16": [Case(10, "fat16", "chain to free", "drive"), Case(26, "fat16", "chain to free", "drive"),
              Case(229, "fat16", "chain into another", "folder")],
    "fat32": [Case(15, "fat32", "chain to free", "drive"), Case(142, "fat32", "chain to free", "drive"),
              Case(167, "fat32", "chain into another", "folder"),
              # A full folder whose chain runs into a file of its own lists the file's bytes, and in them folders that
              # begin outside the volume or where others do: the walk went down through them without end.
              Case(5, "fat32", "folder full, into its file", "drive"),
              Case(22, "fat32", "folder full, into its file", "free space, split"),
              Case(14, "fat32", "folder full, into its file, before attach", "drive")],
    # A run list that points into another file's clusters or into the bitmap's: the files that share clusters were
    # moved, and a move put data into the free clusters that the damaged run holds too. In a chosen folder, where no
    # analysis had told which clusters the other files hold, a bitmap that shows them free lost their data.
    "ntfs": [Case(15, "ntfs", "run list", "free space"), Case(23, "ntfs", "run list", "drive"),
             Case(97, "ntfs", "run list", "free space"), Case(17, "ntfs", "run list", "folder"),
             Case(46, "ntfs", "bitmap zeroed", "folder")],
}


class DamageSweep(SandboxTest):
    def check(self, image):
        box = self.sandbox()
        sweep = Sweep(BUILD / "sweep")
        sweep.prepare(box, [image])
        for case in CASES[image]:
            with self.subTest(str(case)):
                outcome = sweep.judge(box, case)
                self.assertIsNone(outcome.cause, f"{outcome.damage}: {outcome.cause}")

    def test_fat16(self):
        self.check("fat16")

    def test_fat32(self):
        self.check("fat32")

    def test_ntfs(self):
        self.check("ntfs")
