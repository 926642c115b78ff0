"""A Windows computer of its own for one test or one run: prefix, drives, screen and programs."""

import os
import shutil
import subprocess
import tempfile
import unittest
from contextlib import ExitStack
from dataclasses import dataclass
from pathlib import Path

from tests.harness import drives, wine
from tests.harness.display import Display, draw_own_frames, install_fonts
from tests.harness.waiting import gave_up, wait_until, witness
from tools.build import BUILD, output_folder

PROGRAM_FOLDER = "C:\\Korvane"
RIG_FOLDER = "C:\\windows\\rig"
FOLDER_MEGABYTES = 512
RUN_TIMEOUT_SECONDS = 600
LOADER_FAILURE = "failed to map the shared user data"
LOADER_ATTEMPTS = 3
ERROR_LINES_SHOWN = 40

# A line for each start that Wine's loader gave up and that was therefore made again, for the run to count.
loader_restarts = []


@dataclass
class Result:
    code: int  # The low 8 bits, which is all that Linux passes on.
    output: str
    errors: str


class Process:
    """A running program. It writes to files, because Wine's own processes would keep a pipe open after it ended."""

    def __init__(self, command, variables, cwd, log_stem, name=None):
        self.name = name or Path(command[0]).name
        self._output, self._errors = log_stem.with_suffix(".out"), log_stem.with_suffix(".err")
        self._launch = lambda: self._start(command, variables, cwd)
        self._launch()

    def _start(self, command, variables, cwd):
        with open(self._output, "wb") as output, open(self._errors, "wb") as errors:
            self.popen = subprocess.Popen(command, env=variables, cwd=cwd, stdin=subprocess.PIPE, stdout=output,
                                          stderr=errors)

    @property
    def output(self):
        return self._output.read_text(errors="replace")

    @property
    def errors(self):
        return self._errors.read_text(errors="replace")

    @property
    def running(self):
        return self.popen.poll() is None

    def wait_for_output(self, text):
        for attempt in range(1, LOADER_ATTEMPTS + 1):
            wait_until(lambda: text in self.output or not self.running, f"the output {text!r} of {self.name}",
                       explain=lambda: f"it printed:\n{self.output}")
            if text in self.output:
                return
            if attempt == LOADER_ATTEMPTS or not self._loader_failed():
                raise AssertionError(gave_up(f"{self.name} ended without printing {text!r}",
                                             lambda: f"it printed:\n{self.output}{self.errors}"))
            self._restart()

    def wait(self, timeout=RUN_TIMEOUT_SECONDS):
        self._communicate(timeout)
        for _ in range(LOADER_ATTEMPTS - 1):
            if not self._loader_failed():
                break
            self._restart()
            self._communicate(timeout)
        return Result(self.popen.returncode, self.output, self.errors)

    def _communicate(self, timeout):
        try:
            self.popen.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(gave_up(f"{self.name} did not end", lambda: f"it printed:\n{self.output}")) from None

    def _restart(self):
        loader_restarts.append(f"Wine's loader gave up starting {self.name} ({LOADER_FAILURE}); it was started again")
        self.popen.stdin.close()
        self._launch()

    def _loader_failed(self):
        """Wine's loader now and then finds the place of its shared data taken, and ends before the program starts."""
        return self.popen.returncode == 1 and LOADER_FAILURE in self.errors

    def kill(self):
        self.popen.kill()
        self.popen.wait()
        self.popen.stdin.close()

    def describe(self):
        return account(self.name, self.popen, self._errors)


