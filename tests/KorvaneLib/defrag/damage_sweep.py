"""Runs kr on aged NTFS, FAT32, FAT16 and FAT12 images, with clusters of 512 bytes to 32 KiB, that are each damaged in
one way, chosen by a seed, and judges each run from outside: it ends, every file that fiwalk could read on the damaged
image has the same bytes and times after it, what the damage reaches stays where it was, a volume that the checker
passed before still passes, the run takes no longer than its volume's size explains, its log stays within a few times
that of the sound volume, and a run that fails says why on an "ERROR:" line.

    python3 -m tests.KorvaneLib.defrag.damage_sweep [--seeds 300] [--first 1] [--workers 6] [--only IMAGE]
        [--kind KIND] [--folder-kinds] [--mode MODE] [--bits 32]

prints one line for each case that did not hold and the figures, by kind of damage, at the end. The tests run a few
of the same cases.
"""

import argparse
import random
import shutil
import struct
import subprocess
import sys
import time
from collections import Counter
from dataclasses import dataclass, field
from functools import cached_property
from pathlib import Path

from tests.harness import images, judges
from tests.harness.images import MEGABYTE, File
from tests.harness.sandbox import Sandbox
from tests.KorvaneLib.analysis.fat_layout import FatLayout
from tests.KorvaneLib.defrag.fat_tree import FOLDER, LONG_NAME, FatTree
from tests.KorvaneLib.defrag.fault_sweep import TIMEOUT_SECONDS, judge_each, run_kr, shared_image
from tools.build import BUILD
CHECKER_SECONDS = 60
# A run on a damaged volume has less to do than one on the sound volume, so anything far slower is stuck.
SLOWEST_FACTOR, SLOWEST_MARGIN_SECONDS = 5, 30
# Nor may its log grow far beyond that of the sound volume, which a walk that goes round fills in seconds.
LOG_FACTOR, LOG_MARGIN_BYTES = 4, 4 * MEGABYTE
MODES = {
    "drive": ["D:"],
    "quick": ["D:", "/QD"],
    "free space": ["D:", "/fs"],
    "free space, split": ["D:", "/fsaf"],
    "folder": ["D:\\Documents", "/S"],
    "large files": ["D:", "/Large", "*.iso", "0"],
    "chosen files": ["D:\\Pictures\\*.jpg", "D:\\large.iso"],
    "drive, logged": ["D:", "/debug"],
}
# Most seeds defragment the whole drive; the rest try the other modes.
MODE_WEIGHTS = {"drive": 6, "quick": 1, "free space": 1, "free space, split": 1, "folder": 1}
# Those of the damage to folders, where the log's size is judged too.
FOLDER_MODE_WEIGHTS = {**MODE_WEIGHTS, "drive": 3, "large files": 1, "chosen files": 1, "drive, logged": 3}

SECTOR = 512
MFT, BITMAP, FIRST_USER_RECORD = 0, 6, 16
DATA, END = 0x80, 0xFFFFFFFF


def make_ntfs(path):
    return images.ntfs(path, [*images.aged_files(10), File("large.iso", MEGABYTE, fragments=5)], megabytes=24)


def make_fat32(path):
    return images.fat(path, [*images.aged_files(10, cluster=512), File("large.iso", MEGABYTE, fragments=5)],
                      bits=32)


def make_fat16(path):
    return images.fat(path, [*images.aged_files(10, count=150), File("large.iso", MEGABYTE, fragments=5)],
                      bits=16, megabytes=24)


def make_fat32_1k(path):
    """Just clusters enough for FAT32."""
    return images.fat(path, [*images.aged_files(16, cluster=1024), File("large.iso", MEGABYTE, fragments=5)],
                      bits=32, megabytes=68, cluster=1024)


def make_fat12_32k(path):
    return images.fat(path, [*images.aged_files(12, count=60, cluster=32768), File("large.iso", MEGABYTE, fragments=3)],
                      bits=12, megabytes=32, cluster=32768)


def make_fat12_512(path):
    return images.fat(path, [*images.aged_files(1, count=60, cluster=512), File("large.iso", 200_000, fragments=3)],
                      bits=12, megabytes=2, cluster=512)


IMAGES = {"ntfs": make_ntfs, "fat32": make_fat32, "fat16": make_fat16, "fat32-1k": make_fat32_1k,
          "fat12-32k": make_fat12_32k, "fat12-512": make_fat12_512}


# NTFS.

@dataclass
class NtfsLayout:
    cluster: int
    record_size: int
    clusters: int
    mft: list  # the LCN of each cluster of the MFT

    @classmethod
    def of(cls, image):
        boot = read(image, 0, SECTOR)
        sector, per_cluster = struct.unpack_from("<HB", boot, 0x0B)
        cluster = sector * per_cluster
        per_record = struct.unpack_from("<b", boot, 0x40)[0]
        record_size = cluster * per_record if per_record > 0 else 2**-per_record
        clusters = struct.unpack_from("<Q", boot, 0x28)[0] * sector // cluster
        mft = [lcn + offset for lcn, count in judges.record_runs(image, MFT) for offset in range(count)]
        return cls(cluster, record_size, clusters, mft)

    def record_offset(self, number):
        vcn, offset = divmod(number * self.record_size, self.cluster)
        return self.mft[vcn] * self.cluster + offset


