"""Checks of amort.frames against the JSON records of amort-schedule --figures value: every value
bit for bit, every text and every error."""

import numpy
import pandas

from conftest import run_program

MONTHS = ("JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC")
FIGURES = ("interest", "principal", "balance", "total_interest")


def as_single(values) -> numpy.ndarray:
    """The JSON values as the 24-bit numbers they are the shortest decimals of."""
    return numpy.asarray(values, dtype=numpy.float64).astype(numpy.float32).astype(numpy.float64)


def same_bits(values, expected) -> bool:
    values = numpy.asarray(values, dtype=numpy.float64)
    return values.shape == expected.shape and (values.view(numpy.uint64) ==
                                               expected.view(numpy.uint64)).all()


def texts_of(values, shown):
    return [str(value) if text is None else text for value, text in zip(values, shown)]


def program_records(program, tmp_path, lines, ids):
    options = ["--figures", "value", *(["--id"] if ids else [])]
    return run_program(program, lines, tmp_path, *options)


def check_loans(loans, records, ids):
    assert list(loans["loan"]) == [record["loan"] for record in records]
    if ids:
        assert list(loans["id"].astype(object)) == [record["id"] for record in records]
    with_summary = [record for record in records if "amount" in record]
    assert loans["amount"].notna().sum() == len(with_summary)
    summary = loans[loans["amount"].notna()]
    for name in ("amount", "term", "payment"):
        assert same_bits(summary[name], as_single([record[name] for record in with_summary]))
    # The records give the rate in percent, 100 x the fraction in the program's arithmetic.
    percent = (summary["rate"].to_numpy().astype(numpy.float32) * numpy.float32(100))
    assert same_bits(percent.astype(numpy.float64),
                     as_single([record["rate"] for record in with_summary]))
    errors = [record.get("error") for record in records]
    assert [None if pandas.isna(text) else text for text in loans["error"]] == errors
    for name, key in (("field", "field"), ("beeps", "beeps"), ("step", "line"),
                      ("fields", "fields")):
        got = [None if pandas.isna(value) else value for value in loans[name]]
        assert got == [record.get(key) for record in records], name


def check_rows(rows, records, ids):
    listed = [(record, row) for record in records for row in record.get("rows", ())]
    assert len(rows) == len(listed)
    assert list(rows["loan"]) == [record["loan"] for record, _ in listed]
    if ids:
        assert list(rows["id"].astype(object)) == [record["id"] for record, _ in listed]
    assert list(rows["number"]) == [row["number"] for _, row in listed]
    assert [MONTHS[month - 1] for month in rows["month"]] == [row["month"] for _, row in listed]
    years = [None if pandas.isna(year) else int(year) for year in rows["year"]]
    assert texts_of(years, rows["year_shown"]) == [row["year"] for _, row in listed]
    for name in FIGURES:
        assert same_bits(rows[name], as_single([row[name] for _, row in listed])), name
