"""What tools that share no code with Korvane make of an image. Paths start below the root, with backslashes."""

import hashlib
import re
import struct
import subprocess
from dataclasses import dataclass, replace
from xml.etree import ElementTree

from tests.harness.drives import HOLE, join_runs
from tests.harness.images import TOOL_VARIABLES

NTFS_DATA, NTFS_FOLDER_INDEX = "$DATA", "$INDEX_ALLOCATION"
NTFS_ROOT_RECORD = 5
EXFAT_ENTRY_SIZE, EXFAT_FILE_ENTRY, EXFAT_TIMES = 32, 0x85, slice(8, 25)


@dataclass
class Seen:
    size: int
    runs: list  # (LCN, count) in file order, holes included.
    sha1: str
    times: tuple
    is_folder: bool
    inode: int

    @property
    def extents(self):
        return join_runs(self.runs)

    @property
    def fragments(self):
        return len(self.extents)


def files(image):
    """The user's files by path, as fiwalk reads them. Each name of a hard link is there; streams are not."""
    return {path: seen for path, seen in _walk(image) if not seen.is_folder}


def folders(image):
    """The folders below the root. On NTFS their runs are those of their index."""
    found = {path: seen for path, seen in _walk(image) if seen.is_folder}
    if _is_ntfs(image):
        for seen in found.values():
            seen.runs = _attributes(image, seen.inode).get((NTFS_FOLDER_INDEX, "$I30"), (None, 0, []))[2]
    return found


def root_index_runs(image):
    """The runs of the root folder's index on NTFS, which can move like any folder's; on FAT, where it can't, none."""
    if not _is_ntfs(image):
        return []
    return _attributes(image, NTFS_ROOT_RECORD).get((NTFS_FOLDER_INDEX, "$I30"), (None, 0, []))[2]


def streams(image, file):
    """The named streams of what files() saw on NTFS, by name."""
    found = {}
    for (kind, name), (address, size, runs) in _attributes(image, file.inode).items():
        if kind == NTFS_DATA and name != "N/A":
            sha1 = hashlib.sha1(_run("icat", image, f"{file.inode}-{address}").stdout).hexdigest()
            found[name] = replace(file, size=size, runs=runs, sha1=sha1)
    return found


def record_runs(image, record):
    """The runs of the unnamed data of an NTFS record: 0 is the MFT."""
    return _attributes(image, record)[NTFS_DATA, "N/A"][2]


def contents(seen):
    """Of what files() saw, all that defragmenting must leave as it is."""
    return {path: (file.size, file.sha1, file.times) for path, file in seen.items()}


def fragmented(seen):
    return {path: file.fragments for path, file in seen.items() if file.fragments > 1}


def assert_clean(image):
    """On NTFS both the cluster accounting and the records must hold."""
    if _is_ntfs(image):
        checks = [["ntfsresize", "-i", "-f", "--no-progress-bar"], ["ntfsfix", "-n"]]
    elif _is_exfat(image):
        checks = [["fsck.exfat", "-n"]]
    else:
        checks = [["fsck.fat", "-n"]]
    for command in checks:
        result = _run(*command, image, check=False)
        report = (result.stdout + result.stderr).decode(errors="replace")
        # ntfsresize also fails on a sound volume that is too full to shrink.
        if result.returncode != 0 and "Volume is full" not in report:
            raise AssertionError(f"{command[0]} finds fault with {image}:\n{report}")


def exfat_set_offset(image, seen):
    """Where in the image the set of an exFAT file begins, as The Sleuth Kit's number for the file says: it counts
    entries from the cluster heap, after three numbers of its own."""
    first_cluster_offset, _ = _geometry(image)
    return first_cluster_offset + (seen.inode - 3) * EXFAT_ENTRY_SIZE


def exfat_file_entry(image, seen):
    """The file entry of an exFAT set and its stream extension."""
    with open(image, "rb") as file:
        file.seek(exfat_set_offset(image, seen))
        entries = file.read(2 * EXFAT_ENTRY_SIZE)
    if entries[0] != EXFAT_FILE_ENTRY:
        raise AssertionError(f"file {seen.inode} of {image} has no file entry where it should")
    return entries


