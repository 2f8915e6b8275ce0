#include "schedule/ScheduleCli.h"

#include "amort/ProgramVersion.h"
#include "schedule/LoanOutcome.h"
#include "schedule/OrderedBatch.h"
#include "schedule/PrinterFormat.h"
#include "schedule/ScheduleWriters.h"

#include <array>
#include <charconv>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace amort {

namespace {

constexpr std::string_view programName = "amort-schedule";
constexpr std::string_view defaultFormat = "table";
constexpr int mostThreads = 1024;
// Loans in flight per thread: enough to keep every thread busy while the output waits for the
// slowest loan, few enough that memory stays small.
constexpr std::size_t loansInFlightPerThread = 16;
// Room for one row of the widest format, so that a loan's record is not copied as it grows.
constexpr std::size_t bytesPerRowAtMost = 160;

using WriterMaker = std::unique_ptr<ScheduleWriter> (*)(const WriterSetting&);

struct OutputFormat {
    std::string_view name;
    WriterMaker make;
};

// The output formats, by the name --format takes.
const std::array<OutputFormat, 4> outputFormats = {{
    {"table", makeTableWriter},
    {"csv", makeCsvWriter},
    {"json", makeJsonWriter},
    {"printer", makePrinterWriter},
}};

struct Options {
    std::string_view format = defaultFormat;
    std::optional<std::string_view> batchFile;
    int threads = 0; // 0: all cores
    bool help = false;
    bool version = false;
    std::vector<std::string_view> answers;
};

struct UsageError {
    std::string message;
};

bool looksLikeAnswer(std::string_view argument) {
    return argument.size() >= 2 && argument[0] == '-' &&
           (argument[1] == '.' || (argument[1] >= '0' && argument[1] <= '9'));
}

int parseThreads(std::string_view text) {
    int threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error != std::errc{} || end != text.data() + text.size() || threads < 1 ||
        threads > mostThreads) {
        throw UsageError{"-j takes a number of threads from 1 to 1024, not \"" + shownText(text) +
                         "\""};
    }
    return threads;
}

// The value of an option: "--name=value", "--name value", "-jN" or "-j N".
class OptionReader {
public:
    explicit OptionReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ >= arguments_.size(); }
    std::string_view take() { return arguments_[next_++]; }

    std::optional<std::string_view> valueOf(std::string_view argument, std::string_view name) {
        if (argument == name) {
            if (done()) {
                throw UsageError{std::string(name) + " needs a value"};
            }
            return take();
        }
        const bool isLong = name.starts_with("--");
        if (argument.starts_with(name) && (!isLong || argument[name.size()] == '=')) {
            return argument.substr(name.size() + (isLong ? 1 : 0));
        }
        return std::nullopt;
    }

private:
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
};

Options parseOptions(std::span<const std::string_view> arguments) {
    Options options;
    OptionReader reader(arguments);
    bool answersOnly = false;
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        if (answersOnly || !argument.starts_with('-') || argument == "-" ||
            looksLikeAnswer(argument)) {
            options.answers.push_back(argument);
        } else if (argument == "--") {
            answersOnly = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (const auto format = reader.valueOf(argument, "--format")) {
            options.format = *format;
        } else if (const auto file = reader.valueOf(argument, "--batch")) {
            options.batchFile = *file;
        } else if (const auto jobs = reader.valueOf(argument, "--jobs")) {
            options.threads = parseThreads(*jobs);
        } else if (const auto count = reader.valueOf(argument, "-j")) {
            options.threads = parseThreads(*count);
        } else {
            throw UsageError{"unknown option \"" + shownText(argument) + "\""};
        }
    }
    return options;
}

std::unique_ptr<ScheduleWriter> makeWriter(std::string_view format, const WriterSetting& setting) {
    for (const OutputFormat& entry : outputFormats) {
        if (entry.name == format) {
            return entry.make(setting);
        }
    }
    std::string known;
    for (const OutputFormat& entry : outputFormats) {
        known += (known.empty() ? "" : ", ") + std::string(entry.name);
    }
    throw UsageError{"unknown format \"" + shownText(format) + "\" (" + known + ")"};
}

