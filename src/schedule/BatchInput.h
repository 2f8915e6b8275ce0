#pragma once

#include "numeric/Text.h"
#include "schedule/LoanOutcome.h"
#include "system/ByteStreams.h"

#include <array>
#include <cstddef>
#include <optional>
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
// A line starting with "#" is a comment only where `commentLines` (BatchLayout): where the first
// field is a loan's id, "#1001" is that id.
inline bool holdsNoLoan(std::string_view line, bool blank, bool cut, bool commentLines) {
    return (commentLines && line.starts_with('#')) || (blank && !cut);
}

// Where the line reader is in its input. In CSV a quote opens a quoted field only at the start
// of a field, as Python's csv module and spreadsheets read it; anywhere else it is a character.
enum class ReadPlace {
    beforeInput,     // nothing read yet: a byte order mark may come first
    lineStart,       // after a line end that was not a CR
    afterCr,         // a line ended at CR: a LF right after it ends no further line
    fieldStart,      // CSV: after a comma, where a quote opens a quoted field
    inField,         // among a field's own characters
    inQuotes,        // CSV: in a quoted field, where commas and line ends are the field's
    inQuotesAfterCr, // CSV: in quotes right after a CR, where a LF is the same line end
    quoteInQuotes,   // CSV: after a quote in quotes: the field's end, or half of a doubled quote
};

struct BatchLayout;

// Splits a byte stream into lines, holding no more of one than `longestLine` bytes, so that no
// input makes memory grow: the rest of a longer line is passed over and the line marked cut.
// A line ends at LF, CR LF or a lone CR; a UTF-8 byte order mark at the start is dropped; blank
// lines (only blanks and tabs, or commas in CSV, and short enough to hold) and comment lines are
// passed over but still counted, so that a line's number is its line in the file. In CSV a line
// end inside quotes belongs to the field and does not end the record; a quote never closed
// (before the input ends or the field passes the 255 characters of an answer) ends its record at
// its first line end, so that one bad field never takes the lines after it.
class LineReader {
public:
    LineReader(ByteSource& source, BatchSyntax syntax, std::size_t longestLine);

    // Appends the next line's bytes (without its line end) to `bytes`; false at the end.
    bool next(std::string& bytes, LineInfo& info);
    // The lines from here on are loans of `layout`: their longest, and whether "#" is a comment.
    void setLayout(const BatchLayout& layout);
    // Whether next() would return without waiting for the input: a line end is read already, or
    // the source is ready.
    bool lineReady();

private:
    bool readLine(std::string& bytes, LineInfo& info);
    bool takeSpecial(char code, const char* at, std::string& bytes, LineInfo& info);
    void moveTo(ReadPlace place);
    void endLine(char lineEnd);
    bool canEndAtOpenQuote(const LineInfo& info) const;
    void endAtOpenQuote(std::string& bytes);
    void unread(std::string_view again);
    void keep(const char* from, std::size_t count, std::string& bytes, LineInfo& info);
    bool refill();
    void dropByteOrderMark();

    ByteSource& source_;
    BatchSyntax syntax_;
    std::size_t longestLine_;
    bool commentLines_ = true;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    long lineNumber_ = 0;
    ReadPlace place_ = ReadPlace::beforeInput;
    // Of the line being read:
    std::size_t kept_ = 0;       // its bytes held
    std::size_t fieldBytes_ = 0; // the characters of its field so far
    bool lastBlank_ = false;     // nothing but blanks so far
    // The first line end inside the quotes of the field being read, where its record ends after
    // all if the quote is never closed.
    struct QuotedBreak {
        std::size_t offset; // in the caller's bytes
        long lineNumber;    // the reader's line count before it
        char code;
    };
    std::optional<QuotedBreak> openQuoteBreak_;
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

    // Whether a line starting with "#" is a comment: not where the first field is an id.
    bool hasCommentLines() const { return fieldOf[static_cast<std::size_t>(Column::id)] != 0; }

    // The most bytes a line of this layout can need: every answer at its longest, quoted where
    // CSV would quote it, and the separators.
    std::size_t longestLine() const;
};

// The tab layout: [id] amount rate years month [year].
BatchLayout tabLayout(bool withIds);
// The CSV layout from its header line; a missing or repeated column, or one of another name, is
// a usage error whose text is returned in `problem`.
BatchLayout csvLayout(std::string_view header, std::string& problem);

// The fields of one CSV record: a field that starts with a quote is quoted (RFC 4180, "" for a
// quote inside quotes); a quote anywhere else is a character.
std::vector<std::string> csvFields(std::string_view record);
// The fields of one tab-separated line.
std::vector<std::string> tabFields(std::string_view line);

// The loan of one batch line: its answers computed as the prompts take them, or the record of
// why the line holds no loan (the wrong number of fields, a line longer than any loan's).
LoanOutcome loanOfLine(std::string_view line, const LineInfo& info, const BatchLayout& layout,
                       const Text& todayText);

} // namespace amort
