import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pytest

import amort
from conftest import run_program, ticks_while
from seeded_loans import seeded_lines


@pytest.fixture(scope="module")
def mixed_lines():
    return seeded_lines(2026, 4000)


def test_batch_equals_the_program_record_for_record(program, tmp_path, mixed_lines):
    expected = run_program(program, mixed_lines, tmp_path)
    assert list(amort.batch(mixed_lines, jobs=4)) == expected
    assert any("fields" in record for record in expected)


def test_one_thread_and_several_give_the_same_records(mixed_lines):
    one = list(amort.batch(mixed_lines[:1500], jobs=1))
    assert list(amort.batch(mixed_lines[:1500], jobs=7)) == one
    assert list(amort.batch(mixed_lines[:1500])) == one


def test_lines_as_a_file_gives_them_with_line_ends_bytes_or_text(tmp_path, mixed_lines):
    lines = mixed_lines[:300]
    path = tmp_path / "book.tsv"
    path.write_text("".join(line + "\r\n" for line in lines), encoding="utf-8")
    expected = list(amort.batch(lines, jobs=2))
    with open(path, encoding="utf-8", newline="") as text:
        assert list(amort.batch(text, jobs=2)) == expected
    with open(path, "rb") as binary:
        assert list(amort.batch(binary, jobs=3)) == expected


@pytest.mark.parametrize("lines", [
    ["\ufeff1000\t.1\t1\t1\t2020", "2000\t.1\t1\tJAN"],
    ["1000\t.1\t1\t1\t2020", "", "   \t ", "# a comment", "2000\t.1\t1\tJAN"],
    ["1000\t.1\t1\t1\t2020\r", "9" * 2000 + "\t.1\t1\t1", "1\t2\t" + "3" * 300 + "\t4"],
    ["\t\t\t\t\t\t", "1000\t.1\t1\t1\t2020\t\t", "#1000\t.1\t1\t1", " " * 2000,
     "#" + "9" * 2000],
], ids=["byte order mark", "blank and comment lines", "CR and long lines", "tabs only"])
def test_odd_lines_are_read_as_the_program_reads_its_file(program, tmp_path, lines):
    assert list(amort.batch(lines)) == run_program(program, lines, tmp_path)


def test_ids_are_echoed_as_the_program_echoes_them(program, tmp_path):
    lines = seeded_lines(7, 1500, ids=True)
    records = list(amort.batch(lines, jobs=3, ids=True))
    assert records == run_program(program, lines, tmp_path, "--id")
    assert [record["id"] for record in records] == [line.split("\t", 1)[0] for line in lines]


def test_the_input_is_read_in_chunks_as_records_are_taken():
    taken = 0

    def endless():
        nonlocal taken
        for number in itertools.count():
            taken += 1
            yield f"{1000 + number}\t.1\t1\t1\t2020"

    first = list(itertools.islice(amort.batch(endless(), jobs=2), 10))
    assert [record["loan"] for record in first] == list(range(1, 11))
    assert taken < 1000


def test_start_numbers_the_lines():
    records = amort.batch(["1000\t.1\t1\t1\t2020", "x"], start=41)
    assert [record["loan"] for record in records] == [41, 42]


def test_other_python_threads_run_while_the_loans_are_computed():
    # Three loans of 20,000 years: a few hundred milliseconds of computing on one thread.
    lines = ["100000\t.001\t20000\t1\t2020"] * 3
    # The interpreter's lock is free while the loans are computed, record after record.
    records, ticks = ticks_while(lambda: list(amort.batch(lines, jobs=1)))
    assert [len(record["rows"]) for record in records] == [240000] * 3
    assert ticks >= 50


def threads_of_this_process():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))


def eventually(condition, patience=30.0):
    """Whether `condition` comes true within `patience` seconds: a limit against a hang, for
    what other threads bring about."""
    give_up = time.monotonic() + patience
    while not condition() and time.monotonic() < give_up:
        time.sleep(0.001)
    return condition()


