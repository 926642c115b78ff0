"""Tests wait for a condition, never for a time."""

import time

# Only a test that is about to fail waits this long, so it is generous enough for a heavily loaded machine.
PATIENCE_SECONDS = 90


def wait_until(condition, what, timeout=PATIENCE_SECONDS):
    """Returns the first true value of condition(); fails the test when none comes."""
    deadline = time.monotonic() + timeout
    while not (value := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.03)
    return value
