// The extension module amort._core: the loan engine for the Python package beside it. The
// package (amort/__init__.py) gives it its Python shape; this file only converts.

#include "amort/ProgramVersion.h"
#include "numeric/Today.h"
#include "python/FedBatch.h"
#include "python/LoanRecord.h"
#include "schedule/FigureValue.h"
#include "schedule/LoanErrorText.h"
#include "schedule/RecordEscaping.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace py = pybind11;

namespace amort {

namespace {

Text todayForNow() {
    return todayText(localDate());
}

// The fields of a row as the package's Row names them: the texts, then the values.
constexpr std::array<std::string_view, 7> rowTextNames = {
    "number", "month", "year", "interest", "principal", "balance", "total_interest"};
constexpr std::array<std::string_view, 5> rowValueNames = {
    "number_value", "interest_value", "principal_value", "balance_value", "total_interest_value"};

// The package's Row type, and where each of our fields goes in it: rows are made as Row
// objects here, by name, with no order shared between the two sides.
struct RowType {
    py::object type;
    std::array<std::size_t, rowTextNames.size()> textAt{};
    std::array<std::size_t, rowValueNames.size()> valueAt{};
};

RowType& rowType() {
    static RowType registered;
    return registered;
}

std::size_t fieldIndex(const std::vector<std::string>& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == name) {
            return i;
        }
    }
    throw py::value_error("the row type has no field " + std::string(name));
}

void useRowType(const py::object& type) {
    if (!PyType_Check(type.ptr()) ||
        PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type.ptr()), &PyTuple_Type) == 0) {
        throw py::type_error("the row type is not a tuple type");
    }
    const auto fields = type.attr("_fields").cast<std::vector<std::string>>();
    if (fields.size() != rowTextNames.size() + rowValueNames.size()) {
        throw py::value_error("the row type has other fields than a row");
    }
    RowType made;
    made.type = type;
    for (std::size_t i = 0; i < rowTextNames.size(); ++i) {
        made.textAt[i] = fieldIndex(fields, rowTextNames[i]);
    }
    for (std::size_t i = 0; i < rowValueNames.size(); ++i) {
        made.valueAt[i] = fieldIndex(fields, rowValueNames[i]);
    }
    rowType() = std::move(made);
}

} // namespace

// A row of the package's Row type from its texts and values, each put where the type has it. It
// is made as tuple.__new__ makes an instance of a tuple type, without calling the type: a row's
// own __new__ is a Python function, and hundreds of rows are made for one loan.
py::object newRow(std::array<py::object, rowTextNames.size()>& texts,
                  const std::array<double, rowValueNames.size()>& values) {
    const RowType& type = rowType();
    if (!type.type) {
        throw py::type_error("no row type: amort._core.use_row_type(Row) first");
    }
    auto* const rowClass = reinterpret_cast<PyTypeObject*>(type.type.ptr());
    auto row = py::reinterpret_steal<py::object>(
        rowClass->tp_alloc(rowClass, rowTextNames.size() + rowValueNames.size()));
    if (!row) {
        throw py::error_already_set();
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        PyTuple_SET_ITEM(row.ptr(), type.textAt[i], texts[i].release().ptr());
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        PyObject* const value = PyFloat_FromDouble(values[i]);
        if (value == nullptr) {
            throw py::error_already_set(); // the row's empty fields are none of the tuple's
        }
        PyTuple_SET_ITEM(row.ptr(), type.valueAt[i], value);
    }
    return row;
}