def test_an_abandoned_batch_ends_its_threads():
    before = threads_of_this_process()
    records = amort.batch(["100000\t.1\t30\t1\t2020"] * 2000, jobs=4)
    next(records)
    # The batch's threads start one after the other while the first ones already work.
    assert eventually(lambda: threads_of_this_process() == before + 4)
    records.close()
    assert threads_of_this_process() == before


@pytest.mark.parametrize("jobs", [0, -1, 1.5, True, 1025])
def test_jobs_must_be_a_count_of_threads(jobs):
    with pytest.raises(ValueError):
        next(amort.batch(["1000\t.1\t1\t1"], jobs=jobs))


@pytest.mark.parametrize("start", [1, 2, 1000])
def test_a_byte_order_mark_starts_the_input_whatever_its_first_number(start):
    [record] = amort.batch(["\ufeff1000\t.1\t1\t1\t1990"], start=start)
    assert record["loan"] == start and "error" not in record


class _Fault(Exception):
    pass


def _raising(at):
    def lines():
        for number in itertools.count(1):
            if number == at:
                raise _Fault(f"the book ends at line {number}")
            yield f"{1000 + number}\t.1\t1\t1\t1990"
    return lines()


def _with(at, item):
    lines = [f"{1000 + number}\t.1\t1\t1\t1990" for number in range(1, 300)]
    lines[at - 1] = item
    return lines


@pytest.mark.parametrize("jobs", [1, 2, 8])
@pytest.mark.parametrize("lines, fault, text", [
    (lambda: _raising(150), _Fault, "line 150"),
    (lambda: _with(150, None), TypeError, "line 150 is NoneType, not str or bytes"),
    (lambda: _with(150, 1000), TypeError, "line 150 is int, not str or bytes"),
    (lambda: _with(150, "\ud800"), ValueError, "line 150 is not text that UTF-8 can hold"),
], ids=["generator raises", "None", "int", "lone surrogate"])
def test_a_fault_of_the_input_comes_after_the_records_before_it(jobs, lines, fault, text):
    records = []
    with pytest.raises(fault, match=text):
        for record in amort.batch(lines(), jobs=jobs):
            records.append(record)
    assert [record["loan"] for record in records] == list(range(1, 150))


def test_a_file_in_binary_is_read_as_the_program_reads_it(program, tmp_path):
    path = tmp_path / "book.tsv"
    path.write_bytes(b"\xef\xbb\xbfL\xe9on\t1000\t.1\t1\t1\t1990\r\n"
                     b"M\xc3\xbcller\t2000\t.1\t1\tJAN\rCR\t3000\t.1\t1\t1\n")
    done = subprocess.run([program, "--format", "json", "--id", "--batch", str(path)],
                          stdout=subprocess.PIPE, check=True)
    expected = [json.loads(line) for line in done.stdout.decode().splitlines()]
    assert [record["id"] for record in expected] == ["L\u0398on", "M\u00fcller", "CR"]
    with open(path, "rb") as binary:
        assert list(amort.batch(binary, ids=True)) == expected
    with open(path, encoding="utf-8", errors="surrogateescape", newline="") as text:
        assert list(amort.batch(text, ids=True)) == expected


# Starting threads fails beyond a process limit or an address-space limit: the batch still gives
# every record, or says clearly that it could not start, and never hangs.
_LIMITED_BATCH = """
import amort
lines = ["1000\\t.1\\t1\\t1\\t1990"] * 50
print(len(list(amort.batch(lines, jobs={jobs}))))
"""


def _unshared_user_id():
    """A user id that owns no process: a limit on processes counts every process of its user,
    so under nobody's id the other tests that run as nobody at the same time would use up the
    limit. Ids from 200,000 on have no account here; the test's own process id keeps two runs of
    the suite apart."""
    return 200000 + os.getpid() % 100000


def _run_limited(limit, jobs, as_own_user, package):
    command = ["bash", "-c", f"ulimit {limit} && exec /usr/bin/python3 -c '{_LIMITED_BATCH.format(jobs=jobs)}'"]
    if as_own_user:
        user = _unshared_user_id()
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                          env={**os.environ, "PYTHONPATH": package}, check=False)


