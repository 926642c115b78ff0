"""A brief, repeatable run of the NTFS fuzzer."""

import struct
import subprocess
import tempfile
import unittest
from collections import defaultdict
from pathlib import Path

from tests.harness import images, judges
from tests.KorvaneLib.analysis.test_images import MFT, ntfs_files
from tools.build import BUILD

CLUSTER, RECORD_SIZE = 4096, 1024
RUNS = 50_000


def write_seeds(folder):
    """A real volume's boot sector, and each of its base records followed by its extension records."""
    image = images.ntfs(folder / "seed.img", ntfs_files(CLUSTER))
    volume = image.read_bytes()
    mft = b"".join(volume[lcn * CLUSTER:(lcn + count) * CLUSTER] for lcn, count in judges.record_runs(image, MFT))
    image.unlink()

    seeds = defaultdict(bytes, boot=volume[:512])
    for number in range(len(mft) // RECORD_SIZE):
        record = mft[number * RECORD_SIZE:][:RECORD_SIZE]
        if base := struct.unpack_from("<I", record, 0x20)[0]:
            seeds[base] += record
        else:
            seeds[number] = record + seeds[number]
    for name, seed in seeds.items():
        (folder / str(name)).write_bytes(seed)


class Fuzzing(unittest.TestCase):
    def test_mutated_records_neither_crash_nor_hang_the_parser(self):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        write_seeds(folder)
        options = [f"-runs={RUNS}", "-seed=1", "-timeout=60", "-detect_leaks=0", f"-artifact_prefix={BUILD}/"]
        result = subprocess.run([BUILD / "host/ntfs-fuzzer", *options, folder], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr[-5000:])
