"""Polling with a deadline: the tests wait for what a person would see."""
import time


def wait_until(condition, timeout, what, interval=0.1):
    """Calls CONDITION until it returns a true value, which is returned.

    Raises TimeoutError naming WHAT (and the last value) after TIMEOUT seconds.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"waited {timeout} s for {what}; last saw {value!r}")
        time.sleep(interval)