def _walk(image):
    first_cluster_offset, cluster_size = _geometry(image)
    is_exfat = _is_exfat(image)
    report = ElementTree.fromstring(_run("fiwalk", "-x", image).stdout)
    if report.find(".//{*}volume") is None:
        raise AssertionError(f"fiwalk finds no volume in {image}; it knows no clusters above 64 KiB")
    for element in report.iterfind(".//{*}fileobject"):
        path = element.findtext("{*}filename", "")
        if element.findtext("{*}alloc") != "1" or not _is_users(path):
            continue
        inode = int(element.findtext("{*}inode"))
        # fiwalk does not tell where a compressed file lies.
        is_compressed = element.find(".//{*}byte_run[@uncompressed_len]") is not None
        seen = Seen(
            size=int(element.findtext("{*}filesize")),
            runs=record_runs(image, inode) if is_compressed else _runs(element, first_cluster_offset, cluster_size),
            sha1=element.findtext("{*}hashdigest[@type='sha1']", hashlib.sha1().hexdigest()),
            times=tuple(element.findtext(f"{{*}}{name}") for name in ("crtime", "mtime", "ctime", "atime")),
            is_folder=element.findtext("{*}name_type") == "d",
            inode=inode)
        if is_exfat:
            # fiwalk gives exFAT's times to two seconds, and neither the hundredths nor the zones of the stamps.
            seen.times += (exfat_file_entry(image, seen)[EXFAT_TIMES].hex(),)
        yield path.replace("/", "\\"), seen


def _is_users(path):
    is_alias = path.rpartition("/")[2] in ("", ".", "..")
    return not (is_alias or path.startswith("$") or path.endswith("(Volume Label Entry)"))


def _runs(element, first_cluster_offset, cluster_size):
    runs = []
    for run in element.iterfind(".//{*}byte_run"):
        if run.get("type") == "resident":
            continue
        lcn = HOLE if run.get("fill") else (int(run.get("img_offset")) - first_cluster_offset) // cluster_size
        runs.append((lcn, -(-int(run.get("len")) // cluster_size)))
    return runs


def _attributes(image, inode):
    """By (type, name): the attribute's address for icat, its size and its runs."""
    found = {}
    for block in _run("istat", "-r", image, inode).stdout.decode().split("\nType: ")[1:]:
        if header := re.match(r"(\S+) \((\d+-\d+)\) +Name: (.*?)   .*?size: (\d+)", block):
            kind, address, name, size = header.groups()
            runs = re.findall(r"address: (\w+), length: (\d+) *(Sparse)?", block)
            found[kind, name] = address, int(size), [(HOLE if hole else int(lcn), int(n)) for lcn, n, hole in runs]
    return found


def _boot_sector(image):
    with open(image, "rb") as file:
        return file.read(512)


def _is_ntfs(image):
    return _boot_sector(image)[3:7] == b"NTFS"


def _is_exfat(image):
    return _boot_sector(image)[3:11] == b"EXFAT   "


def _geometry(image):
    """Where LCN 0 lies, and the size of a cluster."""
    if _is_exfat(image):
        heap, sector_shift, cluster_shift = struct.unpack_from("<I16xBB", _boot_sector(image), 0x58)
        return heap << sector_shift, 1 << sector_shift + cluster_shift
    sector, per_cluster, reserved, tables, root_entries, short_table, long_table = struct.unpack_from(
        "<HBHBH3xH12xI", _boot_sector(image), 0x0B)
    if _is_ntfs(image):
        return 0, sector * (per_cluster if per_cluster <= 0x80 else 2**(256 - per_cluster))
    root_sectors = -(-root_entries * 32 // sector)
    return (reserved + tables * (short_table or long_table) + root_sectors) * sector, sector * per_cluster


def _run(*command, check=True):
    return subprocess.run(list(map(str, command)), env=TOOL_VARIABLES, stdin=subprocess.DEVNULL, capture_output=True,
                          check=check)
