import json
import os
import subprocess
import sys
import threading
import time

import pytest

sys.path.insert(0, os.path.dirname(__file__))

PROGRAM = os.environ.get("AMORT_PROGRAM_AMORT_SCHEDULE", "")


@pytest.fixture(scope="session")
def program():
    if not os.access(PROGRAM, os.X_OK):
        pytest.fail(f"AMORT_PROGRAM_AMORT_SCHEDULE is not a program: {PROGRAM!r}")
    return PROGRAM


def run_program(program, lines, tmp_path, *options):
    """The JSON records of amort-schedule --batch for these lines, read from a file."""
    batch = tmp_path / "batch.tsv"
    batch.write_bytes(("\n".join(lines) + "\n").encode())
    done = subprocess.run([program, "--format", "json", *options, "--batch", str(batch)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    assert done.returncode in (0, 1), done.stderr.decode()
    return [json.loads(line) for line in done.stdout.decode().splitlines()]



def ticks_while(work):
    """What work() returns, and how many times another Python thread ticked (once a millisecond
    at most) while it ran: many ticks when the interpreter's lock is free meanwhile."""
    running = threading.Event()
    done = threading.Event()
    ticks = 0

    def ticker():
        nonlocal ticks
        while not done.is_set():
            if running.is_set():
                ticks += 1
            time.sleep(0.001)

    thread = threading.Thread(target=ticker)
    thread.start()
    running.set()
    try:
        result = work()
    finally:
        running.clear()
        done.set()
        thread.join()
    return result, ticks
