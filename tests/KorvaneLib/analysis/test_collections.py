"""The collection that an analysis builds, item by item and fragment by fragment, against one recorded earlier.

Speeding the analysis up must not change what it finds. The images are made afresh, and the same arguments give the same
files in the same places, so each one's collection is compared with the recorded one. To record them again after a
change that is meant to alter them: python3 -m tests.KorvaneLib.analysis.test_collections
"""

import difflib
import hashlib
from pathlib import Path

from tests.harness import drives, images
from tests.harness.images import File
from tests.harness.sandbox import Sandbox, SandboxTest
from tests.KorvaneLib.analysis.test_images import common_files, crowd, ntfs_files

RECORDED = Path(__file__).parent / "collections"


def ntfs(cluster, megabytes, sector=512, more=()):
    return lambda path: images.ntfs(path, ntfs_files(cluster) + list(more), megabytes=megabytes, cluster=cluster,
                                    sector=sector)


def fat(bits, cluster):
    files = common_files(cluster, depth=45) + crowd(100) + [File("crowd\\", fragments=3)]
    return lambda path: images.fat(path, files, bits=bits, cluster=cluster)


IMAGES = {
    "ntfs-attribute-lists": ntfs(4096, 64, more=[
        *crowd(200), File("crowd\\", fragments=4), File("$MFT", fragments=6),
        File("compressed.dat", 300_000, compressed=True, fragments=3),
        File("shattered.dat", 900 * 4096, fragments=900), File("shattered.dat:s", 8192),
        *images.aged_files(megabytes=16, count=300, fragmented_percent=60)]),
    "ntfs-512-byte-clusters": ntfs(512, 32, more=[*crowd(300), File("$MFT", fragments=401)]),
    "ntfs-64k-clusters": ntfs(64 * 1024, 64),
    "ntfs-4k-sectors": ntfs(4096, 32, sector=4096),
    "fat12": fat(12, 4096),
    "fat16": fat(16, 2048),
    "fat32": fat(32, 512),
    # Enough records for several batches; its collection is too long to keep, so only its digest is.
    "memory-aged": lambda path: drives.Memory(2**21, aged_files=60_000, fragmented_percent=30),
}
DIGESTED = {"memory-aged"}


def collection_of(name, bits=64):
    """The status, each item with its totals and fragments, and the fragmented-file rows, as text."""
    with Sandbox(bits) as sandbox:
        sandbox.attach("D", IMAGES[name](sandbox.folder / f"{name}.img"))
        result = sandbox.run("ListVolume", "D", "full")
    if result.code != 0:
        raise RuntimeError(f"ListVolume ended with {result.code}:\n{result.errors}")
    return result.output


def recorded_form(name, collection):
    if name in DIGESTED:
        return f"{len(collection.splitlines())} lines, SHA-256 {hashlib.sha256(collection.encode()).hexdigest()}\n"
    return collection


class CollectionTest(SandboxTest):
    def check(self, name):
        found = recorded_form(name, collection_of(name, self.BITS))
        recorded = (RECORDED / f"{name}.txt").read_text(encoding="utf-8")
        if found != recorded:
            difference = difflib.unified_diff(recorded.splitlines(), found.splitlines(), "recorded", "found", n=1)
            self.fail("\n".join(list(difference)[:60]))

    def test_ntfs_with_attribute_lists_sparse_and_compressed_files(self):
        self.check("ntfs-attribute-lists")

    def test_ntfs_with_512_byte_clusters_and_an_mft_in_many_records(self):
        self.check("ntfs-512-byte-clusters")

    def test_ntfs_with_64k_clusters(self):
        self.check("ntfs-64k-clusters")

    def test_ntfs_with_4k_sectors(self):
        self.check("ntfs-4k-sectors")

    def test_ntfs_of_many_batches(self):
        self.check("memory-aged")

    def test_fat(self):
        for bits in (12, 16, 32):
            with self.subTest(bits=bits):
                self.check(f"fat{bits}")


def record():
    RECORDED.mkdir(exist_ok=True)
    for name in IMAGES:
        (RECORDED / f"{name}.txt").write_text(recorded_form(name, collection_of(name)), encoding="utf-8")


if __name__ == "__main__":
    record()
