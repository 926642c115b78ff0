"""A sample of the damage sweep: kr on aged NTFS and FAT images each damaged in one way, among them the ways that once
cost a file its data, moved a file that another claims too, or filled the log. Each run must end, leave every file that
fiwalk read on the damaged image as it was, leave the files that share clusters and what the damage reaches where they
were, keep a volume that the checker passed sound, and keep its log small. The whole sweep is damage_sweep.py."""

from tests.harness.sandbox import SandboxTest
from tests.KorvaneLib.defrag.damage_sweep import Case, Sweep
from tools.build import BUILD

CASES = {
    # A chain that runs into a cluster that the table marks free, which the file system lets a move take: from the
    # second link on, and from the first cluster that a folder entry names. In a chosen folder, where no analysis had
    # found them, a file whose chain runs into another's was moved.
    "fat16": [Case(10, "fat16", "chain to free", "drive"), Case(26, "fat16", "chain to free", "drive"),
              Case(229, "fat16", "chain into another", "folder"),
              # A second entry for a file's clusters, under a long name that holds backslashes, which no path opens,
              # or which is the path of another file: the file was moved, and the other entry was left naming
              # clusters that were then free.
              Case(22, "fat16", "long names", "drive"),
              Case(296, "fat16", "long names", "drive, logged", before_attach=True)],
    # Folders one inside the next down to the longest path that Windows lists, with names of 64 characters: the log
    # grew to 32 MB, as every line named a path of thousands of characters.
    "fat12-32k": [Case(7, "fat12-32k", "deep folders", "drive, logged"),
                  # A second entry named ".", which the walk took for the folder's own.
                  Case(283, "fat12-32k", "long names", "drive")],
    # A folder whose chain runs into another folder's, which the analysis then leaves unentered: chosen files in it,
    # which the analysis knew nothing of, were moved.
    "fat12-512": [Case(109, "fat12-512", "folder chain into another folder", "chosen files")],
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

    def test_fat12_clusters_of_32_kib(self):
        self.check("fat12-32k")

    def test_fat12_clusters_of_512_bytes(self):
        self.check("fat12-512")

    def test_fat16(self):
        self.check("fat16")

    def test_fat32(self):
        self.check("fat32")

    def test_ntfs(self):
        self.check("ntfs")
