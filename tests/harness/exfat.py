"""The rig's own writer of exFAT volumes: it adds files and folders to a formatted image, with their entry sets, name
hashes, checksums, allocation bitmap and either chains or contiguous runs that have none, straight into the image."""

import datetime
import mmap
import random
import struct
import uuid
from dataclasses import dataclass, field, replace

ENTRY_SIZE = 32
NAME_CHARACTERS = 15
FIRST_CLUSTER = 2
END_OF_CHAIN = 0xFFFFFFFF
END_MARK, BITMAP_ENTRY, UPCASE_ENTRY, FILE_ENTRY, STREAM_ENTRY, NAME_ENTRY = 0x00, 0x81, 0x82, 0x85, 0xC0, 0xC1
GUID_ENTRY, IN_USE = 0xA0, 0x80
ALLOCATION_POSSIBLE, NO_FAT_CHAIN = 0x01, 0x02
FOLDER_ATTRIBUTE, ARCHIVE_ATTRIBUTE = 0x10, 0x20
UTC_OFFSET_VALID = 0x80
BOOT_REGION_SECTORS, CHECKSUM_SECTOR, SECTOR_SHIFT, CLUSTER_SHIFT = 12, 11, 0x6C, 0x6D
VOLUME_FLAGS, PERCENT_IN_USE, BOOT_SIGNATURE, EXTENDED_SIGNATURE = 0x6A, 0x70, 0xAA55, 0xAA550000
TABLE_COUNT, SECOND_ACTIVE, SECOND_BITMAP = 0x6E, 0x0001, 0x01


def set_checksum(entries):
    """Over every byte of a set but the checksum's own two."""
    total = 0
    for index, byte in enumerate(entries):
        if index not in (2, 3):
            total = ((total >> 1) | (total << 15)) + byte & 0xFFFF
    return total


@dataclass
class _Folder:
    clusters: list
    used: int  # Bytes of entries, from the start.
    children: list = field(default_factory=list)  # (name, File) or (name, path of a folder)
    chained: bool = True
    set_place: tuple = None  # (folder, offset) of its own set


