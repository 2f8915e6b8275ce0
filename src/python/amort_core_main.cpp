// The extension module amort._core: the loan engine for the Python package beside it. The
// package (amort/__init__.py) gives it its Python shape; this file only converts.

#include "amort/ProgramVersion.h"
#include "numeric/Today.h"
#include "python/BatchLine.h"
#include "python/ChunkRunner.h"
#include "python/LoanRecord.h"
#include "schedule/ScheduleWriters.h"

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <vector>

namespace py = pybind11;

namespace amort {

namespace {

Text todayForNow() {
    return todayText(localDate());
}

// Names the package uses to choose an exception.
const char* errorKindName(LoanError::Kind kind) {
    switch (kind) {
    case LoanError::Kind::refused:
        return "refused";
    case LoanError::Kind::overflow:
        return "overflow";
    case LoanError::Kind::tooLong:
        return "too_long";
    case LoanError::Kind::invalidMonth:
        return "invalid_month";
    case LoanError::Kind::fatal:
        return "fatal";
    case LoanError::Kind::fieldCount:
        return "field_count";
    case LoanError::Kind::endless:
        return "endless";
    }
    return "refused";
}

template <std::size_t count> py::tuple strings(const std::array<std::string, count>& texts) {
    py::tuple tuple(count);
    for (std::size_t i = 0; i < count; ++i) {
        tuple[i] = py::str(texts[i]);
    }
    return tuple;
}

template <std::size_t count> py::tuple floats(const std::array<double, count>& values) {
    py::tuple tuple(count);
    for (std::size_t i = 0; i < count; ++i) {
        tuple[i] = py::float_(values[i]);
    }
    return tuple;
}

// A row as one flat tuple: the seven texts, then the five values.
py::tuple rowTuple(const RecordRow& row) {
    constexpr std::size_t textCount = std::tuple_size_v<decltype(row.texts)>;
    constexpr std::size_t valueCount = std::tuple_size_v<decltype(row.values)>;
    py::tuple tuple(textCount + valueCount);
    for (std::size_t i = 0; i < textCount; ++i) {
        tuple[i] = py::str(row.texts[i]);
    }
    for (std::size_t i = 0; i < valueCount; ++i) {
        tuple[textCount + i] = py::float_(row.values[i]);
    }
    return tuple;
}

py::object errorTuple(const std::optional<RecordError>& error) {
    if (!error) {
        return py::none();
    }
    return py::make_tuple(errorKindName(error->kind), error->message, error->description,
                          error->field, error->beeps, error->step, error->fields);
}

// (number, summary or None, rows, error or None); summary is (texts, values).
py::tuple recordTuple(const LoanRecord& record) {
    py::object summary = py::none();
    if (record.summary) {
        summary = py::make_tuple(strings(record.summary->texts), floats(record.summary->values));
    }
    py::list rows(record.rows.size());
    for (std::size_t i = 0; i < record.rows.size(); ++i) {
        rows[i] = rowTuple(record.rows[i]);
    }
    return py::make_tuple(record.number, summary, rows, errorTuple(record.error));
}

py::tuple computeOne(const std::string& amount, const std::string& rate, const std::string& term,
                     const std::string& month, const std::string& year) {
    LoanRecord record;
    {
        const py::gil_scoped_release release;
        const LoanAnswers answers{amount, rate, term, month, year, {}};
        LoanOutcome outcome = computeLoan(answers, todayForNow());
        record = makeLoanRecord(outcome);
    }
    return recordTuple(record);
}

// The loans of a batch, one chunk at a time, on threads that never touch the interpreter. A
// chunk is either batch lines or answers; its results are either the JSON record text of
// amort-schedule or the record tuples of compute().
class BatchRun {
public:
    BatchRun(int threads, bool withIds, bool asJson)
        : withIds_(withIds), asJson_(asJson), today_(todayForNow()),
          json_(makeJsonWriter(jsonSetting(withIds))), runner_(threads) {}

    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;
    // An abandoned batch waits for its chunk in progress without holding up other Python
    // threads; a failure of that chunk has nobody left to take it.
    ~BatchRun() {
        const py::gil_scoped_release release;
        try {
            runner_.wait();
        } catch (const std::exception&) {
        }
    }