namespace {

py::list rowObjects(const LoanRecord& record) {
    if (!rowType().type) {
        throw py::type_error("no row type: amort._core.use_row_type(Row) first");
    }
    py::list rows(record.rows.size());
    for (std::size_t i = 0; i < record.rows.size(); ++i) {
        std::array<py::object, rowTextNames.size()> texts;
        for (std::size_t text = 0; text < texts.size(); ++text) {
            texts[text] = py::str(record.rows[i].texts[text]);
        }
        rows[i] = newRow(texts, record.rows[i].values);
    }
    return rows;
}

LoanRecord computeOne(const std::string& amount, const std::string& rate, const std::string& term,
                      const std::string& month, const std::string& year) {
    const py::gil_scoped_release release;
    return makeLoanRecord(computeLoan({amount, rate, term, month, year, {}}, todayForNow()));
}

// A str line as the bytes a file would hold: UTF-8, with the bytes that a file read with
// errors="surrogateescape" could not decode given back as they were. Nothing for an item that
// is neither str nor bytes, or a str that UTF-8 cannot hold.
std::optional<std::string_view> lineBytes(const py::handle& item, py::object& keep) {
    if (PyBytes_Check(item.ptr())) {
        return std::string_view(PyBytes_AS_STRING(item.ptr()),
                                static_cast<std::size_t>(PyBytes_GET_SIZE(item.ptr())));
    }
    if (!PyUnicode_Check(item.ptr())) {
        return std::nullopt;
    }
    keep = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(item.ptr(), "utf-8", "surrogateescape"));
    if (!keep) {
        PyErr_Clear(); // the package says why the item was not taken
        return std::nullopt;
    }
    return std::string_view(PyBytes_AS_STRING(keep.ptr()),
                            static_cast<std::size_t>(PyBytes_GET_SIZE(keep.ptr())));
}

void appendLine(std::string_view line, std::string& bytes) {
    bytes += line;
    if (!line.ends_with('\n') && !line.ends_with('\r')) {
        bytes += '\n';
    }
}

} // namespace

// The items as the bytes of the lines of a file, each given a line end where it has none;
// returns how many were, from the first (the next one is not a line). The frames share it.
std::size_t appendLineItems(const py::list& items, std::string& bytes) {
    std::size_t taken = 0;
    for (const py::handle item : items) {
        py::object keep;
        const std::optional<std::string_view> line = lineBytes(item, keep);
        if (!line) {
            break;
        }
        appendLine(*line, bytes);
        ++taken;
    }
    return taken;
}

namespace {

// The record of a long loan: its text without the rows, and the loan, which lists them again.
struct LongRecord {
    std::string text;
    LongLoan loan;
    bool values = false; // the figures as values (--figures value)
};

// A figure as the JSON record's value form reads back: the shortest decimal of the value, an
// int where it has neither a fraction nor an exponent, as a JSON reader takes it.
py::object valueFigure(double value) {
    std::array<char, figureValueCapacity + 1> text{};
    figureValueInto(Real::exact(value), text.data());
    if (std::string_view(text.data()).find_first_of(".eE") != std::string_view::npos) {
        return py::float_(std::strtod(text.data(), nullptr));
    }
    return py::reinterpret_steal<py::object>(PyLong_FromString(text.data(), nullptr, 10));
}

// Where each figure of a row's texts has its value (RecordRow): the number, then the amounts.
constexpr std::array<int, rowTextNames.size()> valueOfText = {0, -1, -1, 1, 2, 3, 4};

// A listing of a long loan's rows, as the row objects of its JSON record.
class RowDicts {
public:
    RowDicts(const LoanOutcome& loan, bool values) : listing_(loan), values_(values) {}

    py::dict next() {
        const std::optional<RecordRow> row = listing_.next();
        if (!row) {
            throw py::stop_iteration();
        }
        py::dict fields;
        for (std::size_t i = 0; i < row->texts.size(); ++i) {
            const py::str key(rowTextNames[i].data(), rowTextNames[i].size());
            const int value = valueOfText[i];
            if (values_ && value >= 0) {
                fields[key] = valueFigure(row->values[static_cast<std::size_t>(value)]);
            } else {
                fields[key] = row->texts[i];
            }
        }
        return fields;
    }

private:
    RowListing listing_;
    bool values_;
};

// A batch of the package: batch() feeds it lines, the frames feed it answers. The caller drives
// it from one thread: wait() says what to do next, with the interpreter's lock released while it
// waits.
class Batch {
public:
    Batch(int threads, bool loans, bool withIds, long firstNumber, bool values)
        : batch_(FedBatch::Setting{threads,
                                   loans ? FedBatch::Records::loans : FedBatch::Records::json,
                                   withIds, firstNumber,
                                   values ? WriterSetting::FigureForm::value
                                          : WriterSetting::FigureForm::shown},
                 todayForNow()),
          values_(values) {}

