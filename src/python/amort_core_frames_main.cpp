// The frames of amort._core: a batch's loans and rows as numpy arrays that the batch's threads
// fill outside the interpreter's lock and that numpy then owns as they are, with no copy and no
// Python object per row or figure. Part of the extension module, beside amort_core_main.cpp.

#include "numeric/Today.h"
#include "python/FrameBatch.h"

#include <array>
#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace amort {

// The items of the package's lines as bytes (amort_core_main.cpp).
std::size_t appendLineItems(const py::list& items, std::string& bytes);

namespace {

// A column as a numpy array that owns its buffer: the capsule gives the block back with the
// array.
template <class T> py::array_t<T> adopt(FrameColumn<T>& column) {
    const auto size = static_cast<py::ssize_t>(column.size());
    auto block = std::make_unique<LargeBlock>(column.release());
    T* const values = static_cast<T*>(block->data());
    const py::capsule owner(block.get(),
                            [](void* owned) { delete static_cast<LargeBlock*>(owned); });
    static_cast<void>(block.release()); // the capsule's now
    return py::array_t<T>({size}, {static_cast<py::ssize_t>(sizeof(T))}, values, owner);
}

// A column that may miss values: (values, mask of the missing), as pandas' nullable integers
// take them.
template <class T> py::tuple adopt(MaskedColumn<T>& column) {
    return py::make_tuple(adopt(column.values), adopt(column.missing));
}

// (rows, texts): where a column has a text, and the texts.
py::tuple sparse(const SparseTexts& texts) {
    py::array_t<std::int64_t> rows(static_cast<py::ssize_t>(texts.size()));
    py::list shown(texts.size());
    auto at = rows.mutable_unchecked<1>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        at(static_cast<py::ssize_t>(i)) = static_cast<std::int64_t>(texts[i].first);
        shown[i] = py::str(texts[i].second);
    }
    return py::make_tuple(rows, shown);
}

// The arrays of a frame's columns: "loan", "id" with ids, then the named ones.
template <class Columns, class... Values>
py::dict arraysOf(Columns& columns, bool withIds,
                  const std::array<const char*, sizeof...(Values)>& names, Values&... values) {
    py::dict arrays;
    arrays["loan"] = adopt(columns.loan);
    if (withIds) {
        arrays["id"] = adopt(columns.id);
    }
    std::size_t name = 0;
    (..., (arrays[names[name++]] = adopt(values)));
    return arrays;
}

py::dict loanArrays(LoanColumns& loans, bool withIds) {
    py::dict arrays =
        arraysOf(loans, withIds,
                 {"amount", "rate", "term", "payment", "error", "field", "beeps", "step", "fields"},
                 loans.amount, loans.rate, loans.term, loans.payment, loans.error, loans.field,
                 loans.beeps, loans.step, loans.fields);
    SparseTexts described;
    for (std::size_t loan = 0; loan < loans.descriptions.size(); ++loan) {
        if (!loans.descriptions[loan].empty()) {
            described.emplace_back(loan, std::move(loans.descriptions[loan]));
        }
    }
    arrays["descriptions"] = sparse(described);
    return arrays;
}

constexpr std::array<const char*, rowFigureCount> shownNames = {
    "number_shown", "interest_shown", "principal_shown", "balance_shown", "total_interest_shown"};

py::dict rowArrays(RowColumns& rows, bool withIds, bool shown) {
    py::dict arrays =
        arraysOf(rows, withIds,
                 {"number", "month", "year", "interest", "principal", "balance", "total_interest"},
                 rows.number, rows.month, rows.year, rows.interest, rows.principal, rows.balance,
                 rows.totalInterest);
    if (shown) {
        for (std::size_t figure = 0; figure < rowFigureCount; ++figure) {
            arrays[shownNames[figure]] = sparse(rows.shown.figures[figure]);
        }
        arrays["year_shown"] = sparse(rows.shown.years);
    }
    return arrays;
}

// A batch whose loans come out as frames: lines or answers go in, and every frame holds the
// next loans and their rows.
class FrameRun {
public:
    FrameRun(int threads, bool withIds, bool shown, long firstNumber, std::size_t rowsPerFrame)
        : setting_{withIds, shown, firstNumber, rowsPerFrame},
          batch_(threads, setting_, todayText(localDate())) {}
    FrameRun(const FrameRun&) = delete;
    FrameRun& operator=(const FrameRun&) = delete;
    // An abandoned run waits for the loans in progress without holding up other Python threads;
    // a failure among them has nobody left to take it.
    ~FrameRun() {
        const py::gil_scoped_release release;
        try {
            batch_.waitForWork();
        } catch (const std::exception&) {
        }
    }

    int threads() const { return batch_.threads(); }
    std::size_t pendingLoans() const { return batch_.pendingLoans(); }
    std::size_t endedFrames() {
        const py::gil_scoped_release release;
        return batch_.endedFrames();
    }

    // Returns while the threads compute these lines' loans (after those of the last call), and
    // how many items were lines (str or bytes), from the first.
    std::size_t addLines(const py::list& items) {
        std::string bytes;
        const std::size_t taken = appendLineItems(items, bytes);
        const py::gil_scoped_release release;
        batch_.addBytes(std::move(bytes));
        return taken;
    }

    // Each answer is (amount, rate, term, month, year, id).
    void addAnswers(const std::vector<std::array<std::string, 6>>& answers, long firstNumber) {
        std::vector<LoanAnswers> loans;
        loans.reserve(answers.size());
        for (const std::array<std::string, 6>& loan : answers) {
            loans.push_back({loan[0], loan[1], loan[2], loan[3], loan[4], loan[5]});
        }
        const py::gil_scoped_release release;
        batch_.addAnswers(std::move(loans), firstNumber);
    }

    // {"loans": {column: array}, "rows": {...}, "ids": [id, ...]}: a nullable column is
    // (values, missing), a shown one (rows, texts).
    py::dict nextFrame() {
        Frame frame;
        {
            const py::gil_scoped_release release;
            frame = batch_.nextFrame();
        }
        py::dict arrays;
        arrays["loans"] = loanArrays(frame.loans, setting_.withIds);
        arrays["rows"] = rowArrays(frame.rows, setting_.withIds, setting_.shown);
        arrays["ids"] = py::cast(frame.loans.idTexts);
        return arrays;
    }

private:
    FrameSetting setting_;
    FrameBatch batch_;
};

} // namespace

void bindFrames(py::module_& module) {
    module.attr("error_texts") = py::cast(frameErrorTexts());
    module.attr("error_fields") = py::cast(frameErrorFields());
    py::class_<FrameRun>(module, "FrameRun")
        .def(py::init<int, bool, bool, long, std::size_t>(), py::arg("threads"), py::arg("ids"),
             py::arg("shown"), py::arg("first_number") = 1,
             py::arg("rows_per_frame") = std::numeric_limits<std::size_t>::max())
        .def_property_readonly("threads", &FrameRun::threads)
        .def_property_readonly("pending_loans", &FrameRun::pendingLoans)
        .def_property_readonly("ended_frames", &FrameRun::endedFrames)
        .def("add_lines", &FrameRun::addLines, py::arg("lines"))
        .def("add_answers", &FrameRun::addAnswers, py::arg("answers"), py::arg("first"))
        .def("next_frame", &FrameRun::nextFrame);
}

} // namespace amort