@pytest.fixture(scope="module")
def reachable_package():
    """The built package copied where any user can read it: the suite may run from a home
    folder that only its owner can enter."""
    folder = tempfile.mkdtemp(prefix="amort-package-")
    os.chmod(folder, 0o755)
    shutil.copytree(os.path.dirname(amort.__file__), os.path.join(folder, "amort"),
                    ignore=shutil.ignore_patterns("__pycache__"))
    yield folder
    shutil.rmtree(folder)


@pytest.mark.parametrize("limit, jobs, as_own_user", [
    ("-v 4000000", 1000, False),
    ("-u 3", 8, True),
], ids=["address space", "process count"])
def test_a_batch_that_cannot_start_all_its_threads_still_ends(limit, jobs, as_own_user,
                                                                 reachable_package):
    if as_own_user and os.geteuid() != 0:
        pytest.skip("the process limit is tested as a user of its own, which needs root")
    done = _run_limited(limit, jobs, as_own_user, reachable_package)
    assert done.returncode == 0, done.stderr.decode()
    assert done.stdout.decode().split() == ["50"]


@pytest.mark.parametrize("ids", [False, True], ids=["lines", "lines with ids"])
def test_figures_as_values_are_the_programs_figures_as_values(program, tmp_path, ids):
    lines = seeded_lines(23 + ids, 1500, ids=ids)
    options = ["--figures", "value", *(["--id"] if ids else [])]
    records = list(amort.batch(lines, ids=ids, figures="value"))
    assert records == run_program(program, lines, tmp_path, *options)
    assert any(isinstance(row["balance"], float) for record in records
               for row in record.get("rows", ()))


def test_figures_are_shown_or_values():
    with pytest.raises(ValueError):
        next(amort.batch(["1000\t.1\t1\t1"], figures="values"))


@pytest.mark.parametrize("line", [
    "1000\t.0001\t1700\t1\t1990",      # 20,400 payments: the rows listed again when read
    "1000\t.0001\t1666.6\tMAR\t1990",  # 19,999 payments: a list
    "1000\t.0001\t1666.75\t1\t1990",   # 20,001 payments
], ids=["1700 years", "just below the limit", "just above the limit"])
@pytest.mark.parametrize("figures", ["shown", "value"])
def test_a_long_loan_equals_the_programs_record(program, tmp_path, line, figures):
    expected = run_program(program, [line, "1000\t.1\t1\t1\t1990"], tmp_path,
                           "--figures", figures)
    records = list(amort.batch([line, "1000\t.1\t1\t1\t1990"], jobs=2, figures=figures))
    assert records == expected
    rows = records[0]["rows"]
    assert len(rows) == len(expected[0]["rows"]) > 19990
    assert isinstance(rows, amort.Rows) == (len(rows) > 20000)
    assert rows[0] == expected[0]["rows"][0] and rows[-1] == expected[0]["rows"][-1]
    assert list(rows) == expected[0]["rows"]


def test_a_batch_of_long_loans_ends_at_ctrl_c(tmp_path):
    script = tmp_path / "long.py"
    script.write_text("import amort\n"
                      "print('started', flush=True)\n"
                      "for record in amort.batch(['1000000\\t.00001\\t100000\\t1\\t1990'] * 8):\n"
                      "    print(sum(1 for _ in record['rows']), flush=True)\n")
    with subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=os.environ) as child:
        assert child.stdout.readline() == b"started\n"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        _, errors = child.communicate(timeout=60)
    assert child.returncode != 0 and b"KeyboardInterrupt" in errors


def test_records_follow_a_slow_producer_before_its_input_ends():
    produced = 0

    def slow_lines():
        nonlocal produced
        for number in range(1, 21):
            time.sleep(0.05)
            produced = number
            yield f"{1000 + number}\t.1\t1\t1\t1990"

    produced_at_record = [produced for _ in amort.batch(slow_lines(), jobs=2)]
    assert len(produced_at_record) == 20
    # The first record comes while the producer is still writing, not at the end of its input:
    # a second of lines after it on a loaded machine.
    assert produced_at_record[0] < 20