    // "take", "feed" or "finished"; a failure of the batch is raised once its records are taken.
    std::string wait() {
        constexpr std::chrono::milliseconds patience{100};
        for (;;) {
            BatchExchange::Turn turn = BatchExchange::Turn::none;
            {
                const py::gil_scoped_release release;
                turn = batch_.exchange().await(patience);
            }
            switch (turn) {
            case BatchExchange::Turn::none:
                // Ctrl-C and other signals are seen here, while the loans are computed.
                if (PyErr_CheckSignals() != 0) {
                    throw py::error_already_set();
                }
                continue;
            case BatchExchange::Turn::take:
                return "take";
            case BatchExchange::Turn::feed:
                return "feed";
            case BatchExchange::Turn::finished:
                if (const std::exception_ptr failure = batch_.exchange().failure()) {
                    std::rethrow_exception(failure);
                }
                return "finished";
            }
        }
    }

    // Feeds the items that are str or bytes, each a line; returns how many were, from the first.
    std::size_t feedLines(const py::list& items) {
        std::string bytes;
        const std::size_t fed = appendLineItems(items, bytes);
        batch_.exchange().feed(bytes);
        return fed;
    }

    // Each item is the five answers (str or bytes); returns how many items were, from the first.
    std::size_t feedAnswers(const py::list& items) {
        std::string bytes;
        std::size_t fed = 0;
        for (const py::handle item : items) {
            const py::sequence answers = py::reinterpret_borrow<py::sequence>(item);
            std::string line;
            bool whole = true;
            for (std::size_t i = 0; i < answers.size() && whole; ++i) {
                py::object keep;
                const std::optional<std::string_view> answer = lineBytes(answers[i], keep);
                whole = answer.has_value();
                if (whole) {
                    line += i == 0 ? "" : ",";
                    appendQuotedCsvField(*answer, line);
                }
            }
            if (!whole) {
                break;
            }
            bytes += line + "\n";
            ++fed;
        }
        batch_.exchange().feed(bytes);
        return fed;
    }

    void endInput() { batch_.exchange().endInput(); }

    // The JSON records completed so far: the text of each, or a LongRecord for a loan whose
    // rows are listed again when they are read. A long record waits here until its loan has come.
    py::list takeTexts() {
        BatchExchange& exchange = batch_.exchange();
        pending_ += exchange.takeText();
        for (LongLoan& loan : exchange.takeLongLoans()) {
            longLoans_.push_back(std::move(loan));
        }
        py::list records;
        std::size_t start = 0;
        for (std::size_t end = pending_.find('\n'); end != std::string::npos;
             end = pending_.find('\n', start)) {
            const std::string_view text(pending_.data() + start, end - start);
            if (!text.starts_with(longLoanMark)) {
                records.append(py::str(text.data(), text.size()));
            } else if (!longLoans_.empty()) {
                records.append(
                    LongRecord{std::string(text.substr(1)), longLoans_.front(), values_});
                longLoans_.pop_front();
            } else {
                break;
            }
            start = end + 1;
        }
        pending_.erase(0, start);
        return records;
    }

    std::vector<LoanRecord> takeLoans() { return batch_.exchange().takeLoans(); }

private:
    FedBatch batch_;
    std::string pending_; // the start of a record not yet complete
    std::deque<LongLoan> longLoans_;
    bool values_;
};

// The batch lives until Python closes it: close() ends its threads without holding up the
// interpreter's other threads.
class BatchHolder {
public:
    BatchHolder(int threads, bool loans, bool withIds, long firstNumber, bool values) {
        try {
            batch_ = std::make_unique<Batch>(threads, loans, withIds, firstNumber, values);
        } catch (const std::system_error& error) {
            // Beyond the first, threads the system refuses are done without.
            throw std::runtime_error(std::string("the system gives the batch no thread: ") +
                                     error.what());
        }
    }
    ~BatchHolder() { close(); }
    BatchHolder(const BatchHolder&) = delete;
    BatchHolder& operator=(const BatchHolder&) = delete;

    Batch& batch() {
        if (!batch_) {
            throw py::value_error("the batch is closed");
        }
        return *batch_;
    }
    void close() {
        const py::gil_scoped_release release;
        batch_.reset();
    }

private:
    std::unique_ptr<Batch> batch_;
};

} // namespace

