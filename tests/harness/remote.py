"""Calls Windows functions inside a sandbox, through tests/driver."""

import struct
import subprocess

from tests.harness.sandbox import account
from tests.harness.waiting import gave_up

# SCall of tests/driver/GuiAgent.h.
_HEADER = struct.Struct("<QQq32s64sII12Q16I")
_ARGUMENTS_OFFSET = struct.calcsize("<QQq32s64sII")
_MAX_ARGUMENTS, _MAX_POINTERS = 12, 16


class CallFailed(AssertionError):
    """The window has gone or doesn't answer, or there is no such function."""


class Buffer:
    """Memory that a call gets the address of. It holds what the call left in it afterwards."""

    def __init__(self, size_or_bytes):
        self.data = bytearray(size_or_bytes)
        self.links = {}  # Offsets of pointers, and the buffers they point to.

    @property
    def text(self):
        return self.data.decode("utf-16-le", "replace").partition("\0")[0]


class Struct(Buffer):
    """A structure in the notation of the struct module, with P for a pointer-sized field. Missing values are 0."""

    def __init__(self, bits, layout, *values):
        self._layout = "@" + (layout + "0P").replace("P", "q" if bits == 64 else "i")
        values = [*map(_marshalled, values), *[0] * (len(layout) - len(values))]
        super().__init__(struct.pack(self._layout, *(0 if isinstance(value, Buffer) else value for value in values)))
        for index, value in enumerate(values):
            if isinstance(value, Buffer):
                self.links[struct.calcsize(self._layout[:index + 2]) - bits // 8] = value

    @property
    def values(self):
        return struct.unpack(self._layout, self.data)

    def sized(self):
        """Puts the structure's size into its first field."""
        struct.pack_into("<I", self.data, 0, len(self.data))
        return self


def _marshalled(value):
    if isinstance(value, str):
        return Buffer((value + "\0").encode("utf-16-le"))
    return getattr(value, "handle", value)


class Driver:
    def __init__(self, sandbox):
        self.bits = sandbox.bits
        errors = sandbox.folder / "driver.err"
        with open(errors, "wb") as error_file:
            self._process = subprocess.Popen(
                sandbox.command("GuiDriver"), env=sandbox.variables, cwd=sandbox.program_folder,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=error_file)
        sandbox.enter_context(self._process)
        sandbox.callback(self._process.kill)
        sandbox.watch(lambda: account("GuiDriver", self._process, errors))

    def struct(self, layout, *values):
        return Struct(self.bits, layout, *values)

    def call(self, function, *arguments, on=0):
        """Calls "library.Function", or a function of user32, on the thread of the window `on` or else in the driver.

        Arguments are numbers, texts, windows and buffers. The result is cut to a signed 32-bit number unless the
        function is one that returns an address.
        """
        library, _, name = function.rpartition(".")
        block, places = self._lay_out(on, library or "user32", name, [*map(_marshalled, arguments)])
        self._process.stdin.write(struct.pack("<I", len(block)) + block)
        self._process.stdin.flush()
        reply = self._process.stdout.read(len(block))
        if len(reply) < len(block):
            raise AssertionError(gave_up("the driver has ended; has the target GuiDriver been built?"))
        _, done, result = _HEADER.unpack_from(reply)[:3]
        if not done:
            raise CallFailed(f"{function} could not be called on window {on:#x}")
        for buffer, offset in places:
            buffer.data[:] = reply[offset:offset + len(buffer.data)]
        return result if name in ("SendMessageW", "GlobalAlloc") else (result + 2**31) % 2**32 - 2**31

    def _lay_out(self, window, library, name, arguments):
        block, places, pointers = bytearray(_HEADER.size), [], []

        def place(buffer, pointer_offset):
            offset = len(block)
            block.extend(buffer.data + bytes(-len(buffer.data) % 8))
            places.append((buffer, offset))
            pointers.append(pointer_offset)
            for field, target in buffer.links.items():
                struct.pack_into("<I", block, offset + field, place(target, offset + field))
            return offset

        numbers = [place(value, _ARGUMENTS_OFFSET + 8 * index) if isinstance(value, Buffer) else value % 2**64
                   for index, value in enumerate(arguments)]
        _HEADER.pack_into(block, 0, window, 0, 0, library.encode(), name.encode(), len(numbers), len(pointers),
                          *numbers, *[0] * (_MAX_ARGUMENTS - len(numbers)),
                          *pointers, *[0] * (_MAX_POINTERS - len(pointers)))
        return block, places
