"""The boot-time program as it ships."""

from tests.harness import pe
from tests.harness.sandbox import SandboxTest
from tools.build import output_folder

NATIVE_PROGRAM_RESOURCE = 1153


class CarriedProgramTest(SandboxTest):
    BITS = 32

    def test_it_needs_nothing_but_ntdll_and_korvane_carries_exactly_that_file(self):
        native, korvane = (output_folder(self.BITS) / "bin" / name for name in ("KrNative.exe", "Korvane.exe"))
        headers = pe.read_headers(native)
        self.assertEqual((headers.is_32_bit, headers.subsystem, set(headers.imports)),
                         (True, pe.SUBSYSTEM_NATIVE, {"ntdll.dll"}))
        self.assertEqual(pe.read_resource(korvane, pe.RT_RCDATA, NATIVE_PROGRAM_RESOURCE), native.read_bytes())
