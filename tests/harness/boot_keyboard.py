"""The keyboard that a native program finds while Windows starts. Its screen is the program's output."""

from tests.harness.waiting import wait_until

ESCAPE, ENTER, A, LEFT_SHIFT, SPACE, F1 = 0x01, 0x1C, 0x1E, 0x2A, 0x39, 0x3B
PRESS, RELEASE = 0, 1


class BootKeyboard:
    """Plugs a keyboard in as \\Device\\KeyboardClass<number>, for one run of a program."""

    def __init__(self, sandbox, number=0):
        self._sandbox = sandbox
        self._strokes = []
        sandbox.set_switch("keyboard", number)

    def strike(self, *make_codes):
        """Presses and releases each key, and waits until the program has read the last press."""
        self._strokes += [f"{code},{flags}" for code in make_codes for flags in (PRESS, RELEASE)]
        self._sandbox.set_switch("keys", " ".join(self._strokes))
        wait_until(lambda: self._delivered() >= len(self._strokes) - 1, "the keys to be read")

    def _delivered(self):
        return sum(call.startswith("key ") for call in self._sandbox.recorded_calls())
