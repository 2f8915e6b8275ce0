"""The records of a batch as pandas DataFrames, built from the columns the batch's threads fill.

The engine writes every value into numpy arrays outside the interpreter's lock; the frames take
those arrays over as they are. The only Python objects made are the few texts: the distinct ids
of a frame, and with `shown` the figures' texts that are not their plain form.
"""

import itertools
import os
from typing import Iterable, Iterator, Optional, Tuple, Union

import numpy

from . import _core

Line = Union[str, bytes]

# Lines read from the input and computed up to their rows at a time, per thread: first a few, so
# that the threads start soon, then twice as many each time up to the most.
_FIRST_LINES_PER_THREAD = 16
_LINES_PER_THREAD = 256
# The rows of a frame of iter_frames when the caller does not say.
_ROWS_PER_FRAME = 1 << 20

_ERROR_TEXTS = list(_core.error_texts)
_ERROR_FIELDS = list(_core.error_fields)
_FIGURES = ("interest", "principal", "balance", "total_interest")


def _threads(jobs: Optional[int]) -> int:
    if jobs is None:
        return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (
            os.cpu_count() or 1)
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1:
        raise ValueError("jobs is a number of threads from 1 up")
    return jobs


def _count(value, name: str, least: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or value < least:
        raise ValueError(f"{name} is a whole number from {least} up")
    return value


def _nullable(values_and_missing):
    import pandas

    values, missing = values_and_missing
    return pandas.arrays.IntegerArray(values, missing)


def _coded(codes, texts):
    import pandas

    return pandas.Categorical.from_codes(codes, categories=texts)


def _shown(rows_and_texts, length: int):
    """A column of texts where there are some, None elsewhere."""
    rows, texts = rows_and_texts
    column = numpy.empty(length, dtype=object)  # every cell None
    if len(rows):
        column[rows] = texts
    return column


def _frame(columns: dict):
    import pandas

    # copy=False: the arrays stay the engine's buffers instead of being gathered into blocks.
    return pandas.DataFrame(columns, copy=False)


def _loans_frame(arrays: dict, ids: Optional[list]):
    columns = {"loan": arrays["loan"]}
    if ids is not None:
        columns["id"] = _coded(arrays["id"], ids)
    for name in ("amount", "rate", "term", "payment"):
        columns[name] = arrays[name]
    columns["error"] = _coded(arrays["error"], _ERROR_TEXTS)
    columns["field"] = _coded(arrays["field"], _ERROR_FIELDS)
    for name in ("beeps", "step", "fields"):
        columns[name] = _nullable(arrays[name])
    return _frame(columns)


def _rows_frame(arrays: dict, ids: Optional[list], shown: bool):
    columns = {"loan": arrays["loan"]}
    if ids is not None:
        columns["id"] = _coded(arrays["id"], ids)
    columns["number"] = arrays["number"]
    columns["month"] = arrays["month"]
    columns["year"] = _nullable(arrays["year"])
    for name in _FIGURES:
        columns[name] = arrays[name]
    if shown:
        length = len(arrays["loan"])
        for name in ("number", *_FIGURES, "year"):
            columns[name + "_shown"] = _shown(arrays[name + "_shown"], length)
    return _frame(columns)


def _frames_of(arrays: dict, ids: bool, shown: bool):
    texts = arrays["ids"] if ids else None
    return _loans_frame(arrays["loans"], texts), _rows_frame(arrays["rows"], texts, shown)


def _line_chunks(lines: Iterable[Line], first: int, most: int) -> Iterator[list]:
    source = iter(lines)
    size = first
    while True:
        chunk = list(itertools.islice(source, size))
        if not chunk:
            return
        yield chunk
        size = min(2 * size, most)


def _fed(run, lines: Iterable[Line], start: int) -> Iterator[None]:
    """Adds the lines to the run a chunk at a time; yields after each. An item that is not a line
    (str or bytes) raises, naming its line as the lines were counted from `start`."""
    number = start
    for chunk in _line_chunks(lines, run.threads * _FIRST_LINES_PER_THREAD,
                              run.threads * _LINES_PER_THREAD):
        taken = run.add_lines(chunk)
        if taken < len(chunk):
            from . import _item_fault

            raise _item_fault(chunk[taken], number + taken)
        number += len(chunk)
        yield


def iter_frames(lines: Iterable[Line], jobs: Optional[int] = None, ids: bool = False,
                shown: bool = False, start: int = 1,
                rows_per_frame: int = _ROWS_PER_FRAME) -> Iterator[Tuple["object", "object"]]:
    """The pairs (loans, rows) of frames() a few loans at a time, as they are computed: each pair
    holds the next loans, whole, with at most `rows_per_frame` rows together (a loan with more is
    a pair of its own) and at most as many loans. The input is read as the pairs are taken, so
    memory stays within about one pair and the rows of the lines read at a time (256 a thread)
    whatever the number of lines (an endless iterator works), and breaking out of the loop stops
    the work."""
    first = _count(start, "start", 0)
    most = _count(rows_per_frame, "rows_per_frame", 1)
    run = _core.FrameRun(_threads(jobs), bool(ids), bool(shown), first, most)
    for _ in _fed(run, lines, first):
        for _ in range(run.ended_frames):
            yield _frames_of(run.next_frame(), ids, shown)
    while run.pending_loans:
        yield _frames_of(run.next_frame(), ids, shown)


def frames(lines: Iterable[Line], jobs: Optional[int] = None, ids: bool = False,
           shown: bool = False, start: int = 1):
    """The records of amort-schedule --batch for these lines as two pandas DataFrames,
    (loans, rows), filled by `jobs` threads (default: every core this process may use) outside
    the interpreter's lock: no Python object is made per row or figure.

    The lines are read as amort.batch reads them (str or bytes, an open file, any iterable); with
    `ids` the first field of each is the loan's id. Errors never raise: they are rows of `loans`.

    loans, one row per line that holds a loan, in input order: loan (the line's number, the first
    being `start`), id (with `ids`; a categorical), amount, rate (the fraction), term, payment
    (float64, NaN where the loan has no summary), error (a categorical of the program's texts:
    "?Redo from start", "invalid month", "Division by zero", ...), field (the answer refused),
    beeps, step (the failing step, "line" in the JSON records) and fields (of a line with the
    wrong number), nullable integers; all empty where the loan has none.

    rows, one row per payment: loan, id (with `ids`, as in loans), number (int32), month (1 to
    12, int8), year (Int16: empty where the year's text is not a whole number, such as ".5E3"),
    interest, principal, balance, total_interest (float64). With `shown`, number_shown,
    interest_shown, ..., total_interest_shown hold a figure's text where it is not its value
    written to the cent (the number: whole), and year_shown the year's text where it is not the
    year's number; None elsewhere.

    Every figure is the program's exact 24-bit value: the float64 is the figure itself."""
    first = _count(start, "start", 0)
    run = _core.FrameRun(_threads(jobs), bool(ids), bool(shown), first)
    for _ in _fed(run, lines, first):
        pass
    return _frames_of(run.next_frame(), ids, shown)


# The listing's layout of rows (Loan.to_pandas, amort.dask.schedule_frame): the CSV columns, the
# month and year as their texts, the figures as float64 with their "%" forms beside them, and a
# failed loan's report in an "error" row after its rows.
_MONTH_TEXTS = numpy.array(["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT",
                            "NOV", "DEC"], dtype=object)
_LISTED_FIGURES = ("number", *_FIGURES)


def _year_texts(values_and_missing, year_shown, length: int):
    values, missing = values_and_missing
    distinct, where = numpy.unique(values, return_inverse=True)
    texts = numpy.array([str(year) for year in distinct.tolist()], dtype=object)[where]
    texts[missing] = None
    rows, shown = year_shown
    if len(rows):
        texts[rows] = shown
    return texts


def _listed_columns(rows: dict) -> dict:
    length = len(rows["loan"])
    columns = {"loan": rows["loan"], "number": rows["number"].astype(numpy.float64),
               "month": _MONTH_TEXTS[rows["month"].astype(numpy.intp) - 1],
               "year": _year_texts(rows["year"], rows["year_shown"], length)}
    for name in _FIGURES:
        columns[name] = rows[name]
    for name in _LISTED_FIGURES:
        columns[name + "_shown"] = _shown(rows[name + "_shown"], length)
    columns["error"] = numpy.empty(length, dtype=object)
    return columns


def _with_error_rows(columns: dict, loans: dict) -> dict:
    """The columns with a row for each failed loan's report, after the loan's rows, and a row
    for each loan without payments (number_shown "none", as amort-schedule's CSV has it), so
    that every loan has a row."""
    failed, reports = loans["descriptions"]
    unlisted = ~numpy.isin(loans["loan"], columns["loan"])
    unlisted[failed] = False
    if not len(failed) and not unlisted.any():
        return columns
    numbers = numpy.concatenate([loans["loan"][failed], loans["loan"][unlisted]])
    order = numpy.argsort(numbers, kind="stable")
    numbers = numbers[order]
    without = int(unlisted.sum())
    places = numpy.searchsorted(columns["loan"], numbers, side="right")
    fillers = {"loan": numbers,
               "error": numpy.array([*reports, *[None] * without], dtype=object)[order],
               "number_shown": numpy.array([*[None] * len(failed), *["none"] * without],
                                           dtype=object)[order]}
    inserted = {}
    for name, column in columns.items():
        filler = fillers.get(name)
        if filler is None:
            filler = numpy.full(len(numbers), numpy.nan if column.dtype.kind == "f" else None,
                                dtype=column.dtype)
        inserted[name] = numpy.insert(column, places, filler)
    return inserted


def _listing(arrays: dict, loan_ids=None):
    """The rows of a frame of FrameRun (with shown texts) in the listing's layout; with
    `loan_ids` (one a loan, in order), an "id" column first."""
    columns = _with_error_rows(_listed_columns(arrays["rows"]), arrays["loans"])
    if loan_ids is not None:
        place = numpy.searchsorted(arrays["loans"]["loan"], columns["loan"])
        columns = {"id": numpy.asarray(loan_ids, dtype=object)[place], **columns}
    return _frame(columns)


def _listing_of_answers(answers: list, start: int, jobs: int, loan_ids=None):
    """The listing of loans given by their answers (amount, rate, years, month, year: texts),
    numbered from `start`, on `jobs` threads (0: on this one)."""
    run = _core.FrameRun(jobs, False, True)
    run.add_answers([(*loan, "") for loan in answers], start)
    return _listing(run.next_frame(), loan_ids)
