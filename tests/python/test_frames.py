import itertools
import time

import numpy
import pandas
import pytest

import amort
from conftest import ticks_while
from frame_checks import FIGURES, check_loans, check_rows, program_records
from seeded_loans import seeded_lines

# Lines no seeded book has: odd years, a long and a short schedule, the year past 9999.
ODD_LINES = ["1000\t.1\t2\t1\t1.5E3", "1000\t.1\t2\t1\t0012", "1000\t.1\t3\t12\t9998",
             "1000\t.1\t1\t2.5\t-5", "1E36\t12\t10\t1\t2020", "1000\t.1\t2.55\t1\t2020"]


@pytest.fixture(scope="module", params=[False, True], ids=["lines", "lines with ids"])
def book(request):
    ids = request.param
    return ids, seeded_lines(1919 + ids, 3000, ids=ids) + (
        [f"odd {n}\t{line}" for n, line in enumerate(ODD_LINES)] if ids else ODD_LINES)


def test_frames_hold_the_programs_values_bit_for_bit_and_its_errors(program, tmp_path, book):
    ids, lines = book
    records = program_records(program, tmp_path, lines, ids)
    loans, rows = amort.frames(lines, ids=ids, shown=True)
    check_loans(loans, records, ids)
    check_rows(rows, records, ids)
    kinds = set(loans["error"].dropna())
    assert {"?Redo from start", "Overflow", "answer too long", "invalid month",
            "Division by zero", "wrong number of fields"} <= kinds


def test_one_thread_and_the_default_give_the_same_frames(book):
    ids, lines = book
    for one, default in zip(amort.frames(lines, jobs=1, ids=ids),
                            amort.frames(lines, ids=ids)):
        pandas.testing.assert_frame_equal(one, default)


def test_a_figures_shown_text_is_its_csv_text(book):
    ids, lines = book
    _, rows = amort.frames(lines[:600], ids=ids, shown=True)
    records = amort.batch(lines[:600], ids=ids)
    listed = [row for record in records for row in record.get("rows", ())]
    for name in FIGURES:
        plain = [f"{value:.2f}" for value in rows[name]]
        texts = [text if shown is None else shown
                 for text, shown in zip(plain, rows[name + "_shown"])]
        assert texts == [row[name] for row in listed], name
    assert rows["balance_shown"].notna().any()


def test_frames_in_pieces_are_the_frames_whole(book):
    ids, lines = book
    loans, rows = amort.frames(lines, ids=ids)
    pieces = list(amort.iter_frames(lines, ids=ids, rows_per_frame=20000))
    assert len(pieces) > 5
    assert all(len(piece_rows) <= 20000 or len(piece_loans) == 1
               for piece_loans, piece_rows in pieces)
    for whole, part in ((loans, [p[0] for p in pieces]), (rows, [p[1] for p in pieces])):
        joined = pandas.concat(part, ignore_index=True)
        if ids:  # each piece has the categories of its own ids
            joined["id"] = joined["id"].astype(object)
            whole = whole.assign(id=whole["id"].astype(object))
        pandas.testing.assert_frame_equal(joined, whole, check_categorical=False)


def numpy_owner(array):
    while isinstance(array, numpy.ndarray):
        array = array.base
    return array


def test_the_columns_are_the_engines_buffers_not_copies():
    loans, rows = amort.frames(["100000\t.1\t30\t1\t2020"] * 3)
    for column in (rows["balance"], rows["number"], rows["month"], loans["payment"]):
        assert type(numpy_owner(column.to_numpy())).__name__ == "PyCapsule"
    assert numpy_owner(rows["year"].array._data) is not None


def test_no_lines_give_empty_frames_with_every_column():
    loans, rows = amort.frames([], ids=True, shown=True)
    full_loans, full_rows = amort.frames(["x\t1000\t.1\t1\t1"], ids=True, shown=True)
    assert (len(loans), len(rows)) == (0, 0)
    assert list(loans.dtypes.astype(str).items()) == list(full_loans.dtypes.astype(str).items())
    assert list(rows.columns) == list(full_rows.columns)


