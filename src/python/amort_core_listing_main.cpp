// One loan of amort._core as its listing: schedule() computes it once, and the loan's rows (Row
// objects) and its frame (Loan.to_pandas) are both made from its columns. Part of the extension
// module, beside amort_core_main.cpp.

#include "numeric/Today.h"
#include "python/LoanListing.h"

#include <array>
#include <cmath>
#include <limits>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <string_view>
#include <utility>

namespace py = pybind11;

namespace amort {

// A Row of the package (amort_core_main.cpp): the texts, then the values, of a record row.
py::object newRow(std::array<py::object, 7>& texts, const std::array<double, 5>& values);

namespace {

constexpr std::size_t monthCount = 12;

py::str textObject(std::string_view text) {
    return {text.data(), text.size()};
}

// The texts that many rows share, made once: each month's name, and the year's text while it
// stays the same.
class SharedTexts {
public:
    py::object month(std::int8_t month) {
        py::object& name = months_.at(static_cast<std::size_t>(month - 1));
        if (!name) {
            name = textObject(monthNameOf(month));
        }
        return name;
    }
    py::object year(std::string_view text) {
        if (!year_ || text != yearText_) {
            yearText_.assign(text);
            year_ = textObject(text);
        }
        return year_;
    }

private:
    std::array<py::object, monthCount> months_;
    std::string yearText_;
    py::object year_;
};

LoanListing listOne(const std::string& amount, const std::string& rate, const std::string& term,
                    const std::string& month, const std::string& year) {
    const py::gil_scoped_release release;
    return listLoan(computeLoan({amount, rate, term, month, year, {}}, todayText(localDate())));
}

// The rows as Row objects, in order.
py::list rowObjects(const LoanListing& listing) {
    const RowColumns& rows = listing.rows;
    py::list objects(listing.rowCount());
    ListedTexts texts(listing);
    SharedTexts shared;
    for (std::size_t row = 0; row < listing.rowCount(); ++row) {
        const std::array<std::string_view, 7>& listed = texts.of(row);
        std::array<py::object, 7> fields = {textObject(listed[0]),  shared.month(rows.month[row]),
                                            shared.year(listed[2]), textObject(listed[3]),
                                            textObject(listed[4]),  textObject(listed[5]),
                                            textObject(listed[6])};
        const std::array<double, 5> values = {static_cast<double>(rows.number[row]),
                                              rows.interest[row], rows.principal[row],
                                              rows.balance[row], rows.totalInterest[row]};
        objects[row] = newRow(fields, values);
    }
    return objects;
}

// The frame's columns of one kind, in the frame's order: a block, as pandas keeps columns of one
// dtype together (figures, loan, texts).
constexpr std::size_t figureColumns = 5; // number, interest, principal, balance, total_interest
constexpr std::size_t textColumns = 8;   // month, year, the five *_shown, error
constexpr std::size_t firstShownColumn = 2;
constexpr std::size_t errorColumn = 7;

// The rows of the frame: the loan's rows, and a last one with the loan's error report, or with
// number_shown "none" where the loan has neither rows nor error, so that every loan has a row.
std::size_t frameRowCount(const LoanListing& listing) {
    return listing.rowCount() + (listing.error || listing.rowCount() == 0 ? 1 : 0);
}

py::array_t<double> figureBlock(const LoanListing& listing) {
    const RowColumns& rows = listing.rows;
    const std::size_t count = frameRowCount(listing);
    py::array_t<double> block({figureColumns, count});
    auto cells = block.mutable_unchecked<2>();
    const std::array<const double*, figureColumns - 1> amounts = {
        rows.interest.data(), rows.principal.data(), rows.balance.data(),
        rows.totalInterest.data()};
    for (std::size_t row = 0; row < count; ++row) {
        const bool listed = row < listing.rowCount();
        const auto at = static_cast<py::ssize_t>(row);
        cells(0, at) = listed ? static_cast<double>(rows.number[row])
                              : std::numeric_limits<double>::quiet_NaN();
        for (std::size_t figure = 0; figure < amounts.size(); ++figure) {
            cells(static_cast<py::ssize_t>(figure + 1), at) =
                listed ? amounts[figure][row] : std::numeric_limits<double>::quiet_NaN();
        }
    }
    return block;
}

py::array_t<std::int64_t> loanBlock(const LoanListing& listing, long number) {
    const std::size_t count = frameRowCount(listing);
    py::array_t<std::int64_t> block({std::size_t{1}, count});
    std::fill_n(block.mutable_data(), count, static_cast<std::int64_t>(number));
    return block;
}

// Puts `text` at a cell of an object array, whose cells all hold an object (None at first).
void putCell(PyObject** cell, py::object text) {
    PyObject* const old = *cell;
    *cell = text.release().ptr();
    Py_XDECREF(old);
}

py::array textBlock(const LoanListing& listing) {
    const RowColumns& rows = listing.rows;
    const std::size_t count = frameRowCount(listing);
    py::array block = py::module_::import("numpy").attr("empty")(py::make_tuple(textColumns, count),
                                                                 py::arg("dtype") = "object");
    auto* const cells = static_cast<PyObject**>(block.mutable_data());
    const auto cellOf = [&](std::size_t column, std::size_t row) {
        return cells + column * count + row;
    };
    SharedTexts shared;
    for (std::size_t row = 0; row < listing.rowCount(); ++row) {
        putCell(cellOf(0, row), shared.month(rows.month[row]));
        if (!rows.year.missing[row]) {
            putCell(cellOf(1, row), shared.year(std::to_string(rows.year.values[row])));
        }
    }
    for (const auto& [row, text] : rows.shown.years) {
        putCell(cellOf(1, row), textObject(text));
    }
    for (std::size_t figure = 0; figure < rowFigureCount; ++figure) {
        for (const auto& [row, text] : rows.shown.figures[figure]) {
            putCell(cellOf(firstShownColumn + figure, row), textObject(text));
        }
    }
    if (listing.error) {
        putCell(cellOf(errorColumn, count - 1), textObject(listing.error->description));
    } else if (listing.rowCount() == 0) {
        putCell(cellOf(firstShownColumn, 0), textObject("none"));
    }
    return block;
}

} // namespace

void bindListing(py::module_& module) {
    py::class_<LoanListing>(module, "Listing")
        .def_readonly("number", &LoanListing::number)
        .def_readonly("summary", &LoanListing::summary)
        .def_readonly("error", &LoanListing::error)
        .def("rows", &rowObjects, "The rows, made as Row objects.")
        .def(
            "blocks",
            [](const LoanListing& listing, long number) {
                return py::make_tuple(figureBlock(listing), loanBlock(listing, number),
                                      textBlock(listing));
            },
            py::arg("number"),
            "The frame's columns as three blocks, each in the frame's order: the figures "
            "(float64), the loan (int64, `number`) and the texts (objects).");
    module.def("list_loan", &listOne, py::arg("amount"), py::arg("rate"), py::arg("term"),
               py::arg("month"), py::arg("year"), "One loan from its five answers, listed.");
}

} // namespace amort
