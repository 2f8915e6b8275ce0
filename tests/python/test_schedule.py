import copy
import json
import math
import pickle
import struct
from decimal import Decimal
import subprocess

import numpy
import pandas
import pytest

import amort
from amort import _core, _frames, _loanframe
from conftest import run_program
from seeded_loans import seeded_lines


def as_record(number, answers):
    """What amort.schedule gives for these answers, as the program's JSON record."""
    try:
        loan = amort.schedule(*answers)
    except amort.Refused as error:
        return {"loan": number, "error": error.message, "field": error.field}
    except amort.InvalidMonth as error:
        return {"loan": number, "error": "invalid month", "beeps": error.beeps}
    except amort.FatalError as error:
        record = {"loan": number}
        if error.loan is not None:
            record.update(error.loan._replace(number=number).record())
        record["error"] = error.message
        if error.step is not None:
            record["line"] = error.step
        return record
    return loan._replace(number=number).record()


def test_schedule_equals_the_program_on_seeded_loans(program, tmp_path):
    lines = [line for line in seeded_lines(1986, 3000) if line.count("\t") in (3, 4)]
    expected = run_program(program, lines, tmp_path)
    assert len(expected) == len(lines)
    kinds = set()
    for number, (line, record) in enumerate(zip(lines, expected), start=1):
        assert as_record(number, line.split("\t")) == record, line
        kinds.add(record.get("error", "rows"))
    # The seeded loans reach every outcome an answer can give.
    assert {"rows", "?Redo from start", "Overflow", "answer too long", "invalid month",
            "Division by zero"} <= kinds


def is_single(value):
    return struct.unpack("f", struct.pack("f", value))[0] == value


def test_every_value_is_a_24_bit_figure_and_the_text_shows_it():
    loans = [amort.schedule(*line.split("\t")) for line in
             ["100000\t.10\t30\t1\t2020", "8305.5\t.1\t30\tMAR\t1986", "1E12\t.1\t1\t1\t2020",
              "26633.06\t.0433\t4.1\tDECEMBER\t1953"]]
    wide = 0
    for loan in loans:
        assert all(map(is_single, loan[4:8]))
        for row in loan.rows:
            assert all(map(is_single, row[7:]))
            assert row.number == f"{row.number_value:.0f}"
            for text, value in zip(row[3:7], row[8:]):
                if text.startswith("%"):
                    wide += 1
                    assert math.isclose(float(text[1:]), value, rel_tol=1e-6)
                else:  # the text is the value to the cent (a tie may go either way)
                    assert abs(Decimal(text) - Decimal(value)) <= Decimal("0.005"), text
    assert wide > 0


@pytest.mark.parametrize("answers, same_as", [
    ((100000, 0.1, 30, 1, 2020), ("100000", "0.1", "30", "1", "2020")),
    ((1e5, 0.095, 2.5, 12, 1999.0), ("100000", "0.095", "2.5", "12", "1999")),
    ((b"1000", b".1", b"1", b"JAN", None), ("1000", ".1", "1", "JAN", "")),
    ((numpy.int64(1000), numpy.float64(0.1), numpy.int32(2), numpy.int8(12),
      numpy.float64(1990.0)), ("1000", "0.1", "2", "12", "1990")),
    ((numpy.float32(2500.5), 0.1, -3.0, 12, 1990), ("2500.5", "0.1", "-3", "12", "1990")),
    ((1e20, 0.1, 1, 1, 1990), ("1e+20", ".1", "1", "1", "1990")),
], ids=["ints and floats", "integral floats", "bytes and no year", "numpy numbers",
        "a fraction and a negative float", "a float beyond exact integers"])
def test_numbers_given_by_a_program_are_their_integer_or_their_repr(answers, same_as):
    assert amort.schedule(*answers) == amort.schedule(*same_as)


@pytest.mark.parametrize("year", [1990, 1990.0, numpy.int64(1990), numpy.float64(1990.0), "1990"])
def test_a_year_given_as_a_number_dates_every_row_as_typed(year):
    rows = amort.schedule(1000, .1, 2, 12, year).rows
    assert [row.year for row in rows[:3]] == ["1990", "1991", "1991"]


@pytest.mark.parametrize("bad", [True, None, [1], 3j, numpy.bool_(True)])
def test_other_answer_types_are_refused_by_python(bad):
    with pytest.raises(TypeError):
        amort.schedule(1000, bad, 1, 1)


@pytest.mark.parametrize("answers, kind, attributes, text", [
    (("1000", "x", "1", "1", "2020"), amort.Refused,
     {"field": "rate", "message": "?Redo from start"}, "rate: ?Redo from start"),
    (("1E40", ".1", "1", "1", "2020"), amort.Refused,
     {"field": "amount", "message": "Overflow"}, "amount: Overflow"),
    (("1000", ".1", "1", "13", "2020"), amort.InvalidMonth, {"beeps": 1},
     "month: invalid month (1 beep)"),
    (("1000", ".1", "1", "x", "2020"), amort.InvalidMonth, {"beeps": 2},
     "month: invalid month (2 beeps)"),
    (("1000", "0", "1", "1", "2020"), amort.FatalError,
     {"message": "Division by zero", "step": 510, "rows": (), "loan": None},
     "Division by zero in line 510"),
], ids=["refused", "overflow", "month 13", "month x", "division by zero"])
def test_errors_carry_the_programs_texts(answers, kind, attributes, text):
    with pytest.raises(kind) as caught:
        amort.schedule(*answers)
    for name, value in attributes.items():
        assert getattr(caught.value, name) == value
    assert str(caught.value) == text
    assert isinstance(caught.value, amort.Error)


