"""Loan amortization schedules to the cent, as the amort program computes them.

    >>> import amort
    >>> loan = amort.schedule("100000", ".10", "30", "1", "2020")
    >>> loan.payment, loan.rows[0].interest, loan.rows[0].interest_value
    ('877.57', '833.33', 833.3300170898438)

The answers are taken as the program's prompts take them (text; an int or a float is taken as its
repr). Every figure comes both as shown (text) and as its exact value: the program's numbers are
all exactly Python floats, so the float is the figure itself.
"""

import json
import os
from typing import Iterable, Iterator, NamedTuple, Optional, Union

from . import _core
from ._frames import frames, iter_frames

__version__ = _core.version

__all__ = [
    "Error", "Refused", "InvalidMonth", "FatalError", "Loan", "Row",
    "schedule", "batch", "frames", "iter_frames", "rows_frame", "__version__",
]

Answer = Union[str, bytes, int, float]


class Error(Exception):
    """A loan without a complete schedule. str() is the program's one-line report."""


class Refused(Error):
    """An answer the prompt does not take: `message` is "?Redo from start", "Overflow" or
    "answer too long", `field` the answer's name ("amount", "rate", "term", "month", "year")."""

    def __init__(self, field: str, message: str, description: str):
        super().__init__(field, message, description)
        self.field = field
        self.message = message

    def __str__(self):
        return self.args[2]


class InvalidMonth(Error):
    """A month the entry does not take: the program beeps `beeps` times and asks again."""

    def __init__(self, beeps: int, description: str):
        super().__init__(beeps, description)
        self.beeps = beeps

    def __str__(self):
        return self.args[1]


class FatalError(Error):
    """A step of the computation failed: `message` ("Division by zero", "Overflow", ...),
    `step` (510; None for an endless schedule), `rows` made before it, `loan` the loan with its
    summary when the failure came after it (else None)."""

    def __init__(self, message: str, step: Optional[int], description: str,
                 rows: tuple = (), loan: Optional["Loan"] = None):
        super().__init__(message, step, description, rows, loan)
        self.message = message
        self.step = step
        self.rows = rows
        self.loan = loan

    def __str__(self):
        return self.args[2]


class Row(NamedTuple):
    """One payment: the texts as the listing shows them (without leading blanks) and the exact
    values of the figures."""
    number: str
    month: str
    year: str
    interest: str
    principal: str
    balance: str
    total_interest: str
    number_value: float
    interest_value: float
    principal_value: float
    balance_value: float
    total_interest_value: float

    def record(self) -> dict:
        """The row as amort-schedule's JSON shows it."""
        return dict(zip(_ROW_KEYS, self[:7]))


_ROW_KEYS = ("number", "month", "year", "interest", "principal", "balance", "total_interest")
_FIGURES = ("number", "interest", "principal", "balance", "total_interest")


class Loan(NamedTuple):
    """A loan's summary figures as shown, their exact values, and its rows."""
    amount: str
    rate: str
    term: str
    payment: str
    amount_value: float
    rate_value: float  # the annual rate as a fraction: 0.1 for "10"
    term_value: float
    payment_value: float
    rows: tuple
    number: int = 1  # the line of a batch

    def record(self) -> dict:
        """The loan as a record of amort-schedule's JSON Lines."""
        return {"loan": self.number, "amount": self.amount, "rate": self.rate,
                "term": self.term, "payment": self.payment,
                "rows": [row.record() for row in self.rows]}

    def to_pandas(self):
        """The rows as a DataFrame: amort-schedule's CSV columns, the figures as float64 and each
        figure's text beside it in <figure>_shown where the text is not the figure's plain form
        (None elsewhere): the "%" forms of figures too wide for the listing."""
        return rows_frame([self])


def _answer_text(answer: Answer, name: str) -> str:
    if isinstance(answer, (str, bytes)):
        return answer
    if isinstance(answer, bool) or not isinstance(answer, (int, float)):
        raise TypeError(f"{name} must be str, bytes, int or float, not {type(answer).__name__}")
    return repr(int(answer)) if isinstance(answer, int) else repr(float(answer))


def _loan(summary, rows, number) -> Optional[Loan]:
    if summary is None:
        return None
    texts, values = summary
    return Loan(*texts, *values, rows, number)


def _raise_error(error, summary, rows, number):
    kind, message, description, field, beeps, step, _fields = error
    if kind in ("refused", "overflow", "too_long"):
        raise Refused(field, message, description)
    if kind == "invalid_month":
        raise InvalidMonth(beeps, description)
    raise FatalError(message, step if kind == "fatal" else None, description, rows,
                     _loan(summary, rows, number))


def _from_record(record) -> Loan:
    number, summary, rows, error = record
    rows = tuple(Row._make(row) for row in rows)
    if error is not None:
        _raise_error(error, summary, rows, number)
    return _loan(summary, rows, number)


def schedule(amount: Answer, rate: Answer, years: Answer, month: Answer,
             year: Optional[Answer] = None) -> Loan:
    """The loan of these answers, converted exactly as the program's prompts convert them.

    `rate` is a fraction (.10 for 10%), `month` a number or an upper-case name (JAN, DECEMBER),
    `year` four digits or None for the current year. Raises Refused, InvalidMonth or FatalError
    with the program's own texts."""
    answers = [_answer_text(value, name) for value, name in
               ((amount, "amount"), (rate, "rate"), (years, "years"), (month, "month"))]
    answers.append("" if year is None else _answer_text(year, "year"))
    return _from_record(_core.compute(*answers))