    int threads() const { return runner_.threads(); }

    void startLines(std::vector<std::string> lines, long firstNumber) {
        lines_ = std::move(lines);
        answers_.clear();
        startChunk(lines_.size(), firstNumber);
    }

    // Each answer is (amount, rate, term, month, year).
    void startAnswers(const std::vector<std::array<std::string, 5>>& answers, long firstNumber) {
        lines_.clear();
        answers_.clear();
        answers_.reserve(answers.size());
        for (const std::array<std::string, 5>& loan : answers) {
            answers_.push_back({loan[0], loan[1], loan[2], loan[3], loan[4], {}});
        }
        startChunk(answers_.size(), firstNumber);
    }

    py::list finish() {
        {
            const py::gil_scoped_release release;
            runner_.wait();
        }
        py::list results(results_.size());
        for (std::size_t i = 0; i < results_.size(); ++i) {
            results[i] = resultObject(results_[i]);
        }
        results_.clear();
        return results;
    }

private:
    struct Result {
        bool isLoan = false;
        RecordBuffer json;
        LoanRecord record;
    };

    static WriterSetting jsonSetting(bool withIds) {
        WriterSetting setting;
        setting.batch = true;
        setting.withIds = withIds;
        return setting;
    }

    void startChunk(std::size_t count, long firstNumber) {
        results_ = std::vector<Result>(count);
        runner_.start(count, [this, firstNumber](std::size_t item) {
            compute(item, firstNumber + static_cast<long>(item));
        });
    }

    void compute(std::size_t item, long number) {
        std::optional<LoanOutcome> outcome =
            lines_.empty() ? computeLoan(answers_[item], today_, number)
                           : computeBatchLoan(lines_[item], withIds_, today_, number);
        Result& result = results_[item];
        result.isLoan = outcome.has_value();
        if (!outcome) {
            return;
        }
        if (asJson_) {
            json_->writeLoan(*outcome, result.json);
        } else {
            result.record = makeLoanRecord(*outcome);
        }
    }

    // None for a line that holds no loan.
    py::object resultObject(const Result& result) const {
        if (!result.isLoan) {
            return py::none();
        }
        if (!asJson_) {
            return recordTuple(result.record);
        }
        return py::str(result.json.text);
    }

    bool withIds_;
    bool asJson_;
    Text today_;
    std::unique_ptr<ScheduleWriter> json_;
    std::vector<std::string> lines_;
    std::vector<LoanAnswers> answers_;
    std::vector<Result> results_;
    ChunkRunner runner_; // last: its threads end before the vectors they work on go
};

} // namespace

// The frames of a batch (amort_core_frames_main.cpp).
void bindFrames(py::module_& module);

} // namespace amort

PYBIND11_MODULE(_core, module) {
    using amort::BatchRun;
    module.doc() = "The loan engine of the amort package.";
    module.attr("version") = amort::programVersion;
    module.def("compute", &amort::computeOne, py::arg("amount"), py::arg("rate"), py::arg("term"),
               py::arg("month"), py::arg("year"),
               "One loan from its five answers: (number, summary, rows, error).");
    py::class_<BatchRun>(module, "BatchRun")
        .def(py::init<int, bool, bool>(), py::arg("threads"), py::arg("ids"), py::arg("json"))
        .def_property_readonly("threads", &BatchRun::threads)
        .def("start_lines", &BatchRun::startLines)
        .def("start_answers", &BatchRun::startAnswers)
        .def("finish", &BatchRun::finish);
    amort::bindFrames(module);
}
