"""What Windows keeps for its next start, and what it does with that when it starts."""

import struct

from tests.harness.remote import Buffer
from tests.harness.sandbox import PROGRAM_FOLDER
from tools.build import output_folder

SYSTEM_FOLDER = "C:\\windows\\system32"

_HKEY_LOCAL_MACHINE = -0x7FFFFFFE
_REG_DWORD, _REG_MULTI_SZ = 4, 7
_SESSION_MANAGER = "System\\CurrentControlSet\\Control\\Session Manager"
_CRASH_CONTROL = "System\\CurrentControlSet\\Control\\CrashControl"
_CRASH_VALUES = ("CrashDumpEnabled", "LogEvent")


def _list_value(key, name):
    """A REG_MULTI_SZ value as the list of its strings, empty ones included."""

    def read(self):
        *strings, list_end, rest = self.read(key, name).decode("utf-16-le").split("\0")
        assert list_end == rest == "", f"{name} is not properly ended"
        return strings

    def write(self, strings):
        self.write(key, name, _REG_MULTI_SZ, "\0".join([*strings, "", ""]).encode("utf-16-le"))

    return property(read, write)


class SessionManager:
    boot_execute = _list_value(_SESSION_MANAGER, "BootExecute")
    pending_renames = _list_value(_SESSION_MANAGER, "PendingFileRenameOperations")
    paging_files = _list_value(f"{_SESSION_MANAGER}\\Memory Management", "PagingFiles")

    def __init__(self, sandbox, driver):
        self._sandbox = sandbox
        self._driver = driver

    @property
    def crash_values(self):
        return tuple(int.from_bytes(self.read(_CRASH_CONTROL, name), "little") for name in _CRASH_VALUES)

    @crash_values.setter
    def crash_values(self, values):
        for name, value in zip(_CRASH_VALUES, values):
            self.write(_CRASH_CONTROL, name, _REG_DWORD, struct.pack("<I", value))

    @property
    def installed_files(self):
        return sorted(path.name for path in self._sandbox.host_path(SYSTEM_FOLDER).glob("krboottime*"))

    def boot(self):
        """Runs the first entry of BootExecute, carries out the pending deletions and returns the entry's result.

        The installed program would find no drives here, so the same program over the rig runs in its place.
        """
        name, _, argument = self.boot_execute[0].partition(" ")
        installed = self._sandbox.host_path(f"{SYSTEM_FOLDER}\\{name}.exe")
        shipped = output_folder(self._sandbox.bits) / "bin/KrNative.exe"
        assert installed.read_bytes() == shipped.read_bytes(), "the installed program is not KrNative"
        result = self._sandbox.run(f"{PROGRAM_FOLDER}\\KrNative.exe", argument)

        pending = self.pending_renames
        for source in (source for source, target in zip(pending[::2], pending[1::2]) if not target):
            self._driver.call("kernel32.DeleteFileW", source)
        return result

    def read(self, key, name):
        data = Buffer(8192)
        size = self._driver.struct("I", len(data.data))
        status = self._driver.call("shlwapi.SHGetValueW", _HKEY_LOCAL_MACHINE, key, name, 0, data, size)
        assert status == 0, f"reading {name} failed with {status}"
        return bytes(data.data[:size.values[0]])

    def write(self, key, name, kind, data):
        status = self._driver.call("shlwapi.SHSetValueW", _HKEY_LOCAL_MACHINE, key, name, kind, Buffer(data), len(data))
        assert status == 0, f"writing {name} failed with {status}"
