"""A book of loans on a Dask cluster: the amort module run per partition on the workers.

    >>> from distributed import Client
    >>> import amort.dask
    >>> client = Client("tcp://scheduler:8786")          # or a LocalCluster
    >>> records = amort.dask.schedule_bag("book-*.tsv")  # lines: id, then the five answers
    >>> records.take(1)

The lines are numbered across the whole bag (the first line is loan 1, as amort-schedule numbers
the lines of one batch), so the partitions' line counts are taken before any loan is computed:
every partition of the input is read, and held, before the schedules start.

Each partition runs on one worker thread, its loans on `jobs` threads outside the interpreter's
lock (default 1: run one worker process per core, `dask-worker --nworkers N --nthreads 1`).
"""

import importlib.util
import json
import operator
import os
from functools import partial
from typing import Optional, Union

import dask
import dask.bag
import dask.dataframe
from dask import delayed

import amort

__all__ = ["schedule_bag", "schedule_frames", "schedule_frame", "write_partitions", "frame_meta"]


def _as_list(partition) -> list:
    return partition if isinstance(partition, list) else list(partition)


def _first_numbers(counts: list) -> list:
    """The number of each partition's first loan, when the first partition's is 1."""
    firsts, number = [], 1
    for count in counts:
        firsts.append(number)
        number += count
    return firsts


def _numbered(parts: list, schedule_part):
    """schedule_part(part, first_number) for every partition, numbered across all of them."""
    firsts = delayed(_first_numbers)([delayed(len)(part) for part in parts])
    return [delayed(schedule_part)(part, firsts[index]) for index, part in enumerate(parts)]


def _listed(record: dict) -> dict:
    """A record whose rows are a list: a partition's records cross between processes, and the
    Rows of a long loan, which list themselves again from the engine, cannot."""
    rows = record.get("rows")
    return {**record, "rows": list(rows)} if isinstance(rows, amort.Rows) else record


def _schedule_lines(lines: list, first: int, ids: bool, jobs: int) -> list:
    return [_listed(record) for record in amort.batch(lines, jobs=jobs, ids=ids, start=first)]


def schedule_bag(path_or_bag: Union[str, list, dask.bag.Bag], ids: bool = True, jobs: int = 1,
                 blocksize: Optional[Union[int, str]] = None) -> dask.bag.Bag:
    """The records of amort-schedule --batch --format json (with ids, --id) for the lines of a
    file, files (a path, glob or list, read in blocks of `blocksize`, default one partition per
    file) or a bag of lines, as a bag of dicts in the order of the lines."""
    parts = _line_parts(path_or_bag, blocksize)
    return dask.bag.from_delayed(_numbered(parts, partial(_schedule_lines, ids=ids, jobs=jobs)))


def _line_parts(path_or_bag, blocksize) -> list:
    """The partitions of the lines, each a delayed list. A byte that is not UTF-8 reaches the
    batch as the byte it was, as amort-schedule reads it."""
    bag = path_or_bag
    if not isinstance(bag, dask.bag.Bag):
        bag = dask.bag.read_text(path_or_bag, blocksize=blocksize, errors="surrogateescape")
    return [delayed(_as_list)(part) for part in bag.to_delayed()]


def _frames_of_lines(lines: list, first: int, ids: bool, jobs: int, shown: bool):
    return amort.frames(lines, jobs=jobs, ids=ids, shown=shown, start=first)


def _unknown_ids(meta):
    """The ids of every partition are categories of their own: the meta knows none of them."""
    if "id" in meta.columns:
        meta = meta.assign(id=meta["id"].cat.set_categories([]))
        return dask.dataframe.utils.clear_known_categories(meta, cols=["id"])
    return meta


def schedule_frames(path_or_bag: Union[str, list, dask.bag.Bag], ids: bool = True, jobs: int = 1,
                    blocksize: Optional[Union[int, str]] = None, shown: bool = False):
    """The frames of amort.frames for the lines of a file, files or a bag of lines (as
    schedule_bag takes them), as two Dask DataFrames (loans, rows) with a partition each per
    partition of the input. Each partition is computed once by amort.frames on a worker, so what
    crosses to the client is columns, not records; compute both together
    (dask.compute(loans, rows)) to compute each partition once. The lines are numbered across the
    whole input, as one run of amort-schedule numbers its file. The ids of each partition are a
    categorical of their own: gathered, the id column holds their texts."""
    parts = _line_parts(path_or_bag, blocksize)
    pairs = _numbered(parts, partial(_frames_of_lines, ids=ids, jobs=jobs, shown=shown))
    metas = amort.frames([], ids=ids, shown=shown)
    return tuple(
        dask.dataframe.from_delayed([delayed(operator.getitem)(pair, which) for pair in pairs],
                                    meta=_unknown_ids(metas[which]), verify_meta=False)
        for which in (0, 1))


