/*
 * Runs amort-schedule from its arguments to an exit status. parseOptions turns the arguments into
 * an Options value, makeWriter picks the output form, and runLoans hands the work to runBatch,
 * which reads loans line by line, or to runSingleLoan, which takes the answers on the command
 * line. A PDF run wraps that same path: runPdf puts a PdfOutput in the place of the output and
 * then calls runLoans. Usage errors and failures travel up as exceptions to runScheduleCli, which
 * turns them into a message and a status. Options holds views into the arguments, so their
 * characters must outlive the run.
 */
#include "schedule/ScheduleCli.h"

#include "amort/ProgramVersion.h"
#include "numeric/Fault.h"
#include "schedule/BatchInput.h"
#include "schedule/LoanErrorText.h"
#include "schedule/LoanOutcome.h"
#include "schedule/OrderedBatch.h"
#include "schedule/PdfFormat.h"
#include "schedule/PrinterFormat.h"
#include "schedule/ScheduleWriters.h"
#include "schedule/ShownText.h"
#include "system/ProcessorCount.h"
#include "system/Settings.h"

#include <array>
#include <charconv>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <vector>

namespace amort {

namespace {

constexpr std::string_view programName = "amort-schedule";
// Must be a name in outputFormats, since makeWriter looks it up like a name the user typed.
constexpr std::string_view defaultFormat = "table";
// The message in parseThreads spells this limit out as 1024, so the two change together.
constexpr int mostThreads = 1024;
// A CSV header names six columns at most; a longer first line is not a header.
constexpr std::size_t longestHeader = 4096;

using WriterMaker = std::unique_ptr<ScheduleWriter> (*)(const WriterSetting&);

struct OutputFormat {
    std::string_view name;
    WriterMaker make;
};

// The output formats, by the name --format takes.
const std::array<OutputFormat, 5> outputFormats = {{
    {"table", makeTableWriter},
    {"csv", makeCsvWriter},
    {"json", makeJsonWriter},
    {"printer", makePrinterWriter},
    {"pdf", makePdfWriter},
}};
// Must stay equal to the name of the PDF entry above: runScheduleCli compares with it to choose
// runPdf, while makeWriter finds the writer through the table.
constexpr std::string_view pdfFormat = "pdf";

struct InputForm {
    std::string_view name;
    BatchSyntax syntax;
};

// The batch forms, by the name --input takes.
const std::array<InputForm, 2> inputForms = {{
    {"tsv", BatchSyntax::tabs},
    {"csv", BatchSyntax::csv},
}};

// What parseOptions found, with the defaults for what was not given. Format, figures and input
// form are simply overwritten when repeated, so the last one counts; batchFile is the exception
// and may be given once.
struct Options {
    std::string_view format = defaultFormat;
    WriterSetting::FigureForm figures = WriterSetting::FigureForm::shown;
    // Empty means the single loan of the command line; "-" means the input of ScheduleCliIo.
    // Whether this is set decides between runSingleLoan and runBatch.
    std::optional<std::string_view> batchFile;
    BatchSyntax syntax = BatchSyntax::tabs;
    bool withIds = false;
    int threads = 0; // 0: all cores
    bool help = false;
    bool version = false;
    std::vector<std::string_view> answers;
};

// Thrown for arguments or a CSV header that cannot be used. It does not derive from
// std::exception, so only the handler in runScheduleCli that names it, or a catch-all, can stop
// it.
struct UsageError {
    std::string message;
};

// Tells a negative number from an option: "-5" and "-.5" are answers, "-j4" and "--id" are not. A
// lone "-" is too short to pass here, and parseOptions accepts it by a test of its own.
bool looksLikeAnswer(std::string_view argument) {
    return argument.size() >= 2 && argument[0] == '-' &&
           (argument[1] == '.' || (argument[1] >= '0' && argument[1] <= '9'));
}

WriterSetting::FigureForm parseFigures(std::string_view text) {
    if (text == "shown") {
        return WriterSetting::FigureForm::shown;
    }
    if (text == "value") {
        return WriterSetting::FigureForm::value;
    }
    if (text == "exact") {
        return WriterSetting::FigureForm::exact;
    }
    throw UsageError{"--figures takes shown, value or exact, not \"" + shownText(text) + "\""};
}

int parseThreads(std::string_view text) {
    int threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    // from_chars stops at the first character that is no digit, so "4x" parses as 4 and only the
    // comparison of the end refuses it. Zero is refused too, which keeps 0 in Options free to mean
    // all cores.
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
    // The reader borrows the arguments and hands out views of them; it copies no text.
    explicit OptionReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ >= arguments_.size(); }
    // Has no range check: call it only after done() has returned false, as parseOptions and
    // valueOf do.
    std::string_view take() { return arguments_[next_++]; }