// A batch line: the five answers between tabs; four fields leave the year empty.
LoanOutcome computeBatchLine(std::string_view line, const Text& todayText, long number) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', start)) {
        fields.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.emplace_back(line.substr(start));
    if (fields.size() == 4) {
        fields.emplace_back();
    }
    if (fields.size() != 5) {
        LoanOutcome outcome;
        outcome.number = number;
        LoanError error;
        error.kind = LoanError::Kind::fieldCount;
        error.fields = static_cast<int>(fields.size());
        outcome.error = error;
        return outcome;
    }
    const LoanAnswers answers{fields[0], fields[1], fields[2], fields[3], fields[4], {}};
    return computeLoan(answers, todayText, number);
}

int runBatch(const Options& options, const ScheduleWriter& writer, ScheduleCliIo& io) {
    std::ifstream file;
    std::istream* input = &io.input;
    if (*options.batchFile != "-") {
        file.open(std::string(*options.batchFile), std::ios::binary);
        if (!file) {
            io.errors << programName << ": cannot read \"" << shownText(*options.batchFile)
                      << "\"\n";
            return scheduleInputRefused;
        }
        input = &file;
    }
    const int threads = options.threads > 0
                            ? options.threads
                            : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    io.output << writer.header();
    const bool anyFailed = runOrdered(
        *input, io.output, threads, loansInFlightPerThread * static_cast<std::size_t>(threads),
        [&](const std::string& line, long number) {
            const LoanOutcome outcome = computeBatchLine(line, io.todayText, number);
            RecordBuffer record;
            record.text.reserve(bytesPerRowAtMost * (outcome.rows.size() + 2));
            writer.writeLoan(outcome, record);
            LineResult result;
            result.output = std::move(record.text);
            result.failed = outcome.error.has_value();
            return result;
        });
    io.output.flush();
    return anyFailed ? scheduleLoanFailed : scheduleOk;
}

int runSingleLoan(const Options& options, const ScheduleWriter& writer, ScheduleCliIo& io) {
    if (options.answers.size() < 4 || options.answers.size() > 5) {
        throw UsageError{"expected AMOUNT RATE YEARS MONTH [YEAR] or --batch FILE"};
    }
    LoanAnswers answers{std::string(options.answers[0]),
                        std::string(options.answers[1]),
                        std::string(options.answers[2]),
                        std::string(options.answers[3]),
                        {},
                        {}};
    if (options.answers.size() == 5) {
        answers.year = options.answers[4];
    }
    const LoanOutcome outcome = computeLoan(answers, io.todayText);
    if (outcome.error && isInputError(*outcome.error)) {
        io.errors << programName << ": " << outcome.error->field << " \""
                  << shownText(outcome.refusedText) << "\": " << describeProblem(*outcome.error)
                  << "\n";
        return scheduleInputRefused;
    }
    RecordBuffer record;
    record.text = writer.header();
    writer.writeLoan(outcome, record);
    io.output << record.text;
    io.output.flush();
    if (outcome.error) {
        io.errors << programName << ": " << describeError(*outcome.error) << "\n";
        return scheduleLoanFailed;
    }
    return scheduleOk;
}

} // namespace

int runScheduleCli(std::span<const std::string_view> arguments, ScheduleCliIo& io) {
    try {
        const Options options = parseOptions(arguments);
        if (options.help) {
            io.output << scheduleHelp();
            return scheduleOk;
        }
        if (options.version) {
            io.output << programName << " " << programVersion << "\n";
            return scheduleOk;
        }
        const WriterSetting setting{options.batchFile.has_value()};
        const std::unique_ptr<ScheduleWriter> writer = makeWriter(options.format, setting);
        if (options.batchFile) {
            if (!options.answers.empty()) {
                throw UsageError{"--batch takes no loan answers on the command line"};
            }
            return runBatch(options, *writer, io);
        }
        return runSingleLoan(options, *writer, io);
    } catch (const UsageError& error) {
        io.errors << programName << ": " << error.message << "\n"
                  << "Try \"" << programName << " --help\".\n";
        return scheduleInputRefused;
    }
}

} // namespace amort
