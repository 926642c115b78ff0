"""Wine's loaders, and the prefix that every sandbox is cloned from."""

import functools
import os
import shutil
import signal
import subprocess
from contextlib import suppress
from pathlib import Path

from tests.harness.waiting import wait_until
from tools.build import BUILD, exclusive

LOADER_64 = "/usr/lib/wine/wine64"
LOADER_32 = "/usr/lib/wine/wine"
SERVER = "/usr/lib/wine/wineserver64"
LIBRARIES_32 = Path("/usr/lib/i386-linux-gnu/wine/i386-windows")

# Wine's loader needs the place of the shared user data free. With the host placing its own mappings at random it now
# and then finds that place taken, and the program, or the desktop that it starts, ends before it runs. Every process
# of a prefix descends from these commands and keeps their fixed layout.
FIXED_LAYOUT = ["setarch", "-R"]

# Files that no program changes, which clones therefore share.
SHARED_SUFFIXES = {".dll", ".exe", ".drv", ".sys", ".cpl", ".ocx", ".acm", ".ax", ".tlb", ".nls", ".ds", ".com",
                   ".msstyles"}


def environment(folder):
    """All that a Wine process sees of the host's environment: its prefix, home and trash are inside the folder."""
    return {
        "PATH": os.environ["PATH"],
        "LANG": "C.UTF-8",
        "HOME": str(folder / "home"),
        "XDG_DATA_HOME": str(folder / "home/share"),
        "TMPDIR": str(folder / "home"),
        "USER": "tester",
        "WINEPREFIX": str(folder / "prefix"),
        "WINESERVER": SERVER,
        # Only the errors that tell why a program didn't start, or didn't get its desktop: the loader's, the libraries'
        # and the windows'. Others, such as those of the display drivers that sandboxes without a screen lack, would
        # mingle with what a program writes there.
        "WINEDEBUG": os.environ.get("WINEDEBUG", "-all,err+virtual,err+module,err+win"),
        "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe,winedbg.exe=",
    }


@functools.cache
def loader(bits):
    """The command that starts a Windows program of that width."""
    if bits == 64:
        return [*FIXED_LAYOUT, LOADER_64]
    try:
        subprocess.run([LOADER_32, "--version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return [*FIXED_LAYOUT, LOADER_32]
    except (OSError, subprocess.CalledProcessError):
        return [*FIXED_LAYOUT, "qemu-i386", "-E", "WINELOADERNOEXEC=1", "-E", _emulator_fixes("loader", 32), LOADER_32]


def server(bits):
    """The command that starts the server for programs of that width."""
    return [*FIXED_LAYOUT, *(["env", _emulator_fixes("server", 64)] if is_emulated(bits) else []), SERVER]


def is_emulated(bits):
    return "qemu-i386" in loader(bits)


def _emulator_fixes(folder, bits):
    """The variable that preloads a folder's C files, each of which makes up for one of the emulator's shortcomings."""
    sources, library = sorted(Path(__file__).parent.glob(f"emulator/{folder}/*.c")), BUILD / f"{folder}_fixes.so"
    with exclusive("wine"):
        if not library.exists() or any(library.stat().st_mtime < source.stat().st_mtime for source in sources):
            command = ["clang", f"-m{bits}", "-O2", "-fPIC", "-shared", "-nostdlib", "-o", library, *sources]
            subprocess.run(command, check=True)
    return f"LD_PRELOAD={library}"


def run_quietly(command, variables, cwd=None, errors=subprocess.DEVNULL):
    return subprocess.run(command, env=variables, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=errors)


def end_processes(variables):
    """Kills everything that runs in the prefix. Wine's services detach themselves, and outlive a killed server."""

    def kill_round():
        found = False
        for process in _prefix_processes(variables):
            with suppress(OSError):
                os.kill(process, signal.SIGKILL)
                found = True
        return found

    wait_until(lambda: not kill_round(), "Wine's processes to end")


def processes(variables):
    """(process id, state, command line) of everything that runs in the prefix."""
    found = []
    for process in _prefix_processes(variables):
        with suppress(OSError):
            state = Path("/proc", str(process), "stat").read_text().rpartition(")")[2].split()[0]
            words = Path("/proc", str(process), "cmdline").read_bytes().split(b"\0")
            found.append((process, state, " ".join(word.decode(errors="replace") for word in words if word)))
    return found


def _prefix_processes(variables):
    marker = f"WINEPREFIX={variables['WINEPREFIX']}\0".encode()
    for process in filter(str.isdigit, os.listdir("/proc")):
        with suppress(OSError):
            if marker in Path("/proc", process, "environ").read_bytes():
                yield int(process)


def clone_prefix(folder, bits):
    ignored = shutil.ignore_patterns("syswow64") if bits == 64 else None
    shutil.copytree(_template(), folder, symlinks=True, copy_function=_link_or_copy, ignore=ignored, dirs_exist_ok=True)


def _link_or_copy(source, target):
    if os.path.splitext(source)[1] in SHARED_SUFFIXES:
        os.link(source, target)
    else:
        shutil.copy2(source, target)


def _template():
    template = BUILD / "wine"
    with exclusive("wine"):
        if not template.exists():
            unfinished = BUILD / "wine.new"
            shutil.rmtree(unfinished, ignore_errors=True)
            _make_prefix(unfinished)
            unfinished.rename(template)
    return template


def _make_prefix(folder):
    variables = environment(folder)
    prefix = folder / "prefix"
    (folder / "home").mkdir(parents=True)
    run_quietly([*loader(64), "wineboot", "--init"], variables).check_returncode()
    run_quietly([*server(64), "-w"], variables)

    (prefix / "wineserver").unlink(missing_ok=True)
    _cut_off_host(prefix)
    shutil.copytree(LIBRARIES_32, prefix / "drive_c/windows/syswow64", dirs_exist_ok=True)


def _cut_off_host(prefix):
    for device in (prefix / "dosdevices").iterdir():
        if device.name != "c:":
            device.unlink()
    for link in [path for path in (prefix / "drive_c/users").rglob("*") if path.is_symlink()]:
        link.unlink()
        link.mkdir()