def _jobs(jobs: Optional[int]) -> int:
    if jobs is None:
        return os.cpu_count() or 1
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1:
        raise ValueError("jobs is a number of threads from 1 up")
    return jobs


def _chunks(items: Iterable, size: int) -> Iterator[list]:
    source = iter(items)
    while True:
        chunk = []
        for item in source:
            chunk.append(item)
            if len(chunk) == size:
                break
        if not chunk:
            return
        yield chunk


# Loans per thread and chunk: enough that every thread stays busy to the chunk's end, few
# enough that memory stays small.
_LOANS_PER_THREAD = 32


def _run_chunks(run: "_core.BatchRun", chunks: Iterator[list], start, number: int = 1):
    """Results of every chunk in order, the first numbered `number`; the threads compute one
    chunk while the caller takes the results of the one before and the next chunk is read."""
    pending = next(chunks, None)
    if pending is not None:
        start(pending, number)
    while pending is not None:
        number += len(pending)
        following = next(chunks, None)
        results = run.finish()
        if following is not None:
            start(following, number)
        pending = following
        yield from results


def batch(lines: Iterable[Union[str, bytes]], jobs: Optional[int] = None, ids: bool = False,
          start: int = 1) -> Iterator[dict]:
    """The records of amort-schedule --batch --format json for these lines, as parsed JSON, in
    input order.

    Each item is one line (str or bytes), read as amort-schedule reads a line of its file: the
    five answers separated by tabs (four fields: the year is empty), a CR LF or LF at its end
    dropped; with `ids`, the first field is the loan's id, given as "id". A blank line or one
    starting with "#" gives no record but still counts: "loan" is the line's number, the first
    line's being `start`. The loans are computed on `jobs` threads (default: all cores) outside
    the interpreter's lock, the input read in chunks as the records are taken, so memory does not
    grow with the input.
    """
    run = _core.BatchRun(_jobs(jobs), ids, True)
    chunks = _chunks(lines, run.threads * _LOANS_PER_THREAD)
    for text in _run_chunks(run, chunks, run.start_lines, start):
        if text is not None:
            yield json.loads(text)


def _answer_texts(loan: tuple) -> tuple:
    amount, rate, years, month, year = loan
    return (_answer_text(amount, "amount"), _answer_text(rate, "rate"),
            _answer_text(years, "years"), _answer_text(month, "month"),
            "" if year is None else _answer_text(year, "year"))


def _records(answers: Iterable[tuple], jobs: Optional[int] = None,
             start: int = 1) -> Iterator[tuple]:
    """The engine's record of each (amount, rate, years, month, year), in order, computed on
    threads as batch() computes its lines: (number, summary, rows, error)."""
    run = _core.BatchRun(_jobs(jobs), False, False)
    chunks = _chunks(map(_answer_texts, answers), run.threads * _LOANS_PER_THREAD)
    return _run_chunks(run, chunks, run.start_answers, start)


# The figure columns of a frame, with the decimals of their plain form.
_FIGURE_PLACES = {"number": 0, "interest": 2, "principal": 2, "balance": 2, "total_interest": 2}


def _frame(loans: Iterable[tuple], with_ids: bool):
    """A DataFrame of the rows of (number, id, rows, error) entries: the CSV columns, figures as
    float64, each figure's text in <figure>_shown where it is not the figure's plain form (the
    "%" forms; None elsewhere), and a failed loan's report in an "error" row after its rows."""
    import pandas

    names = ("id", "loan", *_ROW_KEYS, *(f + "_shown" for f in _FIGURES), "error")
    columns = {name: [] for name in names}

    def add(loan_id, number, texts, values, error):
        columns["id"].append(loan_id)
        columns["loan"].append(number)
        columns["error"].append(error)
        figures = dict(zip(_FIGURES, values))
        for name, text in zip(_ROW_KEYS, texts):
            if name not in figures:
                columns[name].append(text)
                continue
            value = figures[name]
            columns[name].append(value)
            plain = text is None or text == f"{value:.{_FIGURE_PLACES[name]}f}"
            columns[name + "_shown"].append(None if plain else text)

    no_texts = (None,) * len(_ROW_KEYS)
    no_values = (float("nan"),) * len(_FIGURES)
    for number, loan_id, rows, error in loans:
        for row in rows:
            add(loan_id, number, row[:7], row[7:], None)
        if error is not None:
            add(loan_id, number, no_texts, no_values, error)
    dtypes = {name: "float64" for name in _FIGURES}
    dtypes["loan"] = "int64"
    frame = pandas.DataFrame({name: pandas.Series(columns[name], dtype=dtypes.get(name, object))
                              for name in names})
    return frame if with_ids else frame.drop(columns="id")


def rows_frame(loans: Iterable[Loan]):
    """The rows of these loans as one DataFrame (see Loan.to_pandas)."""
    return _frame(((loan.number, None, loan.rows, None) for loan in loans), with_ids=False)
