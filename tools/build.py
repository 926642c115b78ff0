"""Where things are built, and building them."""

import fcntl
import os
import subprocess
import sys
from contextlib import contextmanager
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build"
PRESETS = ("host", "win64", "win32")
C_SOURCES = ("*.h", "*.c", "*.cpp")

# What ccache needs to work with a precompiled header, and to serve several checkouts.
CCACHE_SETTINGS = {
    "CCACHE_BASEDIR": str(ROOT),
    "CCACHE_DEPEND": "1",
    "CCACHE_INODECACHE": "1",
    "CCACHE_SLOPPINESS": "pch_defines,time_macros",
}


def output_folder(bits):
    return BUILD / f"win{bits}"


@contextmanager
def exclusive(name):
    """Keeps other runs of ./dev out of one part of the build folder."""
    BUILD.mkdir(exist_ok=True)
    with open(BUILD / f"{name}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def build(preset, targets=()):
    """Builds the targets, or everything. It is silent unless it fails, and never writes to standard output."""
    with exclusive(preset):
        if not (BUILD / preset / "build.ninja").exists():
            _run_quietly(["cmake", "--preset", preset])
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count()))
        _run_quietly(["ninja", "--quiet", "-k0", f"-j{jobs}", "-C", BUILD / preset, *targets])


def _run_quietly(command):
    result = subprocess.run(command, cwd=ROOT, env=os.environ | CCACHE_SETTINGS, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    if result.returncode != 0:
        sys.exit("\n".join(line for line in result.stdout.splitlines() if not _is_command_echo(line)))


def _is_command_echo(line):
    return line.startswith(("ccache ", ": && "))


def tracked_files(*patterns):
    command = ["git", "ls-files", "-co", "--exclude-standard", "--", *patterns]
    listing = subprocess.check_output(command, cwd=ROOT, text=True)
    return [ROOT / name for name in sorted(set(listing.splitlines())) if (ROOT / name).exists()]