def test_a_fatal_error_keeps_the_rows_before_it(program):
    answers = ("1E36", "12", "10", "1", "2020")
    expected = subprocess.run([program, "--format", "json", *answers], stdout=subprocess.PIPE,
                              check=False)
    with pytest.raises(amort.FatalError) as caught:
        amort.schedule(*answers)
    error = caught.value
    assert (error.message, error.step, len(error.rows)) == ("Overflow", 320, 1)
    assert error.loan.rows == error.rows and error.loan.amount == "% 10000.00E+32"
    assert expected.returncode == 1
    assert as_record(1, answers) == json.loads(expected.stdout)


def test_to_pandas_has_the_csv_columns_with_float_figures():
    loan = amort.schedule("5000000", ".1", "1", "1", "2020")
    frame = loan.to_pandas()
    assert list(frame.columns) == [
        "loan", "number", "month", "year", "interest", "principal", "balance", "total_interest",
        "number_shown", "interest_shown", "principal_shown", "balance_shown",
        "total_interest_shown", "error"]
    figures = ["number", "interest", "principal", "balance", "total_interest"]
    assert all(str(frame[name].dtype) == "float64" for name in figures)
    assert len(frame) == 12
    assert list(frame["balance"]) == [row.balance_value for row in loan.rows]
    assert list(frame["month"]) == [row.month for row in loan.rows]
    # The texts stand beside their figures only where they are not the plain form: "%" forms.
    first = loan.rows[0]
    assert first.balance == "%4602089.00" and frame.loc[0, "balance_shown"] == first.balance
    assert frame.loc[11, "balance_shown"] is None
    assert frame["interest_shown"].isna().all() and frame["error"].isna().all()


# A 30-year loan, one payment, a loan without rows, a long loan (20,400 payments, numbers past
# four digits), "%" forms, an odd year, a fatal error after a row, the current year.
LISTED_LOANS = [
    ("100000", ".10", "30", "1", "2020"), ("1000", ".1", ".0834", "1", "2020"),
    ("1000", ".1", ".08", "1", "2020"), ("100000", ".001", "1700", "1", "2020"),
    ("5000000", ".1", "1", "1", "2020"), ("1E12", ".1", "1", "1", "2020"),
    ("1000", ".1", "2", "1", "1.5E3"), ("1E36", "12", "10", "1", "2020"),
    ("1000", ".1", "1", "1", ""),
]
LISTED_IDS = ["30 years", "one payment", "no rows", "20,400 payments", "wide balances",
              "wide figures", "odd year", "fatal after a row", "this year"]


def scheduled(answers):
    """The loan of these answers, or the loan a fatal error kept, with the rows it had."""
    try:
        return amort.schedule(*answers)
    except amort.FatalError as error:
        assert error.loan.rows == error.rows
        return error.loan


@pytest.mark.parametrize("answers", LISTED_LOANS, ids=LISTED_IDS)
def test_rows_from_the_columns_are_the_records_rows(answers):
    loan = scheduled(answers)
    assert loan.rows == tuple(_core.compute(*answers).rows)
    assert all(type(row) is amort.Row for row in loan.rows)
    assert {type(field) for row in loan.rows for field in row} <= {str, float}


@pytest.mark.parametrize("answers", LISTED_LOANS, ids=LISTED_IDS)
def test_to_pandas_from_blocks_is_the_listing_of_the_batchs_columns(answers):
    loan = scheduled(answers)
    for number in (loan.number, 9):
        listed = _frames._listing_of_answers([answers], number, 0)
        numbered = loan._replace(number=number)
        pandas.testing.assert_frame_equal(numbered.to_pandas(), listed, check_exact=True,
                                          check_index_type=True, check_column_type=True)
        again = pickle.loads(pickle.dumps(numbered))  # the answers kept, listed again
        assert again == numbered and "_listing" not in vars(again.rows)
        pandas.testing.assert_frame_equal(again.to_pandas(), listed, check_exact=True)


def test_a_frame_changed_leaves_the_loans_next_frame_as_it_was():
    loan = amort.schedule("5000000", ".1", "1", "1", "2020")
    frame = loan.to_pandas()
    expected = frame.copy(deep=True)
    frame.loc[0, ["interest", "month", "balance_shown", "loan"]] = [-1.0, "XXX", "x", 7]
    frame.columns.name = "changed"
    pandas.testing.assert_frame_equal(loan.to_pandas(), expected)
    assert copy.deepcopy(loan).to_pandas().columns.name is None


def test_this_pandas_builds_the_frame_from_its_blocks():
    # The frame is made through pandas' internal blocks: a pandas without them (or one that
    # deprecates them) falls back to the public constructor, which is far slower.
    assert _loanframe.blocks_way() is not None, f"pandas {pandas.__version__} has no blocks"
    loan = amort.schedule("1E12", ".1", "1", "1", "2020")
    frame = loan.to_pandas()
    blocks = loan.rows.listing().blocks(loan.number)
    pandas.testing.assert_frame_equal(frame, _loanframe.frame_of_columns(blocks, len(frame)),
                                      check_exact=True)
    assert frame._mgr.nblocks == 3


def test_version_is_the_programs(program):
    done = subprocess.run([program, "--version"], stdout=subprocess.PIPE, check=True)
    assert done.stdout.decode().splitlines()[0].split() == ["amort-schedule", amort.__version__]