class Sandbox(ExitStack):
    """Programs are named without folder or extension and are those of build/winNN/rigged, installed in C:\\Korvane."""

    NO_DISPLAY, PRIVATE_DISPLAY, USERS_DISPLAY = range(3)

    def __init__(self, bits=64, display=NO_DISPLAY, dpi=96):
        super().__init__()
        self.bits = bits
        self._dpi = dpi
        self._booted = False
        self._started = 0
        self._watched = []

        (BUILD / "sandboxes").mkdir(parents=True, exist_ok=True)
        self.folder = Path(tempfile.mkdtemp(dir=BUILD / "sandboxes"))
        self.callback(shutil.rmtree, self.folder, ignore_errors=True)
        self.callback(witness(self.describe))
        self.prefix = self.folder / "prefix"
        self.variables = wine.environment(self.folder)
        wine.clone_prefix(self.folder, bits)
        self.program_folder = self.host_path(PROGRAM_FOLDER)
        self.program_folder.mkdir()
        if (rigged := output_folder(bits) / "rigged").exists():
            shutil.copytree(rigged, self.program_folder, copy_function=os.link, dirs_exist_ok=True)
        self._rig_folder = self.host_path(RIG_FOLDER)
        self._rig_folder.mkdir()
        self._drive_table = drives.DriveTable(self._rig_folder / "drives")
        self._attachments = {}
        self.callback(lambda: [self.detach(letter) for letter in list(self._attachments)])
        self.attach("C", self.host_path("C:"))
        self.display = None
        self._connect_display(display)

    def host_path(self, windows_path):
        """Where a path on C: or on a folder drive lies on the host."""
        drive, _, rest = windows_path.partition("\\")
        return (self.prefix / "dosdevices" / drive.lower()).resolve() / rest.replace("\\", "/")

    def install(self, path):
        # A file of that name is a hard link to the build's own, which must not be written through.
        (self.program_folder / Path(path).name).unlink(missing_ok=True)
        shutil.copy(path, self.program_folder)

    def attach(self, letter, source, kind=drives.FIXED, rotation_rate=7200, megabytes=None):
        """Shows an image, a drives.Memory or a folder as a drive, also to programs that are running, in place of the
        letter's last one. Returns its drives.Drive, unless it is a folder.

        A folder's drive has the given size, or room to spare for FOLDER_MEGABYTES. What is attached as C: lies over
        Wine's own C:, which serves the paths that it lacks and takes all writes.
        """
        self.detach(letter)
        undo = self._attachments[letter] = ExitStack()
        if isinstance(source, drives.Memory) or not Path(source).is_dir():
            drive = undo.enter_context(drives.Drive(source))
            self._show_to_wine(letter, source, drive, undo)
            self._drive_table.add(letter, drive.port, kind, rotation_rate, 0)
        else:
            drive = None
            size = megabytes * 2**20 if megabytes else FOLDER_MEGABYTES * 2**20
            if letter != "C":
                _link(self._device_link(letter), source, undo)
                size += 0 if megabytes else drives.room_taken(source)
            elif not self.host_path("C:").samefile(source):
                raise ValueError("a folder cannot be C:, which is Wine's own")
            self._drive_table.add(letter, 0, kind, rotation_rate, size)
        undo.callback(self._drive_table.remove, letter)
        return drive

    @property
    def letters(self):
        """Of the attached drives, as in "CDE"."""
        return "".join(sorted(self._attachments))

    def detach(self, letter):
        if undo := self._attachments.pop(letter, None):
            undo.close()

    def set_switch(self, name, value="1"):
        """What Rig::Switch gives the stand-ins from now on; None takes the switch away."""
        path = self._rig_folder / f"{name}.switch"
        if value is None:
            path.unlink(missing_ok=True)
        else:
            path.with_suffix(".new").write_text(str(value), encoding="utf-8")
            path.with_suffix(".new").rename(path)

    def recorded_calls(self):
        """What the stand-ins have given to Rig::Record."""
        path = self._rig_folder / "calls"
        return path.read_text(encoding="utf-8").splitlines() if path.exists() else []

    def start(self, program, *arguments, cwd=PROGRAM_FOLDER, bits=None):
        command = self.command(program, *arguments, bits=bits)
        self._started += 1
        name = program.rpartition("\\")[2]
        process = Process(command, self.variables, self.host_path(cwd), self.folder / f"process{self._started}", name)
        self.watch(process.describe)
        self.callback(process.kill)
        return process

    def run(self, program, *arguments, **options):
        return self.start(program, *arguments, **options).wait()

    def run_for_whole_code(self, program, *arguments, **options):
        """Like run, but the result has all 32 bits of the exit code. For 64-bit sandboxes."""
        result = self.run("ExitCode", f"{PROGRAM_FOLDER}\\{program}.exe", *arguments, **options)
        errors, _, code = result.errors.rpartition("exit code ")
        return Result(int(code), result.output, errors)

    def run_in_foreground(self, program, *arguments):
        """Runs with this process's own input and output, and returns the exit code."""
        process = subprocess.Popen(self.command(program, *arguments), env=self.variables, cwd=self.program_folder)
        self.callback(process.kill)
        code = process.wait()
        return code if code >= 0 else 128 - code

    def reg(self, *arguments):
        """Runs Wine's reg.exe."""
        return self.run("C:\\windows\\system32\\reg.exe", *arguments, bits=64)

    def command(self, program, *arguments, bits=None):
        """The host command that starts a program, given by name or by its full Windows path, in the booted prefix."""
        self._boot()
        path = program if "\\" in program else f"{PROGRAM_FOLDER}\\{program}.exe"
        return [*wine.loader(bits or self.bits), path, *map(str, arguments)]

    def watch(self, describe):
        """Makes describe() a part of the sandbox's account."""
        self._watched.append(describe)

    def describe(self):
        """An account of the sandbox's programs and of every process in its prefix, for a test that gives up."""
        lines = [f"In the sandbox {self.folder.name}:"]
        lines += [describe() for describe in self._watched]
        lines.append(f"Wine's own programs{_last_lines(self.folder / 'wine.err', 'their errors')}")
        lines.append("The processes of its prefix:")
        lines += [f"  {pid} {state} {command}" for pid, state, command in wine.processes(self.variables)] or ["  none"]
        return "\n".join(lines)

    def _device_link(self, letter):
        return self.prefix / "dosdevices" / f"{letter.lower()}:"

    def _show_to_wine(self, letter, source, drive, undo):
        if not isinstance(source, drives.Memory):
            _link(self._rig_folder / f"{letter}.image", source, undo)
        if letter != "C":
            shadow = self.folder / f"shadow-{letter}"
            # Removed whatever happens, however deep it grew, so that the letter can be attached again.
            undo.callback(subprocess.run, ["rm", "-rf", "--", shadow], check=True)
            drives.cast_shadow(drive, shadow)
            _link(self._device_link(letter), shadow, undo)

    def _connect_display(self, kind):
        if kind != self.NO_DISPLAY:
            install_fonts(self.prefix)
        if kind == self.USERS_DISPLAY and os.environ.get("DISPLAY"):
            self.variables["DISPLAY"] = os.environ["DISPLAY"]
            self.variables["XAUTHORITY"] = os.environ.get("XAUTHORITY", os.path.expanduser("~/.Xauthority"))
        elif kind != self.NO_DISPLAY:
            self.display = Display(self.folder)
            self.callback(self.display.close)
            self.variables["DISPLAY"] = self.display.name
            draw_own_frames(self.prefix)

    def _boot(self):
        if self._booted:
            return
        self._booted = True
        with open(self.prefix / "user.reg", "a") as registry:
            registry.write(f'\n[Control Panel\\\\Desktop]\n"LogPixels"=dword:{self._dpi:08x}\n')
        self.callback(wine.end_processes, self.variables)
        # The server and the services that this first start leaves behind write their complaints here.
        with open(self.folder / "wine.err", "ab") as errors:
            wine.run_quietly([*wine.server(self.bits), "-p"], self.variables, errors=errors).check_returncode()
            wine.run_quietly([*wine.loader(64), "cmd", "/c", "exit"], self.variables, self.program_folder, errors)
        if "DISPLAY" in self.variables:
            self._keep_desktop_open()

    def _keep_desktop_open(self):
        """Wine closes a desktop a second after its last program, and a program that starts just then loses it."""
        idle_prompt = Process([*wine.loader(64), "cmd"], self.variables, self.program_folder, self.folder / "prompt",
                              "the idle prompt")
        self.callback(idle_prompt.kill)
        self.watch(idle_prompt.describe)
        idle_prompt.wait_for_output(">")


def account(name, popen, errors):
    """Whether a program runs or how it ended, and the last lines that it wrote to the file of its errors."""
    code = popen.poll()
    if code is None:
        state = "is still running"
    else:
        state = f"has ended with exit code {code}" if code >= 0 else f"was killed by signal {-code}"
    return f"{name} (process {popen.pid}) {state}{_last_lines(errors, 'its errors')}"


def _last_lines(path, title):
    try:
        lines = path.read_text(errors="replace").splitlines()
    except OSError:
        return f"; {title}: none kept"
    if not lines:
        return f"; {title}: none"
    cut = f" (the last {ERROR_LINES_SHOWN} of {len(lines)})" if len(lines) > ERROR_LINES_SHOWN else ""
    return f"; {title}{cut}:\n" + "\n".join(f"    {line}" for line in lines[-ERROR_LINES_SHOWN:])


def _link(link, target, undo):
    link.symlink_to(Path(target).resolve())
    undo.callback(link.unlink)


class SandboxTest(unittest.TestCase):
    """An end-to-end test. A class that sets BITS to 32 runs the 32-bit programs."""

    BITS = 64

    def sandbox(self, **options):
        return self.enterContext(Sandbox(self.BITS, **options))
