# The types of the amort package, for editors and mypy.
from typing import Any, Iterable, Iterator, List, NamedTuple, Optional, Sequence, Tuple, Union, overload

import pandas

from . import dask as dask

__version__: str

Answer = Union[str, bytes, int, float]
_Line = Union[str, bytes]

class Error(Exception): ...

class Refused(Error):
    field: str
    message: str
    def __init__(self, field: str, message: str, description: str) -> None: ...

class InvalidMonth(Error):
    beeps: int
    def __init__(self, beeps: int, description: str) -> None: ...

class FatalError(Error):
    message: str
    step: Optional[int]
    rows: Tuple["Row", ...]
    loan: Optional["Loan"]
    def __init__(self, message: str, step: Optional[int], description: str,
                 rows: Tuple["Row", ...] = ..., loan: Optional["Loan"] = ...) -> None: ...

class Row(NamedTuple):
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
    def record(self) -> dict: ...

class Loan(NamedTuple):
    amount: str
    rate: str
    term: str
    payment: str
    amount_value: float
    rate_value: float
    term_value: float
    payment_value: float
    rows: Tuple[Row, ...]
    number: int = ...
    def record(self) -> dict: ...
    def to_pandas(self) -> pandas.DataFrame: ...

class Rows(Sequence[dict]):
    def __init__(self, record: Any) -> None: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[dict]: ...
    @overload
    def __getitem__(self, index: int) -> dict: ...
    @overload
    def __getitem__(self, index: slice) -> List[dict]: ...
    def __eq__(self, other: object) -> bool: ...

def schedule(amount: Answer, rate: Answer, years: Answer, month: Answer,
             year: Optional[Answer] = ...) -> Loan: ...
def batch(lines: Iterable[_Line], jobs: Optional[int] = ..., ids: bool = ..., start: int = ...,
          figures: str = ...) -> Iterator[dict]: ...
def frames(lines: Iterable[_Line], jobs: Optional[int] = ..., ids: bool = ...,
           shown: bool = ..., start: int = ...) -> Tuple[pandas.DataFrame, pandas.DataFrame]: ...
def iter_frames(lines: Iterable[_Line], jobs: Optional[int] = ..., ids: bool = ...,
                shown: bool = ..., start: int = ...,
                rows_per_frame: int = ...) -> Iterator[Tuple[pandas.DataFrame,
                                                             pandas.DataFrame]]: ...
def rows_frame(loans: Iterable[Loan]) -> pandas.DataFrame: ...

# Used by the package's own modules.
def _item_fault(item: object, number: int) -> Exception: ...
