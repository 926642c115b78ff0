"""A FAT volume's folders as its own bytes tell them, read with no help from Korvane or the rig: each folder's chain and
the place and fields of each of its entries, and the links of its tables."""

import struct
from dataclasses import dataclass, field

from tests.KorvaneLib.analysis.fat_layout import FatLayout

ENTRY = 32
FOLDER, LONG_NAME, LABEL = 0x10, 0x0F, 0x08
END_MARK, DELETED = 0x00, 0xE5
FIRST_HIGH, FIRST_LOW, SIZE, ATTRIBUTES = 0x14, 0x1A, 0x1C, 0x0B


@dataclass
class Entry:
    offset: int  # in the image
    name: bytes  # the short name, as the entry holds it
    attributes: int
    first: int
    size: int

    @property
    def is_folder(self):
        return bool(self.attributes & FOLDER)


@dataclass
class Folder:
    first: int  # 0 for the root of FAT12 and FAT16, which has a region of its own
    chain: list  # its clusters, none for such a root
    entries: list = field(default_factory=list)  # the live ones, without "." and ".."
    dots: list = field(default_factory=list)  # "." and "..", where they are
    free_slots: list = field(default_factory=list)  # image offsets of slots after the end mark, or deleted ones
    parent: "Folder" = None

    def ancestors(self):
        folder = self.parent
        while folder:
            yield folder
            folder = folder.parent


class FatTree:
    def __init__(self, image):
        self.image = image
        self.layout = FatLayout.of(image)
        with open(image, "rb") as file:
            boot = file.read(512)
        sectors = struct.unpack_from("<H", boot, 0x13)[0] or struct.unpack_from("<I", boot, 0x20)[0]
        self.clusters = (sectors * self.layout.sector - self.layout.data) // self.layout.cluster
        self.fsinfo_sector = struct.unpack_from("<H", boot, 0x30)[0] if self.layout.width == 32 else 0
        self.width = self.layout.width
        self.end = {12: 0xFFF, 16: 0xFFFF, 32: 0x0FFFFFFF}[self.width]
        self.bad = self.end - 8
        self.folders = []  # in the order of a walk from the root; a folder reached twice, once
        self.walk()

    # The table.

    def link(self, cluster, table=0):
        at = self.layout.table(table)
        if self.width == 12:
            pair = struct.unpack("<H", self.read(at + cluster * 3 // 2, 2))[0]
            return pair >> 4 if cluster % 2 else pair & 0xFFF
        size = self.width // 8
        value = int.from_bytes(self.read(at + cluster * size, size), "little")
        return value & 0x0FFFFFFF

    def set_link(self, cluster, link, tables=None):
        for table in range(self.layout.tables) if tables is None else tables:
            at = self.layout.table(table)
            if self.width == 12:
                offset = at + cluster * 3 // 2
                pair = struct.unpack("<H", self.read(offset, 2))[0]
                pair = (pair & 0x000F) | (link & 0xFFF) << 4 if cluster % 2 else (pair & 0xF000) | (link & 0xFFF)
                self.write(offset, struct.pack("<H", pair))
            elif self.width == 16:
                self.write(at + cluster * 2, struct.pack("<H", link & 0xFFFF))
            else:
                offset = at + cluster * 4
                top = struct.unpack("<I", self.read(offset, 4))[0] & 0xF0000000
                self.write(offset, struct.pack("<I", top | link & 0x0FFFFFFF))

    def chain(self, first, most=None):
        """The clusters of the chain from first, ended by whatever is no cluster or by a cluster met before."""
        most = most or self.clusters
        found, seen = [], set()
        cluster = first
        while 2 <= cluster < self.clusters + 2 and cluster not in seen and len(found) < most:
            found.append(cluster)
            seen.add(cluster)
            cluster = self.link(cluster)
        return found

    def take_from_free_count(self, clusters):
        """As FAT32's FSInfo sector counts the free clusters, so that the checker finds no fault in sound folders."""
        if self.fsinfo_sector:
            offset = self.fsinfo_sector * self.layout.sector + 0x1E8
            free = struct.unpack("<I", self.read(offset, 4))[0]
            self.write(offset, struct.pack("<I", free - clusters))

    def free_clusters(self):
        return [cluster for cluster in range(2, self.clusters + 2) if self.link(cluster) == 0]

    # The folders.

    def cluster_offset(self, cluster):
        return self.layout.offset_of(cluster - 2)

    def slots(self, folder):
        """The image offset of each slot of a folder."""
        if not folder.chain:
            start = self.layout.root()
            return [start + at for at in range(0, self.layout.root_entries * ENTRY, ENTRY)]
        return [self.cluster_offset(cluster) + at for cluster in folder.chain
                for at in range(0, self.layout.cluster, ENTRY)]

    def walk(self):
        root_first = self.layout.root_cluster
        root = Folder(root_first, self.chain(root_first) if root_first else [])
        waiting, entered = [root], {root_first}
        for folder in waiting:
            self.folders.append(folder)
            ended = False
            for offset in self.slots(folder):
                slot = self.read(offset, ENTRY)
                if ended or slot[0] == END_MARK:
                    ended = True
                    folder.free_slots.append(offset)
                    continue
                if slot[0] == DELETED:
                    folder.free_slots.append(offset)
                    continue
                attributes = slot[ATTRIBUTES]
                if attributes & 0x3F == LONG_NAME or attributes & LABEL:
                    continue
                high = struct.unpack_from("<H", slot, FIRST_HIGH)[0] if self.width == 32 else 0
                entry = Entry(offset, slot[:11], attributes, high << 16 | struct.unpack_from("<H", slot, FIRST_LOW)[0],
                              struct.unpack_from("<I", slot, SIZE)[0])
                if slot[0] == ord("."):
                    folder.dots.append(entry)
                    continue
                folder.entries.append(entry)
                if entry.is_folder and entry.first not in entered and 2 <= entry.first < self.clusters + 2:
                    entered.add(entry.first)
                    waiting.append(Folder(entry.first, self.chain(entry.first), parent=folder))

    def below_root(self):
        return [folder for folder in self.folders if folder.parent]

    def folder_at(self, first):
        return next((folder for folder in self.folders if folder.first == first), None)

    def set_entry(self, entry, first=None, attributes=None, size=None, high=None):
        if first is not None:
            self.write(entry.offset + FIRST_LOW, struct.pack("<H", first & 0xFFFF))
            if self.width == 32 or high is not None:
                high = first >> 16 if high is None else high
                self.write(entry.offset + FIRST_HIGH, struct.pack("<H", high & 0xFFFF))
        if attributes is not None:
            self.write(entry.offset + ATTRIBUTES, bytes([attributes]))
        if size is not None:
            self.write(entry.offset + SIZE, struct.pack("<I", size))

    def read(self, offset, size):
        with open(self.image, "rb") as file:
            file.seek(offset)
            return file.read(size)

    def write(self, offset, data):
        with open(self.image, "r+b") as file:
            file.seek(offset)
            file.write(data)
