"""The peer that scripts/bench-python times amort.frames against: the schedules of a book of loans
as a pandas user would write them, in numpy float64 vectorised over the loans, one thread, into the
same two frames (loans, rows). Its cents are not the program's (float64, not 24 bits), so it is a
yardstick of speed only.

    numpy_frames(path)   # lines: amount, rate, years, month (a number), year; tab-separated
"""

import numpy
import pandas


def _cents(values):
    return numpy.floor(100 * values + 0.5) / 100


def _read(path):
    answers = pandas.read_csv(path, sep="\t", header=None, dtype=numpy.float64,
                              names=["amount", "rate", "years", "month", "year"])
    return {name: answers[name].to_numpy() for name in answers.columns}


def _payments(amount, monthly_rate, count):
    growth = (1 + monthly_rate) ** count
    return _cents(amount * monthly_rate * growth / (growth - 1))


def numpy_frames(path):
    answers = _read(path)
    amount, rate = answers["amount"], answers["rate"]
    monthly_rate = rate / 12
    count = numpy.floor(answers["years"] * 12).astype(numpy.int64)
    payment = _payments(amount, monthly_rate, count)
    loans = pandas.DataFrame({"loan": numpy.arange(1, len(amount) + 1), "amount": amount,
                              "rate": rate, "term": answers["years"], "payment": payment})
    months = int(count.max()) if len(count) else 0
    # A line of every loan's figures a month, written whole at once.
    figures = {name: numpy.empty((months, len(amount))) for name in
               ("interest", "principal", "balance", "total_interest")}
    balance, total = amount.copy(), numpy.zeros_like(amount)
    for month in range(months):
        interest = _cents(monthly_rate * balance)
        principal = numpy.where(count == month + 1, balance, _cents(payment - interest))
        balance = _cents(balance - principal)
        total = _cents(total + interest)
        for name, values in (("interest", interest), ("principal", principal),
                             ("balance", balance), ("total_interest", total)):
            figures[name][month] = values
    listed = numpy.arange(months)[None, :] < count[:, None]
    first = (answers["month"].astype(numpy.int64) - 1)[:, None] + numpy.arange(months)[None, :]
    years = answers["year"].astype(numpy.int64)[:, None] + first // 12
    rows = pandas.DataFrame({
        "loan": numpy.repeat(loans["loan"].to_numpy(), count),
        "number": numpy.broadcast_to(numpy.arange(1, months + 1, dtype=numpy.int32),
                                     listed.shape)[listed],
        "month": (first % 12 + 1).astype(numpy.int8)[listed],
        "year": years.astype(numpy.int16)[listed],
        **{name: values.T[listed] for name, values in figures.items()},
    })
    return loans, rows