def without_fixups(record):
    """The record as NTFS means it, with the last two bytes of each sector taken back from the update sequence."""
    plain = bytearray(record)
    offset, count = struct.unpack_from("<HH", record, 4)
    for sector in range(1, min(count, len(record) // SECTOR + 1)):
        plain[sector * SECTOR - 2:sector * SECTOR] = record[offset + 2 * sector:offset + 2 * sector + 2]
    return plain


def with_fixups(plain):
    record = bytearray(plain)
    offset, count = struct.unpack_from("<HH", plain, 4)
    number = plain[offset:offset + 2]
    for sector in range(1, min(count, len(plain) // SECTOR + 1)):
        record[offset + 2 * sector:offset + 2 * sector + 2] = plain[sector * SECTOR - 2:sector * SECTOR]
        record[sector * SECTOR - 2:sector * SECTOR] = number
    return record


def attributes(plain):
    """(offset, type, length) of each attribute of a record without its fixups."""
    offset = struct.unpack_from("<H", plain, 0x14)[0]
    while offset + 8 <= len(plain):
        kind, length = struct.unpack_from("<II", plain, offset)
        if kind == END or length < 16 or offset + length > len(plain):
            return
        yield offset, kind, length
        offset += length


def decode_runs(data):
    runs, lcn, at = [], 0, 0
    while at < len(data) and data[at]:
        length_bytes, offset_bytes = data[at] & 0xF, data[at] >> 4
        length = int.from_bytes(data[at + 1:at + 1 + length_bytes], "little", signed=True)
        delta = int.from_bytes(data[at + 1 + length_bytes:at + 1 + length_bytes + offset_bytes], "little", signed=True)
        at += 1 + length_bytes + offset_bytes
        if offset_bytes:
            lcn += delta
            runs.append((lcn, length))
        else:
            runs.append((None, length))
    return runs


def encode_runs(runs):
    def signed(value):
        size = 1
        while not -(1 << (8 * size - 1)) <= value < 1 << (8 * size - 1):
            size += 1
        return value.to_bytes(size, "little", signed=True)

    data, previous = bytearray(), 0
    for lcn, length in runs:
        length_bytes = signed(length)
        offset_bytes = b"" if lcn is None else signed(lcn - previous)
        previous = previous if lcn is None else lcn
        data += bytes([len(offset_bytes) << 4 | len(length_bytes)]) + length_bytes + offset_bytes
    return bytes(data + b"\0")


class NtfsDamage:
    """Each method damages the image at random places and returns a description."""

    def __init__(self, image, seen, generator):
        self.image, self.seen, self.random = image, seen, generator
        self.layout = NtfsLayout.of(image)
        self.users = sorted({file.inode for file in seen.values()})
        self.placed = sorted({file.inode for file in seen.values() if file.runs})

    def record(self, number):
        offset = self.layout.record_offset(number)
        return offset, bytearray(read(self.image, offset, self.layout.record_size))

    def pick_record(self):
        if self.random.random() < 0.2:
            return self.random.randrange(FIRST_USER_RECORD)
        return self.random.choice(self.users)

    def record_bytes(self):
        number = self.pick_record()
        offset, record = self.record(number)
        plain = without_fixups(record)
        usa_end = 0x30
        start = self.random.randrange(usa_end, self.layout.record_size - 1)
        length = min(self.random.choice([1, 2, 4, 8, 16, 64]), self.layout.record_size - start)
        plain[start:start + length] = self.filler(length)
        write(self.image, offset, with_fixups(plain))
        return f"record {number}: {length} bytes at {start}"

    def record_bytes_torn(self):
        number = self.pick_record()
        offset, record = self.record(number)
        start = self.random.choice([self.random.randrange(8, self.layout.record_size - 1), SECTOR - 2,
                                    self.random.randrange(0, 8)])
        length = min(self.random.choice([1, 2, 4, 16]), self.layout.record_size - start)
        record[start:start + length] = self.filler(length)
        write(self.image, offset, record)
        return f"record {number}: {length} bytes at {start}, fixups left wrong"

    def filler(self, length):
        kind = self.random.choice(["random", "zero", "ones", "flip"])
        if kind == "zero":
            return bytes(length)
        if kind == "ones":
            return b"\xFF" * length
        if kind == "flip":
            return bytes([1 << self.random.randrange(8)]) + self.random.randbytes(length - 1)
        return self.random.randbytes(length)

    def data_attribute(self, number, non_resident=None):
        offset, record = self.record(number)
        plain = without_fixups(record)
        for at, kind, length in attributes(plain):
            if kind == DATA and plain[at + 9] == 0 and (non_resident is None or plain[at + 8] == non_resident):
                return offset, plain, at, length
        return None

    def run_list(self):
        number = self.random.choice(self.placed)
        offset, plain, at, length = self.data_attribute(number, non_resident=1)
        runs_at = at + struct.unpack_from("<H", plain, at + 0x20)[0]
        runs = decode_runs(plain[runs_at:at + length])
        index = self.random.randrange(len(runs))
        lcn, count = runs[index]
        others = [run for path, file in self.seen.items() if file.inode != number for run in file.runs
                  if run[0] >= 0]
        metadata = [(lcn, count) for record in (MFT, BITMAP) for lcn, count in judges.record_runs(self.image, record)]
        how = self.random.choice(["into another file", "into another file", "into the metadata", "past the volume",
                                  "longer"])
        if how == "into another file" and others:
            target, target_count = self.random.choice(others)
            runs[index] = (target + self.random.randrange(target_count), count)
        elif how == "into the metadata":
            runs[index] = (self.random.choice([0, *[lcn for lcn, _ in metadata]]), count)
        elif how == "past the volume":
            runs[index] = (self.layout.clusters - self.random.randrange(count + 1), count)
        else:
            how = "longer"
            runs[index] = (lcn, count + self.random.randint(1, 64))
        encoded = encode_runs(runs)
        if runs_at + len(encoded) > at + length:
            how, encoded = "longer", encode_runs(runs[:index] + [(lcn, count + 1)] + runs[index + 1:])
        plain[runs_at:runs_at + len(encoded)] = encoded
        write(self.image, offset, with_fixups(plain))
        return f"record {number}: run {index} of {len(runs)} {how}"

    def sizes(self):
        number = self.random.choice(self.users)
        found = self.data_attribute(number)
        if not found:
            return self.record_bytes()
        offset, plain, at, _ = found
        if plain[at + 8]:
            field, place = self.random.choice([("allocated", 0x28), ("real", 0x30), ("initialised", 0x38)])
            size = struct.unpack_from("<Q", plain, at + place)[0]
            width = "<Q"
        else:
            field, place, width = "resident", 0x10, "<I"
            size = struct.unpack_from(width, plain, at + place)[0]
        new = self.random.choice([0, size // 2, size + 1, size + self.layout.cluster * self.random.randint(1, 100),
                                  size * 2, 2**40, 2**63 - 1 if width == "<Q" else 2**32 - 1])
        struct.pack_into(width, plain, at + place, new)
        write(self.image, offset, with_fixups(plain))
        return f"record {number}: {field} size {size} -> {new}"

    def bitmap(self, value):
        bitmap_bytes = (self.layout.clusters + 7) // 8
        place = self.random.randrange(bitmap_bytes)
        size = min(self.random.choice([1, 8, 64, 512, bitmap_bytes // 4]), bitmap_bytes - place)
        # The bitmap is one run on volumes of this size.
        (lcn, _), *_ = judges.record_runs(self.image, BITMAP)
        write(self.image, lcn * self.layout.cluster + place, bytes([value]) * size)
        return f"{size} bytes of the bitmap at byte {place} (cluster {place * 8}) {'set' if value else 'zeroed'}"

    def bitmap_zeroed(self):
        return self.bitmap(0)

    def bitmap_set(self):
        return self.bitmap(0xFF)


NTFS_KINDS = {
    "record bytes": NtfsDamage.record_bytes,
    "record bytes, fixups wrong": NtfsDamage.record_bytes_torn,
    "run list": NtfsDamage.run_list,
    "sizes": NtfsDamage.sizes,
    "bitmap zeroed": NtfsDamage.bitmap_zeroed,
    "bitmap set": NtfsDamage.bitmap_set,
}


# FAT.

class FatDamage:
    def __init__(self, image, seen, generator):
        self.image, self.seen, self.random = image, seen, generator
        self.layout = FatLayout.of(image)
        self.chains = {path: [lcn + 2 + offset for lcn, count in file.runs for offset in range(count)]
                       for path, file in seen.items() if file.runs}
        self.clusters = (self.volume_bytes() - self.layout.data) // self.layout.cluster
        self.reached = set()

    def volume_bytes(self):
        short, long = struct.unpack_from("<H", read(self.image, 0x13, 2))[0], struct.unpack_from(
            "<I", read(self.image, 0x20, 4))[0]
        return (short or long) * self.layout.sector

    @property
    def bad(self):
        return self.tree.bad

    @cached_property
    def tree(self):
        return FatTree(self.image)

    def set_link(self, cluster, link, tables=None):
        self.tree.set_link(cluster, link, tables)

    def link(self, cluster, table=0):
        return self.tree.link(cluster, table)

    def pick_chain(self):
        path = self.random.choice(sorted(self.chains))
        chain = self.chains[path]
        return path, chain, self.random.randrange(len(chain))

    def chain(self, how):
        path, chain, index = self.pick_chain()
        cluster = chain[index]
        if how == "into another chain":
            other = self.random.choice([name for name in self.chains if name != path] or [path])
            link = self.random.choice(self.chains[other])
        elif how == "to free":
            link = 0
        elif how == "to bad":
            link = self.bad
        elif how == "into a cycle":
            link = chain[self.random.randrange(index + 1)]
        else:
            link = self.clusters + 2 + self.random.randrange(1, 100)
        self.set_link(cluster, link)
        return f"{path}: link {index} of {len(chain)} {how}"

    def chain_into_another(self):
        return self.chain("into another chain")

    def chain_to_free(self):
        return self.chain("to free")

    def chain_to_bad(self):
        return self.chain("to bad")

    def chain_cycle(self):
        return self.chain("into a cycle")

    def chain_past_end(self):
        return self.chain("past the end")

    def folder_into_its_file(self, full=False):
        """The folder then holds the file's data as entries, and reaches itself again through the file's chain. Unless
        its last cluster is full, its end mark keeps the file system from reading on into the file's bytes."""
        folders = judges.folders(self.image)
        pairs = [(folder, path) for folder in sorted(folders) for path in sorted(self.chains)
                 if path.rpartition("\\")[0] == folder]
        folder, path = self.random.choice(pairs)
        last = [lcn + offset for lcn, count in folders[folder].runs for offset in range(count)][-1] + 2
        chain = self.chains[path]
        index = self.random.randrange(len(chain))
        self.set_link(last, chain[index])
        if full:
            self.fill_with_deleted_entries(last)
        return f"{folder}: its last link into link {index} of {len(chain)} of {path}{', its last cluster full' * full}"

    def folder_full_into_its_file(self):
        return self.folder_into_its_file(full=True)

    def fill_with_deleted_entries(self, cluster):
        """As a folder is left when files once filled it and then went."""
        offset = self.layout.offset_of(cluster - 2)
        data = bytearray(read(self.image, offset, self.layout.cluster))
        for at in range(0, len(data), 32):
            if data[at] == 0:
                data[at:at + 32] = b"\xE5" + bytes(31)
        write(self.image, offset, data)

    def tables_differ(self):
        path, chain, index = self.pick_chain()
        table = self.random.randrange(self.layout.tables)
        link = self.random.choice([0, self.bad, self.random.randrange(2, self.clusters + 2), 0x0FFFFFFF & (
            0xFFFF if self.layout.width == 16 else 0x0FFFFFFF)])
        self.set_link(chain[index], link, tables=[table])
        return f"{path}: link {index} of {len(chain)} set to {link:#x} in table {table} alone"

    def entries(self):
        """(offset, name) of each live short entry in the image's folders."""
        places = [(self.layout.root(), self.layout.cluster if self.layout.width == 32 else self.layout.root_entries * 32)]
        for folder in judges.folders(self.image).values():
            places += [(self.layout.offset_of(lcn), count * self.layout.cluster) for lcn, count in folder.runs]
        found = []
        for start, size in places:
            data = read(self.image, start, size)
            for at in range(0, len(data), 32):
                slot = data[at:at + 32]
                if slot[0] == 0:
                    break
                if slot[0] in (0xE5, ord(".")) or slot[11] & 0x0F == 0x0F or slot[11] & 0x08:
                    continue
                found.append((start + at, slot[:11].decode("latin-1")))
        return found

    def entry_first_cluster(self):
        offset, name = self.random.choice(self.entries())
        others = [cluster for chain in self.chains.values() for cluster in chain]
        first = self.random.choice([0, 1, self.random.choice(others), self.random.randrange(2, self.clusters + 2),
                                    self.clusters + 2 + self.random.randrange(100)])
        write(self.image, offset + 0x1A, struct.pack("<H", first & 0xFFFF))
        if self.layout.width == 32:
            write(self.image, offset + 0x14, struct.pack("<H", first >> 16))
        return f"entry {name!r}: first cluster -> {first}"

    def entry_size(self):
        offset, name = self.random.choice(self.entries())
        size = struct.unpack("<I", read(self.image, offset + 0x1C, 4))[0]
        new = self.random.choice([0, 1, size // 2, size + 1, size + self.layout.cluster * self.random.randint(1, 50),
                                  2**32 - 1])
        write(self.image, offset + 0x1C, struct.pack("<I", new))
        return f"entry {name!r}: size {size} -> {new}"

    def boot_field(self, beyond):
        fat32 = self.layout.width == 32
        fields = {
            "sector size": (0x0B, "<H", [1024, 4096] if not beyond else [0, 256, 513, 8192]),
            "sectors per cluster": (0x0D, "<B", [lambda v: v * 2, lambda v: max(v // 2, 1)] if not beyond else
                                    [0, 3, 128, 255]),
            "reserved sectors": (0x0E, "<H", [lambda v: v + 1, lambda v: v - 1, lambda v: v + 8] if not beyond else
                                 [0, 65535]),
            "tables": (0x10, "<B", [1] if not beyond else [0, 3, 255]),
            "root entries": (0x11, "<H", ([512] if fat32 else [lambda v: v + 16, lambda v: v - 16]) if not beyond
                             else [0, 1, 65535]),
            "sectors": (0x13 if self.layout.width == 16 and read(self.image, 0x13, 2) != b"\0\0" else 0x20,
                        "<H" if self.layout.width == 16 and read(self.image, 0x13, 2) != b"\0\0" else "<I",
                        [lambda v: v - 1, lambda v: v - 64, lambda v: v + 64] if not beyond else
                        [0, lambda v: v * 4, lambda v: v // 4]),
            "media": (0x15, "<B", [0xF0] if not beyond else [0, 0x12]),
            "table sectors": ((0x24, "<I") if fat32 else (0x16, "<H")) + (
                [lambda v: v + 1, lambda v: v - 1] if not beyond else [1, lambda v: v * 4, 0],),
        }
        if fat32:
            fields["flags"] = (0x28, "<H", [0x80, 0x81] if not beyond else [0x85, 0x8F])
            fields["root cluster"] = (0x2C, "<I", [lambda v: v + 1, lambda _: self.random.choice(
                [cluster for chain in self.chains.values() for cluster in chain])] if not beyond else
                [0, 1, 2**28 - 1])
        name = self.random.choice(sorted(fields))
        offset, form, values = fields[name]
        before = struct.unpack(form, read(self.image, offset, struct.calcsize(form)))[0]
        value = self.random.choice(values)
        after = value(before) if callable(value) else value
        after = max(0, min(after, 2**(8 * struct.calcsize(form)) - 1))
        write(self.image, offset, struct.pack(form, after))
        return f"boot sector: {name} {before} -> {after}"

    def boot_plausible(self):
        return self.boot_field(beyond=False)

    def boot_impossible(self):
        return self.boot_field(beyond=True)

    # Damage to the folders themselves. Each records in self.reached what the damage reaches, which is to stay where
    # it is: the paths of files and folders, a folder with all that it holds.

    @cached_property
    def paths_by_first(self):
        """The paths of the files and folders by their first cluster, as fiwalk read them before the damage."""
        found = {path: seen for path, seen in {**self.seen, **judges.folders(self.image)}.items() if seen.runs}
        return {seen.runs[0][0] + 2: path for path, seen in found.items()}

    def reach(self, first, below=True):
        """below: all that a folder holds too, as when the damage is to its listing."""
        if path := self.paths_by_first.get(first):
            self.reached.add((path, below))
        return path or f"cluster {first}"

    def folders_in_a_cycle(self):
        """Two or three folders, each holding an entry that leads into the next; or one that leads up to a folder two
        or three levels above it."""
        folders = [folder for folder in self.tree.below_root() if folder.entries]
        count = self.random.choice([2, 3])
        nested = [folder for folder in folders if len([*folder.ancestors()]) > count - 1]
        if nested and self.random.random() < 0.5:
            deepest = self.random.choice(nested)
            group = [deepest, [*deepest.ancestors()][count - 2]]
        else:
            group = self.random.sample(folders, min(count, len(folders)))
        names = []
        for folder, target in zip(group, group[1:] + group[:1]):
            entry = self.random.choice(folder.entries)
            self.reach(entry.first)
            self.tree.set_entry(entry, first=target.first, attributes=FOLDER, size=0)
            names.append(f"{self.reach(folder.first, False)} -> {self.reach(target.first, False)}")
        return f"entries that lead round: {', '.join(names)}"

    def folder_chain(self, how):
        folders = self.tree.below_root() + [folder for folder in self.tree.folders[:1] if folder.chain]
        folder = self.random.choice(folders)
        self.reach(folder.first)
        last = folder.chain[-1]
        if how == "into itself":
            target, whose = self.random.choice(folder.chain), "its own"
        else:
            other = self.random.choice([other for other in self.tree.folders if other.chain and other is not folder])
            target, whose = self.random.choice(other.chain), self.reach(other.first)
        self.set_link(last, target)
        full = self.random.random() < 0.5
        if full:
            self.fill_with_deleted_entries(last)
        return (f"{self.reach(folder.first)}: its last link {last} into cluster {target} of {whose} chain"
                f"{', its last cluster full' * full}")

    def folder_chain_loops(self):
        return self.folder_chain("into itself")

    def folder_chain_into_another_folder(self):
        return self.folder_chain("into another folder")

    def dot_entries(self):
        """A folder whose "." names another cluster does not begin as a folder does; one whose ".." does names another
        parent, which Windows does not follow."""
        folder = self.random.choice([folder for folder in self.tree.below_root() if folder.dots])
        dot = self.random.choice(folder.dots)
        others = [other.first for other in self.tree.folders if other is not folder]
        files = [chain[0] for chain in self.chains.values()]
        first = self.random.choice([choice for choice in {
            0, 1, self.random.choice(others or [0]), self.random.choice(files),
            self.clusters + 2 + self.random.randrange(100), folder.first, folder.parent.first} if choice != dot.first])
        self.tree.set_entry(dot, first=first)
        path = self.reach(folder.first) if dot.name.startswith(b". ") else self.paths_by_first.get(folder.first)
        return f"{path}: {dot.name.decode().strip()!r} -> cluster {first}"

    def folder_entry_special_cluster(self):
        entry = self.random.choice([entry for folder in self.tree.folders for entry in folder.entries])
        end = self.tree.end
        first = self.random.choice([0, 1, self.bad, end - 7, end, self.clusters + 2,
                                    self.random.randrange(self.clusters + 2, end - 8)])
        size = self.random.choice([0, entry.size])
        self.tree.set_entry(entry, first=first, attributes=entry.attributes | FOLDER, size=size)
        return f"entry {self.reach(entry.first)!r} made a folder, first cluster {first:#x}, size {size}"

    def high_bits(self):
        """FAT32 keeps the top four bits of a cluster number for itself; an entry whose high word sets them names a
        cluster outside the volume. FAT12 and FAT16 ignore the high word."""
        entry = self.random.choice([entry for folder in self.tree.folders for entry in folder.entries])
        path = self.paths_by_first.get(entry.first, f"cluster {entry.first}")
        if self.layout.width == 32:
            self.reach(entry.first)
            first = entry.first | self.random.randrange(1, 16) << 28
            self.tree.set_entry(entry, first=first)
            return f"entry {path!r}: first cluster {entry.first:#x} -> {first:#x}"
        high = self.random.randrange(1, 0x10000)
        self.tree.set_entry(entry, first=entry.first, high=high)
        return f"entry {path!r}: high word {high:#x}, which FAT{self.layout.width} ignores"

    def folder_size(self):
        entry = self.random.choice([entry for folder in self.tree.folders for entry in folder.entries
                                    if entry.is_folder])
        size = self.random.choice([1, self.layout.cluster, self.layout.cluster * 1000 + 17, 2**32 - 1])
        self.tree.set_entry(entry, size=size)
        return f"folder {self.paths_by_first.get(entry.first)!r}: size {size}"

    def file_chain_round(self):
        path, chain, _ = self.pick_chain()
        target = chain[0] if self.random.random() < 0.5 else self.random.choice(chain)
        self.set_link(chain[-1], target)
        self.reached.add((path, False))
        return f"{path}: its last link back into link {chain.index(target)} of {len(chain)}"

    def long_names(self):
        """Long name pieces of random bytes, numbered at random, or that name no entry; or a second entry for a file or
        folder under a long name that Windows forbids or that holds the path of another file."""
        folder = self.random.choice([folder for folder in self.tree.folders if folder.entries])
        how = self.random.choice(["garbage", "orphaned", "forbidden characters", "another's path", "out of order"])
        entry = self.random.choice(folder.entries)
        pieces = self.long_name_slots(folder, entry)
        if how == "orphaned" or (not pieces and how in ("garbage", "out of order")):
            how = "orphaned"
            places = self.free_run(folder, self.random.randint(1, 3))
            if not places:
                return self.folder_size()
            for number, place in enumerate(places):
                piece = bytearray(self.random.randbytes(32))
                piece[0] = len(places) - number | 0x40 * (number == 0)
                piece[11], piece[12], piece[26:28] = LONG_NAME, 0, b"\0\0"
                self.tree.write(place, piece)
            return f"{len(places)} long name pieces that name no entry, in {self.paths_by_first.get(folder.first)}"
        if how == "garbage":
            for place in pieces:
                piece = bytearray(self.random.randbytes(32))
                piece[11], piece[0] = LONG_NAME, self.tree.read(place, 1)[0]
                self.tree.write(place, piece)
            return f"the long name of {self.paths_by_first.get(entry.first)!r}: random bytes"
        if how == "out of order":
            for place in pieces:
                self.tree.write(place, bytes([self.random.randrange(1, 0x60)]))
            return f"the long name of {self.paths_by_first.get(entry.first)!r}: pieces numbered at random"
        if how == "forbidden characters":
            name = self.random.choice(["*", "?", "..", ".", "a\\b", "a/b", "a:b", "<>", "|", '"', "\x01", " ",
                                       "con", "\uffff", "\ud800x", "a" * 255])
        else:
            # The path of another file below the folder's parent, or below the root.
            other = self.random.choice(sorted(self.seen))
            name = self.random.choice([f"..\\{other}", other, f"\\{other}"])
        places = self.free_run(folder, -(-len(name) // 13) + 1)
        if not places:
            return self.folder_size()
        # The new short entry is a copy of the chosen one: a second name for the same clusters.
        short = self.tree.read(entry.offset, 32)
        self.tree.write(places[-1], short[:7] + b"~" + short[8:] if short[7] != ord("~") else short)
        self.write_long_name(places[:-1], name, self.tree.read(places[-1], 11))
        self.reach(entry.first, False)
        return (f"a second entry for {self.paths_by_first.get(entry.first)!r}, long name {name!r}, in "
                f"{self.paths_by_first.get(folder.first)}")

    def long_name_slots(self, folder, entry):
        slots = self.tree.slots(folder)
        at = slots.index(entry.offset)
        found = []
        while at > 0 and self.tree.read(slots[at - 1] + 11, 1)[0] & 0x3F == LONG_NAME and \
                self.tree.read(slots[at - 1], 1)[0] != 0xE5:
            at -= 1
            found.append(slots[at])
        return found

    def free_run(self, folder, count):
        """So many free slots one after the other, the last of a folder not among them, so that an end mark stays."""
        slots = self.tree.slots(folder)
        free = set(folder.free_slots)
        for at in range(len(slots) - count):
            if all(slots[at + step] in free for step in range(count)):
                return slots[at:at + count]
        return []

    def write_long_name(self, places, name, short_name):
        data = long_name_pieces(name, short_name)
        for at, place in enumerate(places[-(len(data) // 32):]):
            self.tree.write(place, data[32 * at:32 * at + 32])

    def deep_folders(self):
        """A line of folders, one inside the next, to about as deep as Windows' longest path allows, and a little
        beyond, with long names of 64 or 255 characters. A file lies at the bottom."""
        free = self.tree.free_clusters()
        name_length = self.random.choice([64, 255])
        # "\\?\" + "D:" + a backslash and a name for each level + "\*" for the listing of the last.
        deepest_listed = (32767 - 4 - 2 - 2) // (name_length + 1)
        levels = deepest_listed + self.random.choice([-2, -1, 0, 1, 2, 5, 40])
        pieces = -(-(name_length + 1) // 13)
        clusters_each = -(-(3 + pieces + 1) * 32 // self.layout.cluster)
        if len(free) < levels * clusters_each + 1:
            levels = len(free) // clusters_each - 2
        root = self.tree.folders[0]
        place = self.free_run(root, 1)
        if not place:
            return self.folder_size()
        stamp = self.tree.read(root.entries[0].offset + 13, 13) if root.entries else bytes(13)
        firsts = [free[level * clusters_each] for level in range(levels)]
        file_cluster = free[levels * clusters_each]

        def short_entry(name, attributes, first, size=0):
            entry = bytearray(32)
            entry[:11], entry[11], entry[13:26] = name.ljust(11), attributes, stamp
            struct.pack_into("<H", entry, 20, first >> 16 if self.layout.width == 32 else 0)
            struct.pack_into("<HI", entry, 26, first & 0xFFFF, size)
            return bytes(entry)

        self.tree.write(place[0], short_entry(b"DEEP", FOLDER, firsts[0]))
        for level, first in enumerate(firsts):
            data = bytearray(clusters_each * self.layout.cluster)
            data[0:32] = short_entry(b".", FOLDER, first)
            data[32:64] = short_entry(b"..", FOLDER, firsts[level - 1] if level else 0)
            if level + 1 < levels:
                short_name = b"LEVEL~1    "
                data[64:64 + 32 * pieces] = long_name_pieces(f"{level + 1:05d}".rjust(name_length, "d"), short_name)
                data[64 + 32 * pieces:96 + 32 * pieces] = short_entry(short_name, FOLDER, firsts[level + 1])
            else:
                data[64:96] = short_entry(b"BOTTOM  TXT", 0x20, file_cluster, 100)
            clusters = free[level * clusters_each:(level + 1) * clusters_each]
            for at, (cluster, link) in enumerate(zip(clusters, clusters[1:] + [self.tree.end])):
                size = self.layout.cluster
                self.tree.write(self.tree.cluster_offset(cluster), data[at * size:(at + 1) * size])
                self.set_link(cluster, link)
        self.tree.write(self.tree.cluster_offset(file_cluster), self.random.randbytes(self.layout.cluster))
        self.set_link(file_cluster, self.tree.end)
        self.tree.take_from_free_count(levels * clusters_each + 1)
        return f"{levels} folders one in the next, names of {name_length} characters; Windows lists {deepest_listed}"

    def second_table(self):
        if self.layout.tables < 2:
            return self.tables_differ()
        how = self.random.choice(["zeroed", "random", "another's chains"])
        size = self.tree.width * (self.clusters + 2) // 8
        start = self.layout.table(1) + self.tree.width // 2  # past the links of the medium and the dirty bits
        if how == "zeroed":
            self.tree.write(start, bytes(size - self.tree.width // 2))
        elif how == "random":
            self.tree.write(start, self.random.randbytes(size - self.tree.width // 2))
        else:
            path, chain, _ = self.pick_chain()
            for cluster in chain:
                self.set_link(cluster, self.random.randrange(2, self.clusters + 2), tables=[1])
        return f"the second table {how}"

    def free_count_lies(self):
        if not self.tree.fsinfo_sector:
            return self.second_table()
        offset = self.tree.fsinfo_sector * self.layout.sector
        free, hint = self.random.choice([0, 1, self.clusters * 2, 0xFFFFFFFE, self.random.randrange(self.clusters)]), \
            self.random.choice([0, 1, self.clusters + 2, 0xFFFFFFF0, self.random.randrange(2, self.clusters + 2)])
        self.tree.write(offset + 0x1E8, struct.pack("<II", free, hint))
        return f"FSInfo: {free} clusters free, the next free at {hint}"


def long_name_pieces(name, short_name):
    """The entries of a long name, last piece first, for the short entry that follows them."""
    checksum = 0
    for byte in short_name:
        checksum = ((checksum << 7 | checksum >> 1) + byte) & 0xFF
    units = name.encode("utf-16-le", "surrogatepass")
    characters = [units[at] | units[at + 1] << 8 for at in range(0, len(units), 2)]
    characters += [0] if len(characters) % 13 else []
    characters += [0xFFFF] * (-len(characters) % 13)
    count = len(characters) // 13
    data = bytearray()
    for ordinal in range(count, 0, -1):
        piece = bytearray(32)
        piece[0] = ordinal | (0x40 if ordinal == count else 0)
        piece[11], piece[13] = LONG_NAME, checksum
        for character, offset in zip(characters[(ordinal - 1) * 13:ordinal * 13],
                                     [1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30]):
            struct.pack_into("<H", piece, offset, character)
        data += piece
    return bytes(data)


FAT_KINDS = {
    "chain into another": FatDamage.chain_into_another,
    "chain to free": FatDamage.chain_to_free,
    "chain to bad": FatDamage.chain_to_bad,
    "chain in a cycle": FatDamage.chain_cycle,
    "chain past the end": FatDamage.chain_past_end,
    "folder into its file": FatDamage.folder_into_its_file,
    "folder full, into its file": FatDamage.folder_full_into_its_file,
    "folder full, into its file, before attach": FatDamage.folder_full_into_its_file,
    "tables differ": FatDamage.tables_differ,
    "entry first cluster": FatDamage.entry_first_cluster,
    "entry size": FatDamage.entry_size,
    "boot sector, plausible": FatDamage.boot_plausible,
    "boot sector, impossible": FatDamage.boot_impossible,
}
# Damage to the folders, each made before or after the volume is attached, as the seed says.
FOLDER_KINDS = {
    "folders in a cycle": FatDamage.folders_in_a_cycle,
    "folder chain loops": FatDamage.folder_chain_loops,
    "folder chain into another folder": FatDamage.folder_chain_into_another_folder,
    "dot entries elsewhere": FatDamage.dot_entries,
    "folder at no cluster": FatDamage.folder_entry_special_cluster,
    "first cluster high bits": FatDamage.high_bits,
    "folder with a size": FatDamage.folder_size,
    "file chain round": FatDamage.file_chain_round,
    "long names": FatDamage.long_names,
    "deep folders": FatDamage.deep_folders,
    "second table": FatDamage.second_table,
    "free count lies": FatDamage.free_count_lies,
}
FAT_KINDS.update(FOLDER_KINDS)
KINDS = {"ntfs": NTFS_KINDS, "fat32": FAT_KINDS, "fat16": FAT_KINDS, "fat32-1k": FAT_KINDS, "fat12-32k": FAT_KINDS,
         "fat12-512": FAT_KINDS}
# Damage that the file system finds at once, which the drive's shadow meets too.
BEFORE_ATTACH = {"folder full, into its file, before attach"}
ALL_KINDS = sorted({*NTFS_KINDS, *FAT_KINDS})


@dataclass(frozen=True)
class Case:
    seed: int
    image: str
    kind: str
    mode: str
    before_attach: bool = False

    @classmethod
    def of(cls, seed, image, kinds=None, modes=None):
        generator = random.Random(f"{seed} {image}")
        kind = generator.choice(sorted(set(KINDS[image]) & set(kinds or KINDS[image])))
        weights = FOLDER_MODE_WEIGHTS if kind in FOLDER_KINDS else MODE_WEIGHTS
        weights = {mode: weight for mode, weight in weights.items() if mode in (modes or weights)} or \
            dict.fromkeys(modes, 1)
        mode = generator.choices(list(weights), weights=list(weights.values()))[0]
        return cls(seed, image, kind, mode, kind in FOLDER_KINDS and generator.random() < 1 / 3)

    @property
    def generator(self):
        return random.Random(f"{self.seed} {self.image} {self.kind}")

    def __str__(self):
        return f"seed {self.seed} {self.image} {self.kind!r} {self.mode!r}{' before attach' * self.before_attach}"


@dataclass
class Outcome:
    damage: str
    cause: str = None  # None when the case held
    ended: str = ""  # how the run ended: "error", or the last status of a run that succeeded
    # The paths that the damage reaches, which are to stay where they are, each with whether all below it does too.
    reached: set = field(default_factory=set)


class Sweep:
    def __init__(self, folder):
        self.folder = Path(folder)
        self.pristine = {}
        self.seen = {}
        self.seconds = {}
        self.log_bytes = {}  # of a sound run with /debug

    def prepare(self, sandbox, names):
        for name in names:
            self.pristine[name] = make_image(self.folder, name)
            self.seen[name] = judges.files(self.pristine[name])
            image = self.copy(name, sandbox.folder)
            sandbox.attach("D", image)
            started = time.monotonic()
            result = run_kr(sandbox, MODES["drive"])
            self.seconds[name] = time.monotonic() - started
            sandbox.detach("D")
            if result.code != 0:
                raise AssertionError(f"{name} fails while sound:\n{result.output}")
            sandbox.attach("D", self.copy(name, sandbox.folder))
            remove_logs(sandbox)
            run_kr(sandbox, MODES["drive, logged"])
            self.log_bytes[name] = log_bytes(sandbox)
            sandbox.detach("D")

    def copy(self, name, folder):
        image = Path(folder) / f"{name}.img"
        shutil.copyfile(self.pristine[name], image)
        return image

    def damage(self, case, image, outcome=None):
        kinds = KINDS[case.image]
        damager = (NtfsDamage if case.image == "ntfs" else FatDamage)(image, self.seen[case.image], case.generator)
        outcome = outcome or Outcome("")
        outcome.damage = kinds[case.kind](damager)
        outcome.reached = getattr(damager, "reached", set())
        return outcome

    def judge(self, sandbox, case):
        # A FAT image is damaged once attached, as the file system of a mounted volume comes across damage, unless the
        # case says otherwise. The NTFS image's server may keep what it read of the records, so it is damaged first.
        image = self.copy(case.image, sandbox.folder)
        first = case.image == "ntfs" or case.kind in BEFORE_ATTACH or case.before_attach
        outcome = Outcome("")
        if first:
            self.damage(case, image, outcome)
        sandbox.attach("D", image)
        try:
            if not first:
                self.damage(case, image, outcome)
            before, crossed = judged_files(image)
            reached = reached_places(image, outcome.reached)
            was_clean = is_clean(image) and not is_unmirrored(image)
        except BaseException:
            sandbox.detach("D")
            raise
        remove_logs(sandbox)
        started = time.monotonic()
        try:
            result = run_kr(sandbox, MODES[case.mode])
        except AssertionError:
            outcome.cause = f"the run did not end in {TIMEOUT_SECONDS} s"
            return outcome
        finally:
            sandbox.detach("D")
        seconds = time.monotonic() - started
        outcome.ended = ended(result)
        after = readable_files(image)
        logged = log_bytes(sandbox)
        if changed := sorted(path for path in before if path not in after or judges.contents(
                {path: after[path]}) != judges.contents({path: before[path]})):
            outcome.cause = f"files changed ({outcome.ended}): {changed[:5]}"
        elif moved := sorted(path for path, file in crossed.items() if path in after and after[path].runs != file.runs):
            outcome.cause = f"files that share clusters with others were moved ({outcome.ended}): {moved[:5]}"
        elif moved := sorted(path for path, runs in reached_places(image, outcome.reached, reached).items()
                             if runs != reached[path]):
            outcome.cause = f"what the damage reaches was moved ({outcome.ended}): {moved[:5]}"
        elif was_clean and not is_clean(image):
            outcome.cause = f"the checker passed the volume before the run and finds fault after ({outcome.ended})"
        elif seconds > self.seconds[case.image] * SLOWEST_FACTOR + SLOWEST_MARGIN_SECONDS:
            outcome.cause = f"the run took {seconds:.0f} s, where the sound volume takes {self.seconds[case.image]:.0f}"
        elif logged > self.log_bytes.get(case.image, 0) * LOG_FACTOR + LOG_MARGIN_BYTES:
            outcome.cause = f"the log grew to {logged:,} bytes, where the sound volume's takes " \
                            f"{self.log_bytes[case.image]:,}"
        elif result.code != 0 and not any(line.startswith("ERROR:") for line in result.output.splitlines()):
            outcome.cause = f"the run failed ({outcome.ended}) without an ERROR: line"
        return outcome


def remove_logs(sandbox):
    for log in sandbox.program_folder.glob("kr.exe.*.txt"):
        log.unlink()


def log_bytes(sandbox):
    return sum(log.stat().st_size for log in sandbox.program_folder.glob("kr.exe.*.txt"))


def reached_places(image, reached, among=None):
    """The runs of each file and folder that the damage reaches, or that lies in a folder that it reaches, as fiwalk
    reads them now; of those among what it read before, if given."""
    if not reached:
        return {}
    seen = {**readable_files(image), **readable_folders(image)}
    found = {path: seen.runs for path, seen in seen.items()
             if any(path == place or below and path.startswith(place + "\\") for place, below in reached)}
    if among is not None:
        found = {path: runs for path, runs in found.items() if path in among}
    return found


def readable_folders(image):
    try:
        return judges.folders(image)
    except (AssertionError, Exception):  # as readable_files
        return {}


def readable_files(image):
    """What fiwalk can read; nothing when it finds no volume."""
    try:
        return judges.files(image)
    except (AssertionError, Exception):  # fiwalk may fail in any way on a damaged volume.
        return {}


def judged_files(image):
    """What fiwalk can read, less the files whose bytes are not theirs alone: on FAT those that it reads from outside
    the data, and on NTFS those whose runs lie over the file system's own files, which change as it works. Also the
    files that claim a cluster that another file or the file system claims too, which are to stay where they are."""
    seen = readable_files(image)
    # A folder that two entries name shows each file that it holds under two paths, but as one entry.
    claims = Counter(cluster for file in {file.inode: file for file in seen.values()}.values()
                     for cluster in clusters_of(file.runs))
    if judges._is_ntfs(image):
        own = system_clusters(image)
        claims.update(own)
        judged = {path: file for path, file in seen.items() if not own & clusters_of(file.runs)}
    else:
        try:
            count = FatDamage(image, {}, None).clusters
        except ZeroDivisionError:
            count = 0  # A boot sector that fiwalk could not have read either.
        judged = {path: file for path, file in seen.items()
                  if all(0 <= lcn and lcn + n <= count for lcn, n in file.runs)}
    crossed = {path: file for path, file in seen.items() if any(claims[c] > 1 for c in clusters_of(file.runs))}
    return judged, crossed


def clusters_of(runs):
    return {lcn + offset for lcn, count in runs if lcn >= 0 for offset in range(count)}


def system_clusters(image):
    found = set()
    for record in range(FIRST_USER_RECORD):
        try:
            found |= clusters_of(judges.record_runs(image, record))
        except (KeyError, subprocess.CalledProcessError):
            pass  # A damaged or empty record.
    return found


def is_unmirrored(image):
    """A FAT32 that keeps one table, whose mirror the file system then lets differ, which the checker reports."""
    return not judges._is_ntfs(image) and read(image, 0x16, 2) == b"\0\0" and read(image, 0x28, 1)[0] & 0x80


def is_clean(image):
    """Whether the outside checker passes the volume. It can go round a damaged chain for ever, so it gets a time."""
    command = ["ntfsresize", "-i", "-f", "--no-progress-bar"] if judges._is_ntfs(image) else ["fsck.fat", "-n"]
    try:
        result = subprocess.run([*command, image], env=images.TOOL_VARIABLES, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=CHECKER_SECONDS)
    except subprocess.TimeoutExpired:
        return False
    return result.returncode == 0 or b"Volume is full" in result.stdout + result.stderr


def ended(result):
    if result.code != 0:
        return f"error 0x{result.code & 0xFFFFFFFF:08X}"
    lines = [line for line in result.output.splitlines() if line != "Finish"]
    return lines[-1] if lines else "no output"


def make_image(folder, name):
    return shared_image(Path(folder) / f"damage-{name}.img", IMAGES[name])


def read(image, offset, size):
    with open(image, "rb") as file:
        file.seek(offset)
        return file.read(size)


def write(image, offset, data):
    with open(image, "r+b") as file:
        file.seek(offset)
        file.write(data)


def run(cases, sweep, workers, report=print, verbose=False, bits=64):
    """The outcome of each case."""
    def reported(case, outcome):
        if outcome.cause:
            report(f"FAILED {case}: {outcome.damage}: {outcome.cause}")
        elif verbose:
            report(f"held {case}: {outcome.damage}: {outcome.ended}")

    return judge_each(cases, sweep.judge, workers, lambda trace: Outcome("unknown", trace), reported, bits)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seeds", type=int, default=300)
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--workers", type=int, default=6)
    parser.add_argument("--only", choices=IMAGES, action="append")
    parser.add_argument("--kind", choices=ALL_KINDS, action="append")
    parser.add_argument("--folder-kinds", action="store_true", help="only the damage to FAT folders")
    parser.add_argument("--mode", choices=MODES, action="append")
    parser.add_argument("--bits", type=int, choices=(32, 64), default=64)
    parser.add_argument("--verbose", action="store_true", help="a line for each case that held too")
    options = parser.parse_args()

    names = options.only or list(IMAGES)
    if options.folder_kinds:
        options.kind = [*(options.kind or []), *FOLDER_KINDS]
        names = [name for name in names if name != "ntfs"]
    sweep = Sweep(BUILD / "sweep")
    with Sandbox(options.bits) as sandbox:
        sweep.prepare(sandbox, names)
    for name in names:
        print(f"{name}: {len(sweep.seen[name])} files, a sound run takes {sweep.seconds[name]:.1f} s", flush=True)
    seeds = range(options.first, options.first + options.seeds)
    cases = [Case.of(seed, name, options.kind, options.mode) for seed in seeds
             for name in names if not options.kind or set(options.kind) & set(KINDS[name])]
    print(f"{len(cases)} cases", flush=True)
    started = time.monotonic()
    outcomes = run(cases, sweep, options.workers, lambda line: print(line, flush=True), options.verbose, options.bits)

    failed = [case for case, outcome in outcomes.items() if outcome.cause]
    print(f"\n{len(cases)} tried, {len(cases) - len(failed)} held, {len(failed)} failed "
          f"in {time.monotonic() - started:.0f} s")
    tried = Counter((case.image, case.kind) for case in cases)
    lost = Counter((case.image, case.kind) for case in failed)
    errors = Counter((case.image, case.kind) for case, outcome in outcomes.items() if outcome.ended.startswith("error"))
    hangs, moved = (Counter((case.image, case.kind) for case in failed if outcomes[case].cause.startswith(start))
                    for start in ("the run did not end", ("files that share", "what the damage reaches")))
    print(f"  {'image':9} {'damage':34} {'tried':>5} {'held':>5} {'no end':>6} {'moved':>5} {'other':>5} "
          f"{'ended with an error':>19}")
    for image, kind in sorted(tried):
        key = image, kind
        other = lost[key] - hangs[key] - moved[key]
        print(f"  {image:9} {kind:34} {tried[key]:5} {tried[key] - lost[key]:5} {hangs[key]:6} {moved[key]:5} "
              f"{other:5} {errors[key]:19}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
