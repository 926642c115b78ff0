"""Builds, tests and runs Korvane on Debian, under Wine."""

import argparse
import importlib
import signal
import subprocess
import sys
from pathlib import Path

from tests.harness import runner
from tests.harness.sandbox import Sandbox
from tools.build import C_SOURCES, PRESETS, ROOT, build, tracked_files

PROGRAMS = ("kr", "Korvane", "KrNative", "shredder", "vrd")


def command_build(options):
    for preset in options.preset or (["win64"] if options.targets else PRESETS):
        build(preset, options.targets)


def command_test(options):
    jobs = runner.select(options.filters, options.bits)
    if not options.no_build:
        needs_32_bits = options.bits != 64 and any(job.bits == 32 for job in jobs)
        for preset in PRESETS:
            if preset != "win32" or needs_32_bits:
                build(preset)
    return runner.run(jobs, options.jobs)


def command_run(options):
    build("host")
    build(f"win{options.bits}", [f"{options.program}Rigged"])
    with Sandbox(options.bits, display=Sandbox.USERS_DISPLAY) as sandbox:
        for letter, path in options.drive:
            sandbox.attach(letter, path)
        return sandbox.run_in_foreground(options.program, *options.arguments)


def command_demo(options):
    return importlib.import_module("tools.demo").main(options.gui)


def command_bench(options):
    build("host")
    build("win64")
    for script in sorted((ROOT / "tests/bench").glob("bench_*.py")):
        if options.filter in script.stem:
            importlib.import_module(f"tests.bench.{script.stem}").main()


def command_package(_):
    print(importlib.import_module("tools.package").package())


def command_format(_):
    subprocess.run(["clang-format", "-i", *tracked_files(*C_SOURCES)], check=True)


def drive_argument(text):
    letter, _, path = text.partition("=")
    if len(letter) != 1 or not letter.isascii() or not letter.isalpha() or not path:
        raise argparse.ArgumentTypeError(f"expected a letter and a path, as in D=disk.img, not '{text}'")
    if not Path(path).exists():
        raise argparse.ArgumentTypeError(f"{path} does not exist")
    if letter.upper() == "C" and Path(path).is_dir():
        raise argparse.ArgumentTypeError("C: holds Windows and the programs; show the folder under another letter")
    return letter.upper(), Path(path).resolve()


def parse_arguments():
    parser = argparse.ArgumentParser(prog="./dev", description=__doc__)
    commands = parser.add_subparsers(required=True, metavar="COMMAND")

    def add(name, action, description):
        command = commands.add_parser(name, help=description, description=description)
        command.set_defaults(action=action)
        return command

    command = add("demo", command_demo, "defragment a freshly fragmented NTFS image and show the result")
    command.add_argument("--gui", action="store_true", help="open the window on such drives")

    command = add("test", command_test, "run every test, or those whose path or name holds a FILTER")
    command.add_argument("filters", nargs="*", metavar="FILTER")
    command.add_argument("--bits", type=int, choices=(32, 64), help="only the tests of this build (with a FILTER: 64)")
    command.add_argument("--jobs", type=int, help="how many tests run at once")
    command.add_argument("--no-build", action="store_true", help="test what was built last")

    command = add("build", command_build, "build everything, or some targets of the 64-bit build")
    command.add_argument("targets", nargs="*", metavar="TARGET")
    command.add_argument("--preset", action="append", choices=PRESETS)

    command = add("run", command_run, "run one of the programs on simulated drives")
    command.add_argument("--bits", type=int, choices=(32, 64), default=64)
    command.add_argument("--drive", type=drive_argument, action="append", default=[], metavar="D=PATH",
                         help="an NTFS or FAT image, changed in place, or a folder")
    command.add_argument("program", choices=PROGRAMS)
    command.add_argument("arguments", nargs=argparse.REMAINDER, metavar="ARG")

    command = add("bench", command_bench, "measure speed and memory against their targets")
    command.add_argument("filter", nargs="?", default="", metavar="FILTER")

    add("package", command_package, "put the shipped files into dist/")
    add("format", command_format, "format the C++ sources")
    return parser.parse_args()


if __name__ == "__main__":
    # Leaving by an exception closes the sandboxes, and with them every Wine process.
    for ending in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(ending, lambda number, _: sys.exit(128 + number))
    arguments = parse_arguments()
    sys.exit(arguments.action(arguments))
