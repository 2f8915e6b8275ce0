import itertools
import threading
import time

import pytest

import amort
from conftest import run_program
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
    computing = threading.Event()
    done = threading.Event()
    ticks = 0

    def ticker():
        nonlocal ticks
        while not done.is_set():
            if computing.is_set():
                ticks += 1
            time.sleep(0.001)

    thread = threading.Thread(target=ticker)
    thread.start()
    records = amort.batch(lines, jobs=1)
    computing.set()
    first = next(records)  # computes all three; the interpreter's lock is free meanwhile
    computing.clear()
    done.set()
    thread.join()
    assert len(first["rows"]) == 240000
    assert ticks >= 50


def threads_of_this_process():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))


def test_an_abandoned_batch_ends_its_threads():
    before = threads_of_this_process()
    records = amort.batch(["100000\t.1\t30\t1\t2020"] * 2000, jobs=4)
    next(records)
    assert threads_of_this_process() == before + 4
    records.close()
    assert threads_of_this_process() == before


@pytest.mark.parametrize("jobs", [0, -1, 1.5, True])
def test_jobs_must_be_a_count_of_threads(jobs):
    with pytest.raises(ValueError):
        next(amort.batch(["1000\t.1\t1\t1"], jobs=jobs))