class Volume:
    """An exFAT image, open for writing. Each file gets the first free clusters; one that ends in several pieces, or
    that asks for it, has its links in the table, and any other is marked NoFatChain, as Windows writes them."""

    def __init__(self, path):
        self._file = open(path, "r+b")
        self._map = mmap.mmap(self._file.fileno(), 0)
        sector = 1 << self._map[0x6C]
        self.cluster_size = sector << self._map[0x6D]
        fat_offset, _, heap_offset, self.clusters, root_cluster = struct.unpack_from("<IIIII", self._map, 0x50)
        self._fat, self._heap = fat_offset * sector, heap_offset * sector
        root = self._chain(root_cluster)
        bitmap_cluster, upcase_cluster, upcase_size = self._system_entries(root)
        self._bitmap = self._offset(bitmap_cluster)
        self._upcase = _decompress(self._read(self._chain(upcase_cluster), 0, upcase_size))
        self._folders = {"": _Folder(root, self._used_bytes(root))}
        self._next_free = FIRST_CLUSTER

    def close(self):
        self._map.flush()
        self._map.close()
        self._file.close()

    def add(self, files, seed=1):
        """Files as images.File has them; their folders are made, but only the root may be there already."""
        for file in files:
            parent = self._folder(file.path.rstrip("\\").rpartition("\\")[0])
            name = file.path.rstrip("\\").rpartition("\\")[2]
            if file.path.endswith("\\"):
                self._folder(file.path.rstrip("\\"))
            else:
                parent.children.append((name, file))
        for path, folder in list(self._folders.items()):
            self._make_room(folder)
            for name, child in folder.children:
                if not isinstance(child, str):
                    self._write_file(folder, name, child, random.Random(f"{seed}:{child.path}"))
            for name, child in folder.children:
                if isinstance(child, str):
                    self._folders[child].set_place = folder, self._place_set(folder, name)
        for path, folder in self._folders.items():
            if folder.set_place:
                self._write_set(*folder.set_place, self._folder_set(path, folder))

    def _folder(self, path):
        if path not in self._folders:
            parent = self._folder(path.rpartition("\\")[0])
            parent.children.append((path.rpartition("\\")[2], path))
            self._folders[path] = _Folder([], 0)
        return self._folders[path]

    def _make_room(self, folder):
        """A new folder takes what its entries need at once; the root grows along its chain."""
        needed = folder.used + sum(_set_size(name) for name, _ in folder.children)
        missing = -(-max(needed, 1) // self.cluster_size) - len(folder.clusters)
        if missing <= 0:
            return
        added = self._allocate(missing)
        for cluster in added:
            self._write(cluster, 0, bytes(self.cluster_size))
        folder.clusters += added
        # The root always has a chain; another folder needs one only when its clusters lie apart.
        folder.chained = folder is self._folders[""] or not _is_contiguous(folder.clusters)
        if folder.chained:
            self._write_chain(folder.clusters)

    def _write_file(self, folder, name, file, generator):
        clusters = self._allocate(-(-file.size // self.cluster_size))
        valid = file.size if file.valid is None else file.valid
        # What lies past the valid length was never written, and holds what the clusters held before.
        contents = file.contents if file.valid is None else replace(file, size=valid).contents
        for index, cluster in enumerate(clusters[:-(-valid // self.cluster_size)]):
            self._write(cluster, 0, contents[index * self.cluster_size:(index + 1) * self.cluster_size])
        chained = file.chained or not _is_contiguous(clusters)
        if chained and clusters:
            self._write_chain(clusters)
        flags = ALLOCATION_POSSIBLE | (0 if chained or not clusters else NO_FAT_CHAIN)
        entries = self._set(name, ARCHIVE_ATTRIBUTE | file.attributes, flags, clusters[0] if clusters else 0,
                            file.size, generator, valid)
        if file.deleted:
            entries = _deleted(entries)
            for cluster in clusters:
                self._mark_free(cluster)
        self._write_set(folder, self._place_set(folder, name), entries)

    def _folder_set(self, path, folder):
        flags = ALLOCATION_POSSIBLE | (0 if folder.chained else NO_FAT_CHAIN)
        size, name = len(folder.clusters) * self.cluster_size, path.rpartition("\\")[2]
        return self._set(name, FOLDER_ATTRIBUTE, flags, folder.clusters[0], size, random.Random(path))

    def _place_set(self, folder, name):
        offset = folder.used
        folder.used += _set_size(name)
        return offset

    def _write_set(self, folder, offset, entries):
        for start in range(0, len(entries), ENTRY_SIZE):
            place = offset + start
            cluster = folder.clusters[place // self.cluster_size]
            self._write(cluster, place % self.cluster_size, entries[start:start + ENTRY_SIZE])

    def _allocate(self, count):
        clusters = []
        cluster = self._next_free
        while len(clusters) < count:
            if cluster >= self.clusters + FIRST_CLUSTER:
                raise ValueError("the volume is full")
            if not self._is_used(cluster):
                clusters.append(cluster)
                self._mark_used(cluster)
            cluster += 1
        self._next_free = cluster
        return clusters

    def _is_used(self, cluster):
        index = cluster - FIRST_CLUSTER
        return self._map[self._bitmap + index // 8] >> index % 8 & 1

    def _mark_used(self, cluster):
        index = cluster - FIRST_CLUSTER
        self._map[self._bitmap + index // 8] |= 1 << index % 8

    def _mark_free(self, cluster):
        index = cluster - FIRST_CLUSTER
        self._map[self._bitmap + index // 8] &= ~(1 << index % 8) & 0xFF

    def _link(self, cluster):
        return struct.unpack_from("<I", self._map, self._fat + 4 * cluster)[0]

    def _set_link(self, cluster, link):
        struct.pack_into("<I", self._map, self._fat + 4 * cluster, link)

    def _write_chain(self, clusters):
        for cluster, following in zip(clusters, [*clusters[1:], END_OF_CHAIN]):
            self._set_link(cluster, following)

    def _chain(self, cluster):
        clusters = []
        while cluster != END_OF_CHAIN:
            if not FIRST_CLUSTER <= cluster < self.clusters + FIRST_CLUSTER or len(clusters) > self.clusters:
                raise ValueError(f"a chain of the formatted volume is broken at cluster {cluster}")
            clusters.append(cluster)
            cluster = self._link(cluster)
        return clusters

    def _offset(self, cluster):
        return self._heap + (cluster - FIRST_CLUSTER) * self.cluster_size

    def _write(self, cluster, offset, data):
        start = self._offset(cluster) + offset
        self._map[start:start + len(data)] = data

    def _read(self, clusters, offset, size):
        data = b"".join(self._map[self._offset(cluster):self._offset(cluster) + self.cluster_size]
                        for cluster in clusters)
        return data[offset:offset + size]

    def _system_entries(self, root):
        data = self._read(root, 0, len(root) * self.cluster_size)
        found = {}
        for offset in range(0, len(data), ENTRY_SIZE):
            kind = data[offset]
            if kind in (BITMAP_ENTRY, UPCASE_ENTRY) and kind not in found:
                found[kind] = struct.unpack_from("<IQ", data, offset + 20)
        return found[BITMAP_ENTRY][0], *found[UPCASE_ENTRY]

    def _used_bytes(self, clusters):
        data = self._read(clusters, 0, len(clusters) * self.cluster_size)
        return next((offset for offset in range(0, len(data), ENTRY_SIZE) if data[offset] == END_MARK), len(data))

    def _set(self, name, attributes, flags, first_cluster, size, generator, valid=None):
        units = name.encode("utf-16-le", "surrogatepass")
        length = len(units) // 2
        if not 0 < length <= 255:
            raise ValueError(f"exFAT names are 1 to 255 characters long, not {length}: {name!r}")
        names = -(-length // NAME_CHARACTERS)
        entries = bytearray(ENTRY_SIZE * (2 + names))
        entries[0], entries[1] = FILE_ENTRY, 1 + names
        struct.pack_into("<H", entries, 4, attributes)
        created, written, accessed = sorted(_moment(generator) for _ in range(3))
        for stamp_offset, zone_offset, (stamp, _, zone) in zip((8, 12, 16), (22, 23, 24), (created, written, accessed)):
            struct.pack_into("<I", entries, stamp_offset, stamp)
            entries[zone_offset] = zone
        entries[20], entries[21] = created[1], written[1]
        stream = ENTRY_SIZE
        entries[stream], entries[stream + 1], entries[stream + 3] = STREAM_ENTRY, flags, length
        struct.pack_into("<H", entries, stream + 4, self.name_hash(name))
        struct.pack_into("<Q", entries, stream + 8, size if valid is None else valid)
        struct.pack_into("<IQ", entries, stream + 20, first_cluster, size)
        for index in range(names):
            start = ENTRY_SIZE * (2 + index)
            entries[start] = NAME_ENTRY
            piece = units[index * 2 * NAME_CHARACTERS:(index + 1) * 2 * NAME_CHARACTERS]
            entries[start + 2:start + 2 + len(piece)] = piece
        struct.pack_into("<H", entries, 2, set_checksum(entries))
        return entries

    def name_hash(self, name):
        total = 0
        for unit in struct.unpack(f"<{len(name.encode('utf-16-le', 'surrogatepass')) // 2}H",
                                  name.encode("utf-16-le", "surrogatepass")):
            unit = self._upcase.get(unit, unit)
            for byte in (unit & 0xFF, unit >> 8):
                total = ((total >> 1) | (total << 15)) + byte & 0xFFFF
        return total


def relay_sectors(path, sector):
    """Gives a freshly formatted volume larger sectors, as the formatter lays it out on a drive that has them: the
    regions stay where they are, the boot regions take whole sectors, and the counts of sectors shrink."""
    with open(path, "r+b") as image:
        volume = image.read(BOOT_REGION_SECTORS * 512)
        old_shift, new_shift = volume[SECTOR_SHIFT], sector.bit_length() - 1
        factor = 1 << new_shift - old_shift
        length, fat_offset, fat_length, heap_offset = struct.unpack_from("<QII", volume, 0x48) + struct.unpack_from(
            "<I", volume, 0x58)
        if fat_offset % factor or heap_offset % factor or volume[CLUSTER_SHIFT] < new_shift - old_shift:
            raise ValueError(f"{path} cannot have sectors of {sector} bytes")
        fat_length = -(-fat_length // factor)
        if fat_offset // factor + fat_length > heap_offset // factor:
            raise ValueError(f"the table of {path} would run into its clusters with sectors of {sector} bytes")
        boot = bytearray(sector)
        boot[:512] = volume[:512]
        struct.pack_into("<QII", boot, 0x48, length // factor, fat_offset // factor, fat_length)
        struct.pack_into("<I", boot, 0x58, heap_offset // factor)
        boot[SECTOR_SHIFT], boot[CLUSTER_SHIFT] = new_shift, volume[CLUSTER_SHIFT] - (new_shift - old_shift)
        region = bytearray(boot)
        for _ in range(1, 9):  # The extended boot sectors, signed at their ends.
            region += bytes(sector - 4) + struct.pack("<I", EXTENDED_SIGNATURE)
        region += bytes(2 * sector)  # The OEM parameters and a reserved sector.
        region += struct.pack("<I", boot_checksum(region, sector)) * (sector // 4)
        image.seek(0)
        image.write(region * 2)  # The region and its backup.


def boot_checksum(region, sector):
    """Over the boot region's first eleven sectors, but the volume flags and the percentage in use."""
    total = 0
    for index, byte in enumerate(region[:CHECKSUM_SECTOR * sector]):
        if index not in (VOLUME_FLAGS, VOLUME_FLAGS + 1, PERCENT_IN_USE):
            total = ((total >> 1) | (total << 31)) + byte & 0xFFFFFFFF
    return total


def name_volume(path, guid):
    """Puts the entry that names a volume by its GUID in the first free slot of a fresh volume's root."""
    with open(path, "r+b") as image:
        boot = image.read(512)
        sector = 1 << boot[SECTOR_SHIFT]
        cluster_size = sector << boot[CLUSTER_SHIFT]
        heap_offset, _, root_cluster = struct.unpack_from("<III", boot, 0x58)
        root = heap_offset * sector + (root_cluster - FIRST_CLUSTER) * cluster_size
        image.seek(root)
        entries = image.read(cluster_size)
        slot = next(offset for offset in range(0, cluster_size, ENTRY_SIZE) if entries[offset] == END_MARK)
        entry = bytearray(ENTRY_SIZE)
        entry[0] = GUID_ENTRY
        entry[6:22] = uuid.UUID(guid).bytes_le
        struct.pack_into("<H", entry, 2, set_checksum(entry))
        image.seek(root + slot)
        image.write(entry)


def tables_of(path):
    """The table and the allocation bitmap as they are, for add_second_table to leave behind."""
    with open(path, "rb") as image:
        volume = image.read()
    layout = _TableLayout(volume)
    table = volume[layout.table:layout.table + layout.table_bytes]
    return table, volume[layout.bitmap:layout.bitmap + layout.bitmap_bytes]


def add_second_table(path, earlier):
    """Gives a volume a second table and bitmap, as a writer that keeps two does: the second ones are those of the
    volume as it is, and in use; the first ones are left as they were earlier (tables_of), with the second bitmap's
    cluster marked in them too."""
    with open(path, "r+b") as image:
        volume = bytearray(image.read())
        layout = _TableLayout(volume)
        if layout.table + 2 * layout.table_bytes > layout.heap:
            raise ValueError(f"{path} has no room for a second table")
        second_bitmap = next(cluster for cluster in range(FIRST_CLUSTER, layout.clusters + FIRST_CLUSTER)
                             if not _bit(volume, layout.bitmap, cluster))
        first_table, first_bitmap = earlier
        current_table = volume[layout.table:layout.table + layout.table_bytes]
        current_bitmap = volume[layout.bitmap:layout.bitmap + layout.bitmap_bytes]
        second = layout.heap + (second_bitmap - FIRST_CLUSTER) * layout.cluster_size
        for table, bitmap, start, bitmap_start in ((current_table, current_bitmap, layout.table + layout.table_bytes,
                                                    second), (first_table, first_bitmap, layout.table, layout.bitmap)):
            volume[start:start + layout.table_bytes] = table
            struct.pack_into("<I", volume, start + 4 * second_bitmap, END_OF_CHAIN)
            volume[bitmap_start:bitmap_start + layout.bitmap_bytes] = bitmap
            index = second_bitmap - FIRST_CLUSTER
            volume[bitmap_start + index // 8] |= 1 << index % 8
        entry = bytearray(volume[layout.bitmap_entry:layout.bitmap_entry + ENTRY_SIZE])
        entry[1] = SECOND_BITMAP
        struct.pack_into("<I", entry, 20, second_bitmap)
        free_slot = next(offset for offset in range(layout.root, layout.root + layout.cluster_size, ENTRY_SIZE)
                         if volume[offset] == END_MARK)
        volume[free_slot:free_slot + ENTRY_SIZE] = entry
        volume[TABLE_COUNT] = 2
        struct.pack_into("<H", volume, VOLUME_FLAGS, struct.unpack_from("<H", volume, VOLUME_FLAGS)[0] | SECOND_ACTIVE)
        _sign_boot_regions(volume, layout.sector)
        image.seek(0)
        image.write(volume)


class _TableLayout:
    """Where the table, the first allocation bitmap and the root of a volume of one table lie, in bytes."""

    def __init__(self, volume):
        self.sector = 1 << volume[SECTOR_SHIFT]
        self.cluster_size = self.sector << volume[CLUSTER_SHIFT]
        table, table_sectors, heap, self.clusters, root = struct.unpack_from("<IIIII", volume, 0x50)
        self.table, self.table_bytes, self.heap = table * self.sector, table_sectors * self.sector, heap * self.sector
        self.root = self.heap + (root - FIRST_CLUSTER) * self.cluster_size
        self.bitmap_entry = next(offset for offset in range(self.root, self.root + self.cluster_size, ENTRY_SIZE)
                                 if volume[offset] == BITMAP_ENTRY)
        bitmap_cluster, self.bitmap_bytes = struct.unpack_from("<IQ", volume, self.bitmap_entry + 20)
        self.bitmap = self.heap + (bitmap_cluster - FIRST_CLUSTER) * self.cluster_size


def _bit(volume, bitmap, cluster):
    index = cluster - FIRST_CLUSTER
    return volume[bitmap + index // 8] >> index % 8 & 1


def _sign_boot_regions(volume, sector):
    """Copies the boot sector into the backup region, and gives both regions the checksum of their bytes."""
    region_bytes = BOOT_REGION_SECTORS * sector
    volume[region_bytes:region_bytes + sector] = volume[:sector]
    for start in (0, region_bytes):
        checksum = boot_checksum(volume[start:start + region_bytes], sector)
        volume[start + CHECKSUM_SECTOR * sector:start + region_bytes] = struct.pack("<I", checksum) * (sector // 4)


def _deleted(entries):
    """A set whose entries no longer say in use, as a file system leaves it when the file is deleted."""
    entries = bytearray(entries)
    for start in range(0, len(entries), ENTRY_SIZE):
        entries[start] &= ~IN_USE & 0xFF
    return entries


def _moment(generator):
    """A time between 2015 and 2025, as the stamp, the hundredths beyond it and the zone it was written in."""
    utc = datetime.datetime(2015, 1, 1) + datetime.timedelta(seconds=generator.randrange(10 * 365 * 86400),
                                                             milliseconds=10 * generator.randrange(100))
    quarters = generator.choice([0, 4, -20, 22, 36])
    local = utc + datetime.timedelta(minutes=15 * quarters)
    stamp = ((local.year - 1980) << 25 | local.month << 21 | local.day << 16 | local.hour << 11 | local.minute << 5
             | local.second // 2)
    hundredths = local.second % 2 * 100 + local.microsecond // 10_000
    return stamp, hundredths, UTC_OFFSET_VALID | quarters & 0x7F


def _set_size(name):
    return ENTRY_SIZE * (2 + -(-len(name.encode("utf-16-le", "surrogatepass")) // 2 // NAME_CHARACTERS))


def _is_contiguous(clusters):
    return all(b == a + 1 for a, b in zip(clusters, clusters[1:]))


def _decompress(table):
    """The up-case table maps each character in turn; 0xFFFF and a count skip characters that map to themselves."""
    units = struct.unpack(f"<{len(table) // 2}H", table)
    upcase, character, index = {}, 0, 0
    while index < len(units):
        if units[index] == 0xFFFF and index + 1 < len(units):
            character += units[index + 1]
            index += 2
            continue
        if units[index] != character:
            upcase[character] = units[index]
        character += 1
        index += 1
    return upcase
