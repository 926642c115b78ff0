"""What a Windows program's headers say, as objdump reads them."""

import re
import struct
import subprocess
from dataclasses import dataclass

SUBSYSTEM_NATIVE, SUBSYSTEM_WINDOWS, SUBSYSTEM_CONSOLE = 1, 2, 3
RT_RCDATA = 10


@dataclass
class Headers:
    is_32_bit: bool
    subsystem: int
    subsystem_version: tuple
    flags: set  # Such as "large address aware", "NX_COMPAT" and "DYNAMIC_BASE".
    imports: dict  # The imported functions by lower-case library name.


def read_headers(path):
    dump = subprocess.check_output(["x86_64-w64-mingw32-objdump", "-p", path], text=True, errors="replace")

    def field(name, base):
        return int(re.search(rf"^{name}\s+(\w+)", dump, re.MULTILINE)[1], base)

    imports = {}
    for library, table in re.findall(r"DLL Name: (\S+)\n.*\n((?:\t.+\n)*)", dump):
        rows = [row.split() for row in table.splitlines()]
        names = (row[2] if row[2] != "<none>" else f"#{row[1]}" for row in rows)
        imports.setdefault(library.lower(), set()).update(names)
    return Headers(is_32_bit="file format pei-i386" in dump,
                   subsystem=field("Subsystem", 16),
                   subsystem_version=(field("MajorSubsystemVersion", 10), field("MinorSubsystemVersion", 10)),
                   flags=set(re.findall(r"^\t+(.+)$", dump.partition("The Data Directory")[0], re.MULTILINE)),
                   imports=imports)


def read_resource(path, kind, identifier):
    """The bytes of a numbered resource, in its first language."""
    image = path.read_bytes()
    # The section's header, which follows its name.
    _, address, size, start = struct.unpack_from("<4I", image, image.index(b".rsrc\0\0\0") + 8)
    section = image[start:start + size]

    def entries(directory):
        count = sum(struct.unpack_from("<2H", section, directory + 12))
        table = section[directory + 16:directory + 16 + 8 * count]
        return {name: offset & 0x7FFFFFFF for name, offset in struct.iter_unpack("<2I", table)}

    leaf, *_ = entries(entries(entries(0)[kind])[identifier]).values()
    data_address, data_size = struct.unpack_from("<2I", section, leaf)
    return section[data_address - address:][:data_size]
