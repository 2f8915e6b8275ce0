#pragma once

#include "numeric/Text.h"
#include "schedule/LoanOutcome.h"
#include "system/ByteStreams.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace amort {

// How the lines of a batch are written.
enum class BatchSyntax {
    tabs, // the answers between tabs, as typed at the prompts
    csv,  // comma-separated values with quotes, a header line naming the columns
};

// The UTF-8 byte order mark that spreadsheets put at the start of a file: not part of any answer.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Where a line was in the input, and whether it was longer than the reader keeps.
struct LineInfo {
    long number = 0; // the line it starts on, counted from 1
    bool cut = false;
};

// Whether a batch passes over a line without a record (its number still counts): a comment, or
// a blank line short enough to hold. A longer one is a record of its own, "answer too long".
inline bool holdsNoLoan(std::string_view line, bool blank, bool cut) {
    return line.starts_with('#') || (blank && !cut);
}

// Splits a byte stream into lines, holding no more of one than `longestLine` bytes, so that no
// input makes memory grow: the rest of a longer line is passed over and the line marked cut.
// A line ends at LF, CR LF or a lone CR; a UTF-8 byte order mark at the start is dropped; blank
// lines (only blanks and tabs, or commas in CSV, and short enough to hold) and lines starting
// with "#" are passed over but still counted, so that a line's number is its line in the file. In
// CSV a line end inside quotes belongs to the field and does not end the record.
class LineReader {
public:
    LineReader(ByteSource& source, BatchSyntax syntax, std::size_t longestLine);

    // Appends the next line's bytes (without its line end) to `bytes`; false at the end.
    bool next(std::string& bytes, LineInfo& info);
    void setLongestLine(std::size_t longestLine) { longestLine_ = longestLine; }

private:
    bool readLine(std::string& bytes, LineInfo& info);
    bool refill();
    void dropByteOrderMark();

    ByteSource& source_;
    BatchSyntax syntax_;
    std::size_t longestLine_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    long lineNumber_ = 0;
    bool started_ = false;
    bool afterCarriageReturn_ = false; // a LF right after a CR ends no further line
    bool inQuotes_ = false;
    bool previousByteWasCr_ = false;
    bool lastBlank_ = false; // the line just read holds nothing but blanks
};

// The columns a batch line holds the answers in.
enum class Column { id, amount, rate, years, month, year };
inline constexpr std::size_t columnCount = 6;

// Which field of a line holds which answer; a column a line lacks is -1 (only the year, and the
// id without --id, may be missing).
struct BatchLayout {
    BatchSyntax syntax = BatchSyntax::tabs;
    bool withIds = false;
    std::array<int, columnCount> fieldOf{};
    int fields = 0; // the fields a line has

    // The most bytes a line of this layout can need: every answer at its longest, quoted where
    // CSV would quote it, and the separators.
    std::size_t longestLine() const;
};

// The tab layout: [id] amount rate years month [year].
BatchLayout tabLayout(bool withIds);
// The CSV layout from its header line; a missing or repeated column, or one of another name, is
// a usage error whose text is returned in `problem`.
BatchLayout csvLayout(std::string_view header, std::string& problem);

// The fields of one CSV record: RFC 4180 quoting, "" for a quote inside quotes.
std::vector<std::string> csvFields(std::string_view record);
// The fields of one tab-separated line.
std::vector<std::string> tabFields(std::string_view line);

// The loan of one batch line: its answers computed as the prompts take them, or the record of
// why the line holds no loan (the wrong number of fields, a line longer than any loan's).
LoanOutcome loanOfLine(std::string_view line, const LineInfo& info, const BatchLayout& layout,
                       const Text& todayText);

} // namespace amort
