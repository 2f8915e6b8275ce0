"""Seeded batch lines of every kind a book holds: good loans, refused answers, invalid months,
fatal errors, wrong field counts, month names, huge amounts, odd and empty years."""

import random

_MONTHS = ["1", "6", "12", "JAN", "FEB", "DECEMBER", "13", "0", "x", "12.9", "MAR", "oct", "2.5"]


def _amount(pick):
    k = pick.random()
    if k < 0.6:
        return str(pick.randint(1000, 500000))
    if k < 0.7:
        return "%.2f" % (pick.random() * 100000)
    if k < 0.8:
        return str(pick.randint(1, 10**9))
    if k < 0.85:
        return "1E" + str(pick.randint(5, 38))
    if k < 0.9:
        return pick.choice(["abc", "", "1,000", "9" * 300])
    return str(pick.randint(100, 9999)) + ".5"


def _rate(pick):
    k = pick.random()
    if k < 0.8:
        return "%.4f" % (pick.random() * 0.2)
    return pick.choice(["0", "6.5", ".1", "-.05", "1E40"])


def _years(pick):
    k = pick.random()
    if k < 0.5:
        return str(pick.choice([1, 5, 10, 15, 20, 25, 30]))
    if k < 0.8:
        return "%.1f" % (pick.random() * 40)
    if k < 0.9:
        return "0"
    return str(pick.randint(1, 3))


def _year(pick):
    k = pick.random()
    if k < 0.5:
        return str(pick.randint(1950, 2060))
    if k < 0.7:
        return ""
    return pick.choice(["86", "x1999", "\x01986", "19\u00e97", "2O20"])


def _id(pick, index):
    return pick.choice([f"L{index:06d}", f"book-{index}", f'"q{index}" \\ \u00e9', f"  {index}"])


def seeded_lines(seed: int, count: int, ids: bool = False) -> list:
    """`count` batch lines (without line ends), the same for the same seed."""
    pick = random.Random(seed)
    lines = []
    for index in range(count):
        fields = [_amount(pick), _rate(pick), _years(pick), pick.choice(_MONTHS), _year(pick)]
        k = pick.random()
        if k < 0.05:
            fields = fields[:3]
        elif k < 0.08:
            fields = fields + ["extra"]
        elif k < 0.2:
            fields = fields[:4]
        if ids:
            fields.insert(0, _id(pick, index))
        lines.append("\t".join(fields))
    return lines