def frame_meta():
    """The empty frame of schedule_frame's columns and types, indexed by loan id."""
    return amort._frames._listing_of_answers([], 1, 0, []).set_index("id")


def _column(frame, name: str, default=None):
    if name in frame.columns:
        return frame[name].tolist()
    return [default] * len(frame)


def _no_year(year):
    import pandas

    return None if pandas.isna(year) else year


def _schedule_answers(frame, first: int, jobs: int):
    ids = _column(frame, "id") if "id" in frame.columns else frame.index.tolist()
    answers = zip(_column(frame, "amount"), _column(frame, "rate"), _column(frame, "years"),
                  _column(frame, "month"), map(_no_year, _column(frame, "year")))
    texts = [amort._answer_texts(loan) for loan in answers]
    return amort._frames._listing_of_answers(texts, first, jobs, ids).set_index("id")


def schedule_frame(answers: dask.dataframe.DataFrame, jobs: int = 1) -> dask.dataframe.DataFrame:
    """The rows of the loans of a frame of answers, as one Dask DataFrame indexed by loan id.

    `answers` has the columns amount, rate, years, month and, where it is not the current year,
    year (text, or numbers taken as their repr; a missing year is the current year); the ids, as
    they are, an "id" column, else the frame's index. The rows have the columns of Loan.to_pandas (loan,
    number, month, year, the figures as float64, their "%" forms, error); a loan that fails has
    an error row after the rows it has ("rate: ?Redo from start"), and a loan without payments
    (a term below a month) one row with number_shown "none", as amort-schedule's CSV has it."""
    parts = answers.to_delayed()
    return dask.dataframe.from_delayed(
        _numbered(parts, partial(_schedule_answers, jobs=jobs)), meta=frame_meta(),
        verify_meta=False)


def _parquet_engine() -> Optional[str]:
    for engine in ("pyarrow", "fastparquet"):
        if importlib.util.find_spec(engine) is not None:
            return engine
    return None


def _guarded(text):
    """A cell of typed text with a leading apostrophe where a spreadsheet would take it for a
    formula: amort-schedule's own guard."""
    return amort._core.formula_guarded(text) if isinstance(text, str) else text


def _guard_typed_texts(frame):
    """The typed texts of a partition guarded: an index of ids, and the id, month and year
    columns where they hold texts (the frames' month and year are numbers)."""
    frame = frame.copy()
    if frame.index.dtype == object:
        frame.index = frame.index.map(_guarded)
    for name in ("id", "month", "year"):
        if name in frame.columns and frame[name].dtype in (object, "category"):
            frame[name] = frame[name].astype(object).map(_guarded)
    return frame


def _guarded_meta(meta):
    return meta.astype({"id": object}) if "id" in meta.columns else meta


def write_partitions(result, directory: str) -> list:
    """Writes each partition of schedule_bag's, schedule_frame's or schedule_frames' result to a
    file of its own in `directory` and returns their names: records as JSON Lines
    (part-N.jsonl), rows as Parquet (part-N.parquet) when an engine is installed, else as CSV
    (part-N.csv), where the typed texts (id, month, year) that a spreadsheet would run as a
    formula get a leading apostrophe. The pair (loans, rows) of schedule_frames goes to the
    folders loans/ and rows/ of `directory`, computed once for both."""
    if isinstance(result, tuple):
        loans, rows = result
        return _write_frames([(loans, os.path.join(directory, "loans")),
                              (rows, os.path.join(directory, "rows"))])
    os.makedirs(directory, exist_ok=True)
    if isinstance(result, dask.bag.Bag):
        lines = result.map(json.dumps, ensure_ascii=False, separators=(",", ":"))
        return lines.to_textfiles(os.path.join(directory, "part-*.jsonl"))
    return _write_frames([(result, directory)])


def _write_frames(frames_and_folders: list) -> list:
    """Writes several Dask DataFrames of the same partitions in one computation."""
    engine = _parquet_engine()
    writes = []
    for frame, folder in frames_and_folders:
        os.makedirs(folder, exist_ok=True)
        if engine is not None:
            writes.append(frame.to_parquet(folder, engine=engine, compute=False,
                                           name_function=lambda n: f"part-{n}.parquet"))
        else:
            guarded = frame.map_partitions(_guard_typed_texts, meta=_guarded_meta(frame._meta))
            # Seventeen digits read back as the same float64: pandas' default loses the last bit.
            writes.append(guarded.to_csv(os.path.join(folder, "part-*.csv"), compute=False,
                                         float_format="%.17g"))
    dask.compute(*writes)
    suffix = ".parquet" if engine is not None else ".csv"
    return [os.path.join(folder, f"part-{number}{suffix}") for frame, folder in frames_and_folders
            for number in range(frame.npartitions)]
