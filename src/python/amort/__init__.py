"""Loan amortization schedules to the cent, as the amort program computes them.

    >>> import amort
    >>> loan = amort.schedule("100000", ".10", "30", "1", "2020")
    >>> loan.payment, loan.rows[0].interest, loan.rows[0].interest_value
    ('877.57', '833.33', 833.3300170898438)

The answers are taken as the program's prompts take them (text; an int, a numpy integer or an
integral float is its integer's text, another float its repr). Every figure comes both as shown (text) and as its exact value: the program's numbers are
all exactly Python floats, so the float is the figure itself.
"""

import collections.abc
import itertools
import json
import numbers
import os
import time
from typing import Iterable, Iterator, NamedTuple, Optional, Union

from . import _core, _frames, _loanframe
from ._frames import frames, iter_frames

__version__ = _core.version

__all__ = [
    "Error", "Refused", "InvalidMonth", "FatalError", "Loan", "Row", "Rows",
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
        return {key: getattr(self, key) for key in _ROW_KEYS}


_ROW_KEYS = ("number", "month", "year", "interest", "principal", "balance", "total_interest")
_FIGURES = ("number", "interest", "principal", "balance", "total_interest")
_core.use_row_type(Row)


def _row_values(row: Row) -> tuple:
    """The exact values of a row's figures, in the order of _FIGURES."""
    return tuple(getattr(row, name + "_value") for name in _FIGURES)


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
        (None elsewhere): the "%" forms of figures too wide for the listing. The frame is made
        from the columns the loan was computed into, the same that its rows were made from."""
        if not isinstance(self.rows, _Rows):  # a Loan made by hand: from its rows
            return rows_frame([self])
        return _loanframe.frame(self.rows.listing(), self.number)


class _Rows(tuple):
    """The rows of a loan that schedule() made, equal to the tuple of them, with the listing they
    were made from (its columns), so that to_pandas() makes the frame without a Python object a
    row. A copy or a pickle keeps the answers instead, and lists the loan again when asked."""

    answers: tuple

    def listing(self):
        made = self.__dict__.get("_listing")
        if made is None:
            made = self._listing = _core.list_loan(*self.answers)
        return made

    def __getstate__(self):
        return {"answers": self.answers}


# Integral floats below this are exactly their integer, whose text is shorter than any answer's
# limit.
_EXACT_INTEGERS = 2.0**53


def _answer_text(answer: Answer, name: str) -> str:
    """An answer as the text typed at its prompt. A number given by a program is not typed: an
    int, a numpy integer and an integral float are their integer's text (1990.0 is "1990"),
    another float its repr."""
    if isinstance(answer, (str, bytes)):
        return answer
    if isinstance(answer, bool) or not isinstance(answer, numbers.Real):
        raise TypeError(f"{name} must be str, bytes, int or float, not {type(answer).__name__}")
    if isinstance(answer, numbers.Integral):
        return str(int(answer))
    value = float(answer)
    if value.is_integer() and abs(value) < _EXACT_INTEGERS:
        return str(int(value))
    return repr(value)


def _loan(summary, rows, number) -> Optional[Loan]:
    if summary is None:
        return None
    return Loan(amount=summary.amount, rate=summary.rate, term=summary.term,
                payment=summary.payment, amount_value=summary.amount_value,
                rate_value=summary.rate_value, term_value=summary.term_value,
                payment_value=summary.payment_value, rows=rows, number=number)


def _raise_error(error, summary, rows, number):
    if error.kind in ("refused", "overflow", "too_long"):
        raise Refused(error.field, error.message, error.description)
    if error.kind == "invalid_month":
        raise InvalidMonth(error.beeps, error.description)
    raise FatalError(error.message, error.step if error.kind == "fatal" else None,
                     error.description, rows, _loan(summary, rows, number))


def _from_listing(listing, answers: tuple) -> Loan:
    rows = _Rows(listing.rows())
    rows.answers = answers
    rows._listing = listing
    if listing.error is not None:
        _raise_error(listing.error, listing.summary, rows, listing.number)
    return _loan(listing.summary, rows, listing.number)


def schedule(amount: Answer, rate: Answer, years: Answer, month: Answer,
             year: Optional[Answer] = None) -> Loan:
    """The loan of these answers, converted exactly as the program's prompts convert them.

    `rate` is a fraction (.10 for 10%), `month` a number or an upper-case name (JAN, DECEMBER),
    `year` four digits or None for the current year. Raises Refused, InvalidMonth or FatalError
    with the program's own texts."""
    answers = _answer_texts((amount, rate, years, month, year))
    return _from_listing(_core.list_loan(*answers), answers)


# The most threads a batch takes, as amort-schedule's -j.
_MOST_JOBS = 1024


def _jobs(jobs: Optional[int]) -> int:
    if jobs is None:
        return len(os.sched_getaffinity(0)) or 1
    if isinstance(jobs, bool) or not isinstance(jobs, int) or not 1 <= jobs <= _MOST_JOBS:
        raise ValueError(f"jobs is a number of threads from 1 to {_MOST_JOBS}")
    return jobs


# Items fed to the batch at a time: few enough that an endless input is read only a little ahead
# of the records taken. A slow producer's items are fed once this long has passed, so that its
# records follow its lines.
_ITEMS_PER_FEED = 128
_FEED_WITHIN = 0.005  # seconds


def _item_fault(item, number: int) -> Exception:
    """Why the batch did not take an item: not a line (str or bytes), or a str that UTF-8 cannot
    hold (a lone surrogate)."""
    if isinstance(item, str):
        try:
            item.encode("utf-8", "surrogateescape")
        except UnicodeEncodeError as error:
            fault = ValueError(f"line {number} is not text that UTF-8 can hold: {error}")
            fault.__cause__ = error
            return fault
    if isinstance(item, tuple):
        kinds = ", ".join(type(answer).__name__ for answer in item)
        return TypeError(f"line {number} has answers of the types {kinds}, not str or bytes")
    return TypeError(f"line {number} is {type(item).__name__}, not str or bytes")


def _driven(run: "_core.Batch", items: Iterable, feed, take, start: int) -> Iterator:
    """The results of the batch `run` for these items, in order, as take() gives them. The items
    are fed as the batch's threads want them; a fault of the input (an exception of `items`, an
    item that feed() does not take) is raised once the results of every item before it are given.
    """
    source = iter(items)
    fault = None
    fed = 0
    try:
        while True:
            turn = run.wait()
            if turn == "take":
                yield from take()
            elif turn == "feed":
                block = []
                try:
                    began = time.monotonic()
                    for item in itertools.islice(source, _ITEMS_PER_FEED):
                        block.append(item)
                        if time.monotonic() - began > _FEED_WITHIN:
                            break
                except Exception as error:  # noqa: BLE001 - raised after the records before it
                    fault = error
                taken = feed(block)
                if taken < len(block):
                    fault = _item_fault(block[taken], start + fed + taken)
                fed += taken
                if fault is not None or not block:
                    run.end_input()
            else:
                break
    finally:
        run.close()
    if fault is not None:
        raise fault


# The forms of --figures.
_FIGURE_FORMS = ("shown", "value")


class Rows(collections.abc.Sequence):
    """The rows of a loan of more than 20,000 payments (1,666 years) in a record of batch(): a
    sequence of the row objects of its JSON record, listed again by the engine each time it is
    read, so that no such record is ever held whole. It equals the list of those rows;
    list(rows) makes that list. Indexing lists the rows up to the one asked for."""

    def __init__(self, record: "_core.LongRecord"):
        self._record = record

    def __len__(self) -> int:
        return self._record.rows

    def __iter__(self) -> Iterator[dict]:
        return self._record.list_rows()

    def __getitem__(self, index):
        if isinstance(index, slice):
            return list(itertools.islice(iter(self), *index.indices(len(self))))
        if index < 0:
            index += len(self)
        if not 0 <= index < len(self):
            raise IndexError("row index out of range")
        return next(itertools.islice(iter(self), index, None))

    def __eq__(self, other) -> bool:
        if not isinstance(other, collections.abc.Sequence) or isinstance(other, (str, bytes)):
            return NotImplemented
        return len(self) == len(other) and all(a == b for a, b in zip(self, other))

    def __repr__(self) -> str:
        return f"<amort.Rows of {len(self)} rows>"


def _parsed(record) -> dict:
    if isinstance(record, str):
        return json.loads(record)
    parsed = json.loads(record.text)
    parsed["rows"] = Rows(record)
    return parsed


def batch(lines: Iterable[Union[str, bytes]], jobs: Optional[int] = None, ids: bool = False,
          start: int = 1, figures: str = "shown") -> Iterator[dict]:
    """The records of amort-schedule --batch --format json for these lines, as parsed JSON, in
    input order; with figures="value", those of --figures value: every figure a number, the
    shortest decimal of its 24-bit value.

    The items are read as amort-schedule reads its file when they are written one after the
    other: each is one line (str, taken as UTF-8, or bytes), a line end added where it has none;
    the five answers separated by tabs (four fields: the year is empty), a CR LF, LF or CR ends a
    line, a byte order mark at the start is dropped; with `ids`, the first field is the loan's
    id, given as "id". A blank line or one starting with "#" gives no record but still counts:
    "loan" is the line's number, the first line's being `start`. The loans are computed on `jobs`
    threads (default: every core this process may use) outside the interpreter's lock, the input
    read as the records are taken, so memory does not grow with the input. A file is best opened
    in binary ("rb"): its lines are then the program's, whatever bytes they hold. An exception of
    the lines, or an item that is not str or bytes, is raised after the records of the lines
    before it. The rows of a loan of more than 20,000 payments come as Rows, which equal the
    list but are listed again when read, so that memory stays small for any loan.
    """
    if figures not in _FIGURE_FORMS:
        raise ValueError(f"figures is one of {', '.join(_FIGURE_FORMS)}, not {figures!r}")
    run = _core.Batch(_jobs(jobs), False, ids, start, figures == "value")
    for record in _driven(run, lines, run.feed_lines, run.take_texts, start):
        yield _parsed(record)


def _answer_texts(loan: tuple) -> tuple:
    amount, rate, years, month, year = loan
    return (_answer_text(amount, "amount"), _answer_text(rate, "rate"),
            _answer_text(years, "years"), _answer_text(month, "month"),
            "" if year is None else _answer_text(year, "year"))


def _records(answers: Iterable[tuple], jobs: Optional[int] = None, start: int = 1) -> Iterator:
    """The engine's record of each (amount, rate, years, month, year), in order, computed on
    threads as batch() computes its lines: number, summary, rows and error by name."""
    run = _core.Batch(_jobs(jobs), True, False, start)
    return _driven(run, map(_answer_texts, answers), run.feed_answers, run.take_loans, start)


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
            add(loan_id, number, [getattr(row, key) for key in _ROW_KEYS], _row_values(row), None)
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