def test_breaking_out_of_iter_frames_stops_reading_and_ends_the_threads():
    taken = 0

    def endless():
        nonlocal taken
        for number in itertools.count():
            taken += 1
            yield f"{1000 + number}\t.1\t30\t1\t2020"

    before = threads_of_this_process()
    pieces = amort.iter_frames(endless(), jobs=3, rows_per_frame=10000)
    loans, rows = next(pieces)
    assert list(loans["loan"]) == list(range(1, 28)) and len(rows) == 27 * 360
    assert threads_of_this_process() == before + 3
    pieces.close()
    assert threads_of_this_process() == before
    read = taken
    time.sleep(0.05)
    assert taken == read < 3 * 256 + 30


def threads_of_this_process():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))


def test_other_python_threads_run_while_the_frames_are_filled():
    # Three loans of 20,000 years: a few hundred milliseconds of computing on one thread.
    lines = ["100000\t.001\t20000\t1\t2020"] * 3
    (_, rows), ticks = ticks_while(lambda: amort.frames(lines, jobs=1))
    assert len(rows) == 720000
    assert ticks >= 50


@pytest.mark.parametrize("options", [{"jobs": 0}, {"jobs": 1.5}, {"rows_per_frame": 0},
                                     {"start": -1}, {"rows_per_frame": True}],
                         ids=["no jobs", "part of a job", "no rows", "negative start",
                              "rows as a truth value"])
def test_counts_must_be_whole_numbers(options):
    with pytest.raises(ValueError):
        next(amort.iter_frames(["1000\t.1\t1\t1"], **options))


@pytest.mark.parametrize("answers", [
    ("100000", ".10", "30", "1", "2020"), ("5000000", ".1", "1", "1", "2020"),
    ("1E12", ".1", "1", "1", "2020"), ("8305.5", ".1", "30", "MAR", "1986"),
    ("1000", ".1", "2", "1", "1.5E3"),
], ids=["30 years with ties of cents", "wide balances", "wide figures", "another 30 years",
        "odd year"])
def test_to_pandas_from_the_columns_is_the_frame_of_the_rows(answers):
    loan = amort.schedule(*answers)
    pandas.testing.assert_frame_equal(loan.to_pandas(), amort.rows_frame([loan]))
    pandas.testing.assert_frame_equal(loan._replace(number=9).to_pandas(),
                                      amort.rows_frame([loan._replace(number=9)]))


def public_names(module):
    for name in module.__all__:
        value = getattr(module, name)
        if callable(value):
            yield f"{module.__name__}.{name}", value
            for member, method in vars(value).items() if isinstance(value, type) else ():
                if not member.startswith("_") and callable(method):
                    yield f"{module.__name__}.{name}.{member}", method


def test_every_public_function_and_class_says_what_it_does():
    import amort.dask

    undocumented = [name for module in (amort, amort.dask) for name, value in public_names(module)
                    if not (value.__doc__ or "").strip()]
    assert undocumented == []
    assert "rows_per_frame" in amort.iter_frames.__doc__ and "shown" in amort.frames.__doc__


@pytest.mark.parametrize("lines", [
    ["\ufeff1000\t.1\t1\t1\t2020", "2000\t.1\t1\tJAN"],
    ["1000\t.1\t1\t1\t2020", "", "   \t ", "# a comment", "2000\t.1\t1\tJAN"],
    ["1000\t.1\t1\t1\t2020\r", "9" * 2000 + "\t.1\t1\t1", "1\t2\t" + "3" * 300 + "\t4"],
    ["1000\t.1\t1\t1\r2000\t.1\t1\t1", b"3000\t.1\t1\t1\r\n", b"\xff\t.1\t1\t1\n"],
], ids=["byte order mark", "blank and comment lines", "CR and long lines", "line ends inside"])
def test_odd_lines_are_read_as_the_batch_reads_them(lines):
    loans, rows = amort.frames(lines, start=3)
    records = list(amort.batch(lines, start=3))
    assert list(loans["loan"]) == [record["loan"] for record in records]
    assert [None if pandas.isna(text) else text for text in loans["error"]] == [
        record.get("error") for record in records]
    assert len(rows) == sum(len(record.get("rows", ())) for record in records)


def test_an_item_that_is_not_a_line_is_refused_by_its_line():
    with pytest.raises(TypeError, match="line 3"):
        amort.frames(["1000\t.1\t1\t1", "2000\t.1\t1\t1", 3000])