// The frames of a batch (amort_core_frames_main.cpp).
void bindFrames(py::module_& module);
// One loan's listing (amort_core_listing_main.cpp).
void bindListing(py::module_& module);

} // namespace amort

PYBIND11_MODULE(_core, module) {
    using amort::BatchHolder;
    using amort::LoanRecord;
    using amort::RecordError;
    using amort::RecordSummary;
    module.doc() = "The loan engine of the amort package.";
    module.attr("version") = amort::programVersion;
    module.def("formula_guarded", &amort::formulaGuarded, py::arg("cell"),
               "A cell of typed text as amort-schedule's CSV guards it against formulas.");
    module.def("use_row_type", &amort::useRowType, py::arg("row"),
               "The type the rows are made as: a named tuple of a row's fields.");

    py::class_<RecordSummary>(module, "Summary")
        .def_property_readonly("amount", [](const RecordSummary& s) { return s.texts[0]; })
        .def_property_readonly("rate", [](const RecordSummary& s) { return s.texts[1]; })
        .def_property_readonly("term", [](const RecordSummary& s) { return s.texts[2]; })
        .def_property_readonly("payment", [](const RecordSummary& s) { return s.texts[3]; })
        .def_property_readonly("amount_value", [](const RecordSummary& s) { return s.values[0]; })
        .def_property_readonly("rate_value", [](const RecordSummary& s) { return s.values[1]; })
        .def_property_readonly("term_value", [](const RecordSummary& s) { return s.values[2]; })
        .def_property_readonly("payment_value", [](const RecordSummary& s) { return s.values[3]; });

    py::class_<RecordError>(module, "LoanError")
        .def_readonly("kind", &RecordError::kind)
        .def_readonly("message", &RecordError::message)
        .def_readonly("description", &RecordError::description)
        .def_readonly("field", &RecordError::field)
        .def_readonly("beeps", &RecordError::beeps)
        .def_readonly("step", &RecordError::step)
        .def_readonly("fields", &RecordError::fields);

    py::class_<LoanRecord>(module, "LoanRecord")
        .def_readonly("number", &LoanRecord::number)
        .def_readonly("summary", &LoanRecord::summary)
        .def_property_readonly("rows", &amort::rowObjects, "The rows, made as Row objects.")
        .def_readonly("error", &LoanRecord::error);

    module.def("compute", &amort::computeOne, py::arg("amount"), py::arg("rate"), py::arg("term"),
               py::arg("month"), py::arg("year"), "One loan from its five answers.");

    py::class_<amort::RowDicts>(module, "RowDicts")
        .def("__iter__", [](amort::RowDicts& rows) -> amort::RowDicts& { return rows; })
        .def("__next__", &amort::RowDicts::next);

    py::class_<amort::LongRecord>(module, "LongRecord")
        .def_readonly("text", &amort::LongRecord::text)
        .def_property_readonly("rows", [](const amort::LongRecord& r) { return r.loan.rows; })
        .def(
            "list_rows",
            [](const amort::LongRecord& r) { return amort::RowDicts(r.loan.loan, r.values); },
            "The rows again, from the first, as the JSON record's row objects.");

    py::class_<BatchHolder>(module, "Batch")
        .def(py::init<int, bool, bool, long, bool>(), py::arg("threads"), py::arg("loans"),
             py::arg("ids"), py::arg("first_number"), py::arg("values") = false)
        .def("wait", [](BatchHolder& b) { return b.batch().wait(); })
        .def("feed_lines",
             [](BatchHolder& b, const py::list& items) { return b.batch().feedLines(items); })
        .def("feed_answers",
             [](BatchHolder& b, const py::list& items) { return b.batch().feedAnswers(items); })
        .def("end_input", [](BatchHolder& b) { b.batch().endInput(); })
        .def("take_texts", [](BatchHolder& b) { return b.batch().takeTexts(); })
        .def("take_loans", [](BatchHolder& b) { return b.batch().takeLoans(); })
        .def("close", &BatchHolder::close);
    amort::bindFrames(module);
    amort::bindListing(module);
}
