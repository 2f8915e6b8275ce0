import csv
import io
import json
import os
import subprocess

import pandas
import pytest
from distributed import Client, LocalCluster

import amort
import amort.dask
import dask
import dask.bag
import dask.dataframe
from conftest import run_program
from frame_checks import check_loans, check_rows, program_records
from seeded_loans import seeded_lines

LOANS = 10000


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as connected:
        yield connected


@pytest.fixture(scope="module")
def book():
    return seeded_lines(1986, LOANS, ids=True)


def test_a_cluster_schedules_a_book_in_8_partitions_as_one_run_does(client, program, book,
                                                                    tmp_path):
    path = tmp_path / "book.tsv"
    path.write_text("".join(line + "\n" for line in book), encoding="utf-8")
    bag = amort.dask.schedule_bag(str(path), blocksize=path.stat().st_size // 8)
    assert bag.npartitions == 8
    records = bag.compute()
    assert len(client.scheduler_info()["workers"]) == 3
    expected = run_program(program, book, tmp_path, "--id")
    assert len(records) == len(expected) == LOANS
    assert [r["id"] for r in records] == [r["id"] for r in expected]
    assert records == expected


def test_a_cluster_gathers_the_frames_of_a_book_as_one_run_gives_its_records(client, program,
                                                                           book, tmp_path):
    path = tmp_path / "book.tsv"
    path.write_text("".join(line + "\n" for line in book), encoding="utf-8")
    loans, rows = amort.dask.schedule_frames(str(path), blocksize=path.stat().st_size // 8,
                                             shown=True)
    assert loans.npartitions == rows.npartitions == 8
    loans, rows = dask.compute(loans, rows)
    records = program_records(program, tmp_path, book, ids=True)
    assert len(loans) == len(records) == LOANS
    check_loans(loans.reset_index(drop=True), records, ids=True)
    check_rows(rows.reset_index(drop=True), records, ids=True)


def frame_of_answers(lines):
    rows = [line.split("\t") for line in lines]
    return pandas.DataFrame({
        "id": [r[0] for r in rows], "amount": [r[1] for r in rows], "rate": [r[2] for r in rows],
        "years": [r[3] for r in rows], "month": [r[4] for r in rows],
        "year": [r[5] if len(r) > 5 else None for r in rows]})


def test_a_frame_of_answers_gives_the_programs_csv_rows_keyed_by_id(client, program, tmp_path):
    lines = [line for line in seeded_lines(4, 1200, ids=True) if line.count("\t") in (4, 5)]
    answers = dask.dataframe.from_pandas(frame_of_answers(lines), npartitions=4)
    rows = amort.dask.schedule_frame(answers).compute()
    batch = tmp_path / "book.tsv"
    batch.write_text("".join(line.split("\t", 1)[1] + "\n" for line in lines), encoding="utf-8")
    done = subprocess.run([program, "--format", "csv", "--batch", str(batch)],
                          stdout=subprocess.PIPE, check=False)
    expected = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    ids = [line.split("\t", 1)[0] for line in lines]
    listed = rows[rows["error"].isna()]
    failed = rows[rows["error"].notna()]
    assert len(listed) == sum(1 for e in expected if e["number"] != "error")
    assert sorted(set(failed["loan"])) == sorted({int(e["loan"]) for e in expected
                                                  if e["number"] == "error"})
    want = [e for e in expected if e["number"] != "error"]
    assert list(listed.index) == [ids[int(e["loan"]) - 1] for e in want]
    assert list(listed["loan"]) == [int(e["loan"]) for e in want]
    for name in ("month", "year"):
        assert list(listed[name]) == [e[name] for e in want]
    # A figure's text is its "%" form where there is one, else the float to the cent.
    for name, places in amort._FIGURE_PLACES.items():
        texts = [f"{value:.{places}f}" if shown is None else shown
                 for value, shown in zip(listed[name], listed[name + "_shown"])]
        assert texts == [e[name] for e in want], name


def test_partitions_written_to_files(client, tmp_path):
    lines = seeded_lines(11, 400, ids=True)
    records = amort.dask.schedule_bag(dask.bag.from_sequence(lines, npartitions=3))
    names = amort.dask.write_partitions(records, str(tmp_path / "records"))
    assert len(names) == 3
    written = [json.loads(line) for name in sorted(names) for line in open(name, encoding="utf-8")]
    assert written == list(amort.batch(lines, ids=True))
    answers = dask.dataframe.from_pandas(frame_of_answers(
        [line for line in lines if line.count("\t") in (4, 5)]), npartitions=2)
    frame = amort.dask.schedule_frame(answers)
    files = amort.dask.write_partitions(frame, str(tmp_path / "rows"))
    assert len(files) == 2
    back = pandas.concat(pandas.read_csv(name, keep_default_na=False, na_values=[""],
                                         dtype={"year": str, "month": str}) for name in files)
    pandas.testing.assert_series_equal(back["balance"].reset_index(drop=True),
                                       frame.compute()["balance"].reset_index(drop=True))


def test_the_frames_of_a_book_written_to_files_one_pair_a_partition(client, tmp_path):
    lines = ["=SUM(A1)\t1000\t.1\t1\t1\t2020", "plain\t1000\tx\t1\t1",
             "-2\t2000\t.1\t2\tMAR\t1999"]
    frames = amort.dask.schedule_frames(dask.bag.from_sequence(lines, npartitions=2))
    names = amort.dask.write_partitions(frames, str(tmp_path))
    assert [os.path.relpath(name, tmp_path) for name in names] == [
        "loans/part-0.csv", "loans/part-1.csv", "rows/part-0.csv", "rows/part-1.csv"]
    loans = pandas.concat(pandas.read_csv(name) for name in names[:2])
    rows = pandas.concat(pandas.read_csv(name, float_precision="round_trip") for name in names[2:])
    assert list(loans["id"]) == ["'=SUM(A1)", "plain", "'-2"]
    assert list(loans["error"].fillna("")) == ["", "?Redo from start", ""]
    expected_loans, expected_rows = amort.frames(lines, ids=True)
    assert list(rows["balance"]) == list(expected_rows["balance"])
    assert list(rows["month"]) == list(expected_rows["month"])


def test_typed_texts_that_would_be_formulas_are_guarded_in_csv(client, tmp_path):
    answers = pandas.DataFrame({"id": ["=HYPERLINK(1)", "plain", "-2"],
                                "amount": ["1000"] * 3, "rate": [".1"] * 3, "years": ["1"] * 3,
                                "month": ["1"] * 3, "year": ["@SUM", "1999", "+123"]})
    frame = amort.dask.schedule_frame(dask.dataframe.from_pandas(answers, npartitions=1))
    [name] = amort.dask.write_partitions(frame, str(tmp_path))
    with open(name, newline="") as written:
        cells = [(row["id"], row["year"]) for row in csv.DictReader(written)]
    assert sorted(set(cells)) == [("'-2", "'+123"), ("'=HYPERLINK(1)", "'@SUM"),
                                  ("plain", "1999")]


def test_a_frame_of_numbers_as_pandas_reads_them(client):
    # One blank year cell makes pandas read the column as float64; numbers as numpy integers.
    book = io.StringIO("id,amount,rate,years,month,year\nA,1000,.1,2,12,1990\nB,1000,.1,1,1,\n")
    answers = pandas.read_csv(book)
    assert str(answers["year"].dtype) == "float64" and str(answers["amount"].dtype) == "int64"
    rows = amort.dask.schedule_frame(dask.dataframe.from_pandas(answers, npartitions=1)).compute()
    assert list(rows.loc["A", "year"][:3]) == ["1990", "1991", "1991"]
    assert rows["error"].isna().all() and len(rows.loc["B"]) == 12


def test_a_loan_without_payments_has_its_row_as_in_the_programs_csv(client, program, tmp_path):
    answers = pandas.DataFrame({"id": ["short", "negative", "year"], "amount": ["1000"] * 3,
                                "rate": [".1"] * 3, "years": [".01", "-1", "1"],
                                "month": ["1"] * 3, "year": ["1990"] * 3})
    rows = amort.dask.schedule_frame(dask.dataframe.from_pandas(answers, npartitions=2)).compute()
    batch = tmp_path / "book.tsv"
    batch.write_text("".join("\t".join(loan[1:]) + "\n" for loan in answers.itertuples(index=False)))
    done = subprocess.run([program, "--format", "csv", "--batch", str(batch)],
                          stdout=subprocess.PIPE, check=True)
    expected = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    assert [(int(e["loan"]), e["number"]) for e in expected[:2]] == [(1, "none"), (2, "none")]
    assert list(rows["loan"]) == [int(e["loan"]) for e in expected]
    assert list(rows["number_shown"][:2]) == ["none", "none"]
    assert rows.iloc[:2][["interest", "balance"]].isna().all().all()
    assert rows["error"].isna().all() and list(rows.index[:2]) == ["short", "negative"]


def test_a_bag_of_files_reads_each_as_the_program_reads_it(client, program, tmp_path):
    files = {"a.tsv": b"\xef\xbb\xbfL\xe9on\t1000\t.1\t1\t1\t1990\nA2\t2000\t.1\t1\t1\n",
             "b.tsv": b"\xef\xbb\xbfB1\t3000\t.1\t1\t1\t1990\r\nB2\t4000\t.1\t1\tJAN\n"}
    expected, first = [], 0
    for name, content in files.items():
        (tmp_path / name).write_bytes(content)
        done = subprocess.run([program, "--format", "json", "--id", "--batch",
                               str(tmp_path / name)], stdout=subprocess.PIPE, check=True)
        for line in done.stdout.decode().splitlines():
            record = json.loads(line)
            expected.append({**record, "loan": record["loan"] + first})
        first += content.count(b"\n")
    records = amort.dask.schedule_bag(str(tmp_path / "*.tsv")).compute()
    assert [record["id"] for record in records] == ["L\u0398on", "A2", "B1", "B2"]
    assert records == expected


def test_a_bag_with_a_long_loan_crosses_to_the_client(client, program, tmp_path):
    lines = ["long\t1000\t.0001\t1700\t1\t1990", "short\t1000\t.1\t1\t1\t1990"]
    records = amort.dask.schedule_bag(dask.bag.from_sequence(lines, npartitions=2)).compute()
    assert records == run_program(program, lines, tmp_path, "--id")
    assert type(records[0]["rows"]) is list and len(records[0]["rows"]) == 20400
