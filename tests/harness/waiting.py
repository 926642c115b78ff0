"""Tests wait for a condition, never for a time."""

import time
import traceback

# Only a test that is about to fail waits this long, so it is generous enough for a heavily loaded machine.
PATIENCE_SECONDS = 90

# What each live sandbox can tell of itself when a wait gives up: its programs, their ends and Wine's processes.
_witnesses = []


def wait_until(condition, what, timeout=PATIENCE_SECONDS, explain=None):
    """Returns the first true value of condition(); fails the test when none comes.

    explain() may add what the caller knows of the missing thing; the sandboxes add what they know of their programs.
    """
    deadline = time.monotonic() + timeout
    while not (value := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(gave_up(f"gave up waiting for {what}", explain))
        time.sleep(0.03)
    return value


def gave_up(message, explain=None):
    """The message of a failed wait, with what the caller and every live sandbox can tell of it."""
    parts = [message]
    for source in ([explain] if explain else []) + _witnesses:
        try:
            parts.append(source())
        except Exception:  # A witness that fails must not hide the failure that it was asked about.
            parts.append(f"(could not tell more: {traceback.format_exc(limit=1).strip()})")
    return "\n".join(part for part in parts if part)


def witness(describe):
    """Asks describe() for an account whenever a wait gives up, until the returned function is called."""
    _witnesses.append(describe)
    return lambda: _witnesses.remove(describe)