    // Returns nothing when the argument is not this option, so parseOptions can try one name after
    // another. A value in the next argument is consumed whatever it looks like, which is what lets
    // "--batch -" work.
    std::optional<std::string_view> valueOf(std::string_view argument, std::string_view name) {
        if (argument == name) {
            if (done()) {
                throw UsageError{std::string(name) + " needs a value"};
            }
            return take();
        }
        const bool isLong = name.starts_with("--");
        // The argument is longer than the name here, because equality was handled above, so the
        // index is in range. The "=" test keeps "--formats" from passing as "--format".
        if (argument.starts_with(name) && (!isLong || argument[name.size()] == '=')) {
            // A long name also drops its "=": "--format=csv" is cut after 8 + 1 characters and
            // gives "csv", while "-j8" is cut after 2 and gives "8". "--format=" gives an empty
            // value, which the parser of that option has to judge.
            return argument.substr(name.size() + (isLong ? 1 : 0));
        }
        return std::nullopt;
    }

private:
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
};

BatchSyntax parseInputForm(std::string_view name) {
    for (const InputForm& form : inputForms) {
        if (form.name == name) {
            return form.syntax;
        }
    }
    throw UsageError{"unknown input form \"" + shownText(name) + "\" (tsv, csv)"};
}

Options parseOptions(std::span<const std::string_view> arguments) {
    Options options;
    OptionReader reader(arguments);
    bool answersOnly = false;
    while (!reader.done()) {
        const std::string_view argument = reader.take();
        // Answers are recognised before options, so a negative term never reaches the option
        // names. The "--" argument fails all four tests the first time and falls through to its
        // own branch; a second "--" is then an answer.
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
        } else if (const auto figures = reader.valueOf(argument, "--figures")) {
            options.figures = parseFigures(*figures);
        } else if (const auto file = reader.valueOf(argument, "--batch")) {
            if (options.batchFile) {
                // Two books would silently be one: the first is never read.
                throw UsageError{"--batch is given twice; one run reads one batch"};
            }
            options.batchFile = *file;
        } else if (argument == "--id") {
            options.withIds = true;
        } else if (const auto form = reader.valueOf(argument, "--input")) {
            options.syntax = parseInputForm(*form);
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

// Finds the writer by name, or throws with the list of names built from the table, so a new format
// shows up in the message by itself. runScheduleCli calls it once just for that refusal; the run
// later makes the writer it really uses.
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

// The layout of the batch's lines: tabs in a fixed order, or CSV columns named by the header.
BatchLayout batchLayout(const Options& options, LineReader& reader) {
    if (options.syntax == BatchSyntax::tabs) {
        return tabLayout(options.withIds);
    }
    std::string header;
    LineInfo info;
    // Takes the header from the same reader that later gives the loans, so the first loan read is
    // the one after it. An input without any line is refused here.
    if (!reader.next(header, info)) {
        throw UsageError{"the CSV input has no header line (amount,rate,years,month,year)"};
    }
    std::string problem;
    // A cut header is not parsed at all: its last column name could be half a name and lead to a
    // misleading message.
    const BatchLayout layout = info.cut ? BatchLayout{} : csvLayout(header, problem);
    if (info.cut) {
        problem = "the CSV header line is longer than a header of the six columns can be";
    } else if (options.withIds && !layout.withIds) {
        problem = "--id with CSV input needs an \"id\" column";
    }
    if (!problem.empty()) {
        throw UsageError{problem};
    }
    return layout;
}

int threadsOf(const Options& options) {
    return options.threads > 0 ? options.threads : availableCores();
}

// Needs options.batchFile to be set, which runLoans has checked. The setting is taken by value
// because withIds is filled in here, once the layout is known.
int runBatch(const Options& options, WriterSetting setting, ScheduleCliIo& io) {
    // Owns an opened file for the whole run; input and the reader only point to it, so it has to
    // be declared before the reader and outlive it.
    std::unique_ptr<ByteSource> file;
    ByteSource* input = &io.input;
    if (*options.batchFile != "-") {
        const std::string path(*options.batchFile);
        file = openInputFile(path, "\"" + shownText(path) + "\"");
        input = file.get();
    }
    // The reader starts without a layout, because with CSV the layout comes from a line that must
    // first be read through it. setLayout has to follow before the loans are read.
    LineReader reader(*input, options.syntax, longestHeader);
    const BatchLayout layout = batchLayout(options, reader);
    reader.setLayout(layout);
    // Taken from the layout and not from the options: a CSV header with an id column turns the ids
    // on even without --id.
    setting.withIds = layout.withIds;
    const std::unique_ptr<ScheduleWriter> writer = makeWriter(options.format, setting);
    io.output.write(writer->header());
    BatchSetting batch;
    batch.threads = threadsOf(options);
    batch.stopRequested = io.stopRequested;
    // With more than one thread this function may run for several lines at once. It therefore
    // keeps the outcome in a local, writes only to the record it is given and just reads the
    // shared writer, layout and date.
    const BatchResult result =
        runOrdered(reader, io.output, batch, [&](const BatchLine& line, RecordBuffer& out) {
            const LoanOutcome outcome = loanOfLine(line.text, line.info, layout, io.todayText);
            return writer->writeLoan(outcome, out).has_value();
        });
    return result.anyFailed ? scheduleLoanFailed : scheduleOk;
}

// The record of the one loan, passed on to the output as it grows, as a batch passes on a long
// record: a loan of any length takes the same memory.
class PassedOnRecord : public RecordBuffer {
public:
    explicit PassedOnRecord(ByteSink& output) : output_(output) {}
    // Pieces leave only between rows. At 65,530 bytes nothing happens; a next row of 80 bytes
    // makes 65,610, and all of it goes out at once.
    void rowDone() override {
        if (text.size() < passOnAbove) {
            return;
        }
        // Once a piece of the record is out, nothing may fail before its end: the rest of it
        // goes through this buffer, which never grows again.
        text.reserve(passOnAbove + mostBetweenRows);
        passOn();
    }
    // Also called by runSingleLoan after the last row, since a rest below the limit would
    // otherwise stay in the buffer: nothing is written on destruction.
    void passOn() {
        output_.write(text);
        text.clear();
    }

private:
    static constexpr std::size_t passOnAbove = std::size_t{64} * 1024;
    ByteSink& output_;
};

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
    // Without a fifth answer the year stays empty, which stands for the current year taken from
    // todayText.
    if (options.answers.size() == 5) {
        answers.year = options.answers[4];
    }
    const LoanOutcome outcome = computeLoan(answers, io.todayText);
    // Checked before the record is begun, so a refused answer leaves the output empty, without
    // even the header.
    if (outcome.error && isInputError(*outcome.error)) {
        io.errors << programName << ": " << errorField(*outcome.error) << " \""
                  << shownText(outcome.refusedText) << "\": " << describeProblem(*outcome.error)
                  << "\n";
        return scheduleInputRefused;
    }
    PassedOnRecord record(io.output);
    record.text = writer.header();
    const std::optional<LoanError> error = writer.writeLoan(outcome, record);
    record.passOn();
    // The record, with whatever rows came before the error, is already out at this point; the
    // message on the error stream is an addition to it.
    if (error) {
        io.errors << programName << ": " << describeError(*error) << "\n";
        return scheduleLoanFailed;
    }
    return scheduleOk;
}

// The loans of the batch or of the command line.
int runLoans(const Options& options, const WriterSetting& setting, ScheduleCliIo& io) {
    // Without a batch these options would have no effect, so they are refused. An explicit
    // "--input tsv" equals the default and cannot be told apart, so it passes.
    if (!options.batchFile && (options.withIds || options.syntax != BatchSyntax::tabs)) {
        throw UsageError{"--id and --input describe the lines of a --batch"};
    }
    if (options.batchFile) {
        if (!options.answers.empty()) {
            throw UsageError{"--batch takes no loan answers on the command line"};
        }
        return runBatch(options, setting, io);
    }
    // The temporary writer lives until the end of this full expression, and so through the whole
    // call that borrows it.
    return runSingleLoan(options, *makeWriter(options.format, setting), io);
}

// The printed sheets of the loans as one PDF on the output, which must not be a terminal. Nothing
// is written when the loans are refused.
int runPdf(const Options& options, const WriterSetting& setting, ScheduleCliIo& io) {
    if (io.outputIsTerminal) {
        throw UsageError{"--format pdf writes a PDF file: redirect standard output (> FILE)"};
    }
    PdfOutput pdf(io.output, choosePaper(valueOrNull(io.paperSetting)));
    // A copy of the caller's settings with only the output exchanged, so the loans are run as for
    // any other format. The values follow the order of the fields in ScheduleCliIo.
    ScheduleCliIo printerIo{io.input, pdf,          io.errors,       io.todayText,
                            false,    std::nullopt, io.stopRequested};
    int status = scheduleOk;
    try {
        status = runLoans(options, setting, printerIo);
    } catch (const std::bad_alloc&) {
        // The batch has ended on a whole loan and given its memory back: the sheets so far still
        // end as a document. Should that fail too, it is still the memory that is reported.
        try {
            pdf.finish();
        } catch (const std::exception&) { // NOLINT(bugprone-empty-catch): the first failure counts
        }
        // The inner handler has ended by now, so this passes on the bad_alloc and not a failure of
        // finish().
        throw;
    }
    // A failed loan still gets its finished document; a usage or input failure thrown by runLoans
    // skips this line altogether.
    if (status != scheduleInputRefused) {
        pdf.finish();
    }
    return status;
}

} // namespace

int runScheduleCli(std::span<const std::string_view> arguments, ScheduleCliIo& io) {
    try {
        // All arguments are parsed before --help is looked at, so an unknown option beside it is
        // still an error. An unknown format name is not, because it is checked only further down.
        const Options options = parseOptions(arguments);
        if (options.help) {
            io.output.write(scheduleHelp());
            return scheduleOk;
        }
        if (options.version) {
            io.output.write(std::string(programName) + " " + programVersion + "\n" +
                            programLicence + "\n");
            return scheduleOk;
        }
        WriterSetting setting;
        setting.batch = options.batchFile.has_value();
        setting.figures = options.figures;
        makeWriter(options.format, setting); // an unknown format is refused before anything runs
        if (options.format == pdfFormat) {
            return runPdf(options, setting, io);
        }
        return runLoans(options, setting, io);
    } catch (const UsageError& error) {
        io.errors << programName << ": " << error.message << "\n"
                  << "Try \"" << programName << " --help\".\n";
        return scheduleInputRefused;
    } catch (const InputFailure& failure) {
        io.errors << programName << ": " << failure.message << "\n";
        return scheduleInputRefused;
    } catch (const OutputFailure& failure) {
        io.errors << programName << ": " << failure.message << "\n";
        // The bad_alloc handler has to stand before the one for std::exception, its base class, or
        // running out of memory would be reported as an internal failure.
        return scheduleOutputFailed;
    } catch (const std::bad_alloc&) {
        io.errors << programName << ": out of memory\n";
        return scheduleOutOfMemory;
    } catch (const Fault& fault) {
        // A fault outside every numbered step: the program's own error, reported, never a crash.
        io.errors << programName << ": " << faultMessage(fault.kind) << "\n";
        return scheduleInternalFailure;
    } catch (const std::exception& error) {
        io.errors << programName << ": " << error.what() << "\n";
        return scheduleInternalFailure;
    }
}

} // namespace amort
