"""NTFS and FAT images, made at test time. The same arguments give the same files in the same places.

    images.ntfs(path, [File("docs\\\\a.txt", 100_000, fragments=5), File("empty\\\\")], megabytes=16)
    images.fat(path, images.aged_files(megabytes=20), bits=16, megabytes=32)
    images.exfat(path, [File("Ünïcode\\\\a.txt", 100_000, fragments=3), File("b.dat", 8192, chained=True)])
    images.exfat(path, [File("old.jpg", 5000, deleted=True), File("a.bin", 9000, valid=4000)], sector=4096)
"""

import os
import random
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

from tests.harness import exfat as exfat_writer
from tests.harness.drives import HOLE, Drive
from tools.build import BUILD, exclusive

MEGABYTE = 2**20
COMPRESSION_UNIT = 16
NTFS_ROOT = 5
TOOL_VARIABLES = {"PATH": f"{os.environ['PATH']}:/usr/sbin:/sbin", "LC_ALL": "C.UTF-8", "MTOOLS_SKIP_CHECK": "1"}


@dataclass
class File:
    """Missing folders are made. A path that ends in a backslash is a folder; it needs many entries to have fragments.
    "a.txt:name" is a stream of a file listed before, and "$MFT" is the MFT, which is there only to be fragmented."""

    path: str
    size: int = 0
    # Exactly so many, at random places; None leaves the file where the file system put it. Some hundreds give an NTFS
    # file an attribute list.
    fragments: int = None
    # The rest is for NTFS alone. Holes are (offset, length) in bytes, and best multiples of 16 clusters.
    holes: list = ()
    compressed: bool = False
    links: list = field(default_factory=list)
    name_in_extension_record: bool = False
    # exFAT alone: the file has its links in the table even while it is in one piece; it has only so many bytes
    # written, the rest being allocated ahead, as a download or a copy does; read-only, hidden or system (1, 2, 4);
    # it was deleted, leaving its entries marked unused and its links in the table behind.
    chained: bool = False
    valid: int = None
    attributes: int = 0
    deleted: bool = False

    @property
    def contents(self):
        generator = random.Random(self.path)
        if self.compressed:
            block = 4096
            blocks = (generator.randbytes(block // 4) * 4 for _ in range(0, self.size, block))
            return b"".join(blocks)[:self.size]
        contents = bytearray(generator.randbytes(self.size))
        for offset, length in self.holes:
            contents[offset:offset + length] = bytes(length)
        return bytes(contents)


def aged_files(megabytes, count=200, fragmented_percent=40, cluster=4096, seed=1):
    """About that much data in a few levels of folders: mostly small files, and some that are twenty times larger."""
    generator = random.Random(seed)
    weights = [generator.uniform(0.1, 1) * (20 if generator.random() < 0.1 else 1) for _ in range(count)]
    folders = ["", "Documents\\", "Documents\\Letters\\", "Pictures\\", "Music\\", "Projects\\Old\\Drafts\\"]
    files = []
    for number, weight in enumerate(weights):
        size = int(megabytes * MEGABYTE * weight / sum(weights))
        fragments = generator.randint(2, 12) if generator.random() * 100 < fragmented_percent else 1
        path = f"{generator.choice(folders)}file{number}.{generator.choice(['txt', 'jpg', 'dat', 'zip'])}"
        files.append(File(path, size, min(fragments, size // cluster) or None))
    return files


def ntfs(path, files=(), megabytes=32, cluster=4096, sector=512, label="", seed=1):
    """Returns the path."""
    _format_ntfs(path, megabytes, cluster, sector, label)
    with Drive(path) as drive:
        writer = _NtfsWriter(drive)
        for file in files:
            writer.add(file)
        _scatter(drive, files, seed)
    return path


def fat(path, files=(), bits=32, megabytes=None, cluster=None, sector=512, label="", seed=1, full_percent=None):
    """Returns the path. Unless told otherwise, the size and the cluster are small ones that suit the width. With a
    percentage, "filler.bin" then takes the free space up to it, in as many pieces as the gaps between the files."""
    usual_megabytes, usual_cluster = {12: (8, 4096), 16: (32, 4096), 32: (40, 512)}[bits]
    _make_empty(path, megabytes or usual_megabytes)
    _run("mkfs.fat", "-F", bits, "-S", sector, "-s", max((cluster or usual_cluster) // sector, 1), "--invariant",
         *(["-n", label] if label else []), path)
    _copy_to_fat(path, files)
    with Drive(path) as drive:
        _scatter(drive, files, seed)
        info = drive.info
    if full_percent:
        _copy_to_fat(path, [_filler(path, info, full_percent)])
    return path


def exfat(path, files=(), megabytes=32, cluster=4096, label="", seed=1, full_percent=None, sector=512, guid=None,
          tables=1):
    """Returns the path. The rig's own writer fills the formatted volume; a file in one piece is written without links
    in the table unless it is chained. With a percentage, "filler.bin" then takes the free space up to it, in as many
    pieces as the gaps between the files. A sector of 4096 bytes makes the volume of a drive with such sectors, and a
    GUID gives the root the entry that names the volume. With two tables, the second table and bitmap are those in
    use, and the first ones are as formatted; neither fsck.exfat nor The Sleuth Kit reads such a volume."""
    _make_empty(path, megabytes)
    _run("mkfs.exfat", "-c", cluster, *(["-L", label] if label else []), path)
    if sector != 512:
        exfat_writer.relay_sectors(path, sector)
    if guid:
        exfat_writer.name_volume(path, guid)
    formatted = exfat_writer.tables_of(path)
    _write_exfat(path, files, seed)
    with Drive(path) as drive:
        _scatter(drive, files, seed)
        info = drive.info
    if full_percent:
        _write_exfat(path, [_filler(path, info, full_percent)], seed)
    if tables == 2:
        exfat_writer.add_second_table(path, formatted)
    return path


def _filler(path, info, full_percent):
    """The file that takes the free space up to the percentage."""
    used = info.clusters - info.free_clusters
    filler = File("filler.bin", (info.clusters * full_percent // 100 - used) * info.cluster_size)
    if filler.size <= 0:
        raise ValueError(f"the files already take more than {full_percent}% of {path}")
    return filler


def _write_exfat(path, files, seed):
    volume = exfat_writer.Volume(path)
    try:
        volume.add(files, seed)
    finally:
        volume.close()


def many_files(count=1_000_000):
    """An NTFS image of that many one-cluster files. It is made once and shared, so it is only to be read."""
    files_per_folder, bytes_per_file = 1000, 7000
    path = BUILD / f"images/{count}-files.ntfs"
    with exclusive(path.name):
        if not path.exists():
            path.parent.mkdir(exist_ok=True)
            unfinished = path.with_suffix(".new")
            _format_ntfs(unfinished, 16 + count * bytes_per_file // MEGABYTE, 4096, 512, "Many")
            with Drive(unfinished) as drive:
                for first in range(0, count, files_per_folder):
                    folder = drive.ask("create", NTFS_ROOT, f"folder{first // files_per_folder}", True, result=int)
                    drive.ask("create many", folder, min(files_per_folder, count - first))
            unfinished.rename(path)
    return path


class _NtfsWriter:
    def __init__(self, drive):
        self._drive = drive
        self._nodes = {"": NTFS_ROOT, "$MFT": 0}

    def add(self, file):
        path, _, stream = file.path.partition(":")
        node = self._node(path.rstrip("\\"), is_folder=path.endswith("\\"))
        if file.compressed:
            self._drive.ask("compress", node)
        if file.size or stream:
            self._write((node, stream), file)
        for link in file.links:
            folder, _, name = link.rpartition("\\")
            self._drive.ask("link", node, self._node(folder), name)
        if file.name_in_extension_record:
            self._drive.ask("move name away", node)

    def _node(self, path, is_folder=True):
        if path not in self._nodes:
            folder, _, name = path.rpartition("\\")
            self._nodes[path] = self._drive.ask("create", self._node(folder), name, is_folder, result=int)
        return self._nodes[path]

    def _write(self, stream, file):
        contents = file.contents
        start = 0
        for offset, length in [*file.holes, (file.size, 0)]:
            self._drive.ask("write", stream, start, contents[start:offset])
            start = offset + length


def _copy_to_fat(image, files):
    with tempfile.TemporaryDirectory() as staging:
        for file in files:
            path = Path(staging, *file.path.split("\\"))
            path.parent.mkdir(parents=True, exist_ok=True)
            if file.path.endswith("\\"):
                path.mkdir(exist_ok=True)
            else:
                path.write_bytes(file.contents)
        _copy_folder_to_fat(image, Path(staging), "::")


def _copy_folder_to_fat(image, folder, target):
    """mcopy would copy a whole tree, but in whatever order the host lists it."""
    entries = sorted(folder.iterdir())
    if plain := [entry for entry in entries if entry.is_file()]:
        _run("mcopy", "-i", image, *plain, f"{target}/")
    for entry in filter(Path.is_dir, entries):
        _run("mmd", "-i", image, f"{target}/{entry.name}")
        _copy_folder_to_fat(image, entry, f"{target}/{entry.name}")


def _scatter(drive, files, seed):
    generator = random.Random(seed)
    info = drive.info
    for file in sorted((file for file in files if file.fragments), key=lambda file: -file.size):
        path = file.path.rstrip("\\")
        for vcn, length, clusters in _pieces(drive, info, file):
            drive.move(path, vcn, _free_place(drive, info, path, clusters, generator), length)
        if drive.fragments(path) != file.fragments:
            raise ValueError(f"{path} has {drive.fragments(path)} fragments, not {file.fragments}")


def _pieces(drive, info, file):
    """The moves that give a file its fragments, as (VCN, length, clusters without the holes)."""
    runs = drive.runs(file.path.rstrip("\\"))
    allocated = [lcn != HOLE for lcn, count in runs for _ in range(count)]
    unit = COMPRESSION_UNIT if file.holes or file.compressed else 1
    if file.path == "$MFT":
        fixed = -(-16 * info.record_size // info.cluster_size)
    else:
        fixed = int(file.path.endswith("\\") and info.file_system != "NTFS")

    starts = [vcn for vcn in range(fixed, len(allocated), unit) if any(allocated[vcn:vcn + unit])]
    count = file.fragments - bool(fixed)
    if count > len(starts):
        raise ValueError(f"{file.path} is too small for {file.fragments} fragments")
    cuts = [starts[index * len(starts) // count] for index in range(count)] + [len(allocated)]
    return [(start, end - start, sum(allocated[start:end])) for start, end in zip(cuts, cuts[1:])]


def _free_place(drive, info, path, clusters, generator):
    """The start or the end of a gap outside the MFT zone, clear of the file's other fragments."""
    zone_start, zone_end = info.mft_zone[0], sum(info.mft_zone)
    borders = {border for run in drive.runs(path) for border in (run[0], sum(run))}
    places = []
    for lcn, count in drive.free_runs():
        for start, end in ((lcn, min(lcn + count, zone_start)), (max(lcn, zone_end), lcn + count)):
            start, end = start + (start in borders), end - (end in borders)
            if end - start >= clusters:
                places += [start, end - clusters]
    if not places:
        raise ValueError(f"the image has no room to scatter {path}")
    return generator.choice(places)


def _format_ntfs(path, megabytes, cluster, sector, label):
    _make_empty(path, megabytes)
    _run("mkntfs", "-F", "-Q", "-c", cluster, "-s", sector, "-L", label, path)


def _make_empty(path, megabytes):
    with open(path, "wb") as image:
        image.truncate(int(megabytes * MEGABYTE))


def _run(*command):
    result = subprocess.run(list(map(str, command)), env=TOOL_VARIABLES, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]} failed:\n{result.stdout}{result.stderr}")
