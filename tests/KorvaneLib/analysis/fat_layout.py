"""Where the parts of a FAT image lie, read with no help from Korvane, and ways to damage them."""

import struct
from dataclasses import dataclass


@dataclass
class FatLayout:
    sector: int
    cluster: int
    reserved: int
    tables: int
    table_bytes: int
    root_entries: int
    width: int
    data: int  # the offset of cluster 2
    root_cluster: int

    @classmethod
    def of(cls, image):
        with open(image, "rb") as file:
            boot = file.read(512)
        sector, per_cluster, reserved, tables, root_entries = struct.unpack_from("<HBHBH", boot, 0x0B)
        short_table, long_table, root_cluster = struct.unpack_from("<H", boot, 0x16)[0], *struct.unpack_from(
            "<I4xI", boot, 0x24)
        table_sectors = short_table or long_table
        data = (reserved + tables * table_sectors) * sector + -(-root_entries * 32 // sector) * sector
        clusters = (image.stat().st_size - data) // (sector * per_cluster)
        width = 32 if not short_table else 12 if clusters < 4085 else 16
        return cls(sector, sector * per_cluster, reserved, tables, table_sectors * sector, root_entries, width, data,
                   root_cluster if width == 32 else 0)

    def table(self, number=0):
        return (self.reserved * self.sector) + number * self.table_bytes

    def root(self):
        """The offset of the root folder's first bytes."""
        if self.width == 32:
            return self.offset_of(self.root_cluster - 2)
        return self.table(self.tables)

    def offset_of(self, lcn):
        return self.data + lcn * self.cluster


def write(image, offset, data):
    """Returns what was there."""
    with open(image, "r+b") as file:
        file.seek(offset)
        before = file.read(len(data))
        file.seek(offset)
        file.write(data)
    return before


def set_link(image, layout, cluster, link):
    """In every table, as the file system itself would."""
    if layout.width == 12:
        raise ValueError("FAT12 links are not needed here")
    size, form = (2, "<H") if layout.width == 16 else (4, "<I")
    for number in range(layout.tables):
        write(image, layout.table(number) + cluster * size, struct.pack(form, link))


def entry_offset(image, layout, name):
    """The offset of a root entry, by its 8.3 name as in b"A       DAT"."""
    with open(image, "rb") as file:
        file.seek(layout.root())
        entries = file.read(layout.cluster if layout.width == 32 else layout.root_entries * 32)
    for offset in range(0, len(entries), 32):
        if entries[offset:offset + 11] == name:
            return layout.root() + offset
    raise ValueError(f"no root entry {name}")
