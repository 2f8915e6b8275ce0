#include "schedule/BatchInput.h"

#include "console/keys/TextAnswer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace amort {

namespace {

// The longest answer the line editor takes; an id may have as many characters.
constexpr std::size_t longestField = longestAnswer;
constexpr std::size_t readSize = std::size_t{64} * 1024;

struct ColumnName {
    Column column;
    std::string_view name;  // as a CSV header names it
    std::string_view field; // as a record names the answer
};

const std::array<ColumnName, columnCount> columnNames = {{
    {Column::id, "id", "id"},
    {Column::amount, "amount", "amount"},
    {Column::rate, "rate", "rate"},
    {Column::years, "years", "term"},
    {Column::month, "month", "month"},
    {Column::year, "year", "year"},
}};

std::size_t indexOf(Column column) {
    return static_cast<std::size_t>(column);
}

bool isBlank(char code, BatchSyntax syntax) {
    return code == ' ' || code == '\t' || (code == ',' && syntax == BatchSyntax::csv);
}

std::string lowerTrimmed(std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    const std::size_t last = name.find_last_not_of(" \t");
    std::string lower(first == std::string_view::npos ? std::string_view{}
                                                      : name.substr(first, last - first + 1));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char code) { return static_cast<char>(std::tolower(code)); });
    return lower;
}

// The id a line gives, even one whose answers cannot be read: its record still says whose it is.
std::string idOf(const std::vector<std::string>& fields, const BatchLayout& layout) {
    const int field = layout.fieldOf[indexOf(Column::id)];
    return field >= 0 && static_cast<std::size_t>(field) < fields.size()
               ? fields[static_cast<std::size_t>(field)].substr(0, longestField)
               : std::string();
}

// What a code is where it stands: a character of the field, a comma between fields, a quote
// that opens or closes a quoted field, or the end of the line.
enum class CodeRole { content, separator, quote, lineEnd };

struct CodeMove {
    ReadPlace place; // where the reader is after the code
    CodeRole role;
};

bool isInQuotes(ReadPlace place) {
    return place == ReadPlace::inQuotes || place == ReadPlace::inQuotesAfterCr;
}

CodeMove moveOn(ReadPlace place, char code, BatchSyntax syntax) {
    const bool lineEnd = code == '\n' || code == '\r';
    const ReadPlace afterLine = code == '\r' ? ReadPlace::afterCr : ReadPlace::lineStart;
    if (syntax == BatchSyntax::tabs) {
        return lineEnd ? CodeMove{afterLine, CodeRole::lineEnd}
                       : CodeMove{ReadPlace::inField, CodeRole::content};
    }
    if (isInQuotes(place)) {
        if (code == '"') {
            return {ReadPlace::quoteInQuotes, CodeRole::quote};
        }
        return {code == '\r' ? ReadPlace::inQuotesAfterCr : ReadPlace::inQuotes, CodeRole::content};
    }
    if (lineEnd) {
        return {afterLine, CodeRole::lineEnd};
    }
    if (code == ',') {
        return {ReadPlace::fieldStart, CodeRole::separator};
    }
    if (code == '"' && place == ReadPlace::quoteInQuotes) {
        return {ReadPlace::inQuotes, CodeRole::content}; // "" in quotes: one quote
    }
    if (code == '"' && place != ReadPlace::inField) {
        return {ReadPlace::inQuotes, CodeRole::quote}; // at the start of a field
    }
    // A character, also a quote inside an unquoted field or one after a closing quote.
    return {ReadPlace::inField, CodeRole::content};
}

LoanOutcome errorOutcome(const std::vector<std::string>& fields, const LineInfo& info,
                         const BatchLayout& layout, const LoanError& error) {
    LoanOutcome outcome;
    outcome.number = info.number;
    outcome.id = idOf(fields, layout);
    outcome.error = error;
    return outcome;
}

// A line cut short: the first answer already longer than the prompt takes is the one named;
// when every answer fits, the line itself was too long (a field beyond the last one).
LoanOutcome tooLongOutcome(const std::vector<std::string>& fields, const LineInfo& info,
                           const BatchLayout& layout) {
    TooLongAnswer error{"line"};
    for (const ColumnName& column : columnNames) {
        const int field = layout.fieldOf[indexOf(column.column)];
        if (field >= 0 && static_cast<std::size_t>(field) < fields.size() &&
            fields[static_cast<std::size_t>(field)].size() > longestField) {
            error.field = column.field;
            break;
        }
    }
    return errorOutcome(fields, info, layout, error);
}

} // namespace

LineReader::LineReader(ByteSource& source, BatchSyntax syntax, std::size_t longestLine)
    : source_(source), syntax_(syntax), longestLine_(longestLine), buffer_(readSize) {}

void LineReader::setLayout(const BatchLayout& layout) {
    longestLine_ = layout.longestLine();
    commentLines_ = layout.hasCommentLines();
}

bool LineReader::lineReady() {
    const char* const start = buffer_.data() + next_;
    const char* const stop = buffer_.data() + end_;
    const bool lineEndRead =
        std::find_if(start, stop, [](char code) { return code == '\n' || code == '\r'; }) != stop;
    return lineEndRead || source_.ready();
}

bool LineReader::refill() {
    next_ = 0;
    end_ = source_.read(buffer_);
    return end_ > 0;
}

// The mark may come in pieces from a pipe: read until its three bytes are there or the input
// has ended.
void LineReader::dropByteOrderMark() {
    end_ = 0;
    next_ = 0;
    while (end_ < byteOrderMark.size()) {
        const std::size_t got =
            source_.read(std::span<char>(buffer_).subspan(end_, buffer_.size() - end_));
        if (got == 0) {
            break;
        }
        end_ += got;
    }
    if (std::string_view(buffer_.data(), end_).starts_with(byteOrderMark)) {
        next_ = byteOrderMark.size();
    }
}

void LineReader::keep(const char* from, std::size_t count, std::string& bytes, LineInfo& info) {
    const std::size_t room = longestLine_ - std::min(kept_, longestLine_);
    bytes.append(from, std::min(count, room));
    kept_ += std::min(count, room);
    info.cut = info.cut || count > room;
    lastBlank_ = lastBlank_ && std::all_of(from, from + count,
                                           [this](char code) { return isBlank(code, syntax_); });
}

void LineReader::moveTo(ReadPlace place) {
    place_ = place;
    if (!isInQuotes(place) && place != ReadPlace::quoteInQuotes) {
        openQuoteBreak_.reset(); // the quote was closed: its line ends were the field's
    }
}

void LineReader::endLine(char lineEnd) {
    moveTo(lineEnd == '\r' ? ReadPlace::afterCr : ReadPlace::lineStart);
}

void LineReader::unread(std::string_view again) {
    std::vector<char> joined(again.begin(), again.end());
    joined.insert(joined.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(next_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    end_ = joined.size();
    next_ = 0;
    joined.resize(std::max(joined.size(), readSize));
    buffer_.swap(joined);
}

// A quote that is never closed (the input ends, or the field grows past any answer) takes no more
// than its own line: the record ends at the first line end inside it, and the bytes after that are
// read again as lines of their own. A line already cut has lost those bytes: it cannot.
bool LineReader::canEndAtOpenQuote(const LineInfo& info) const {
    return openQuoteBreak_.has_value() && !info.cut;
}

void LineReader::endAtOpenQuote(std::string& bytes) {
    const QuotedBreak at = *openQuoteBreak_;
    unread(std::string_view(bytes).substr(at.offset + 1));
    bytes.resize(at.offset);
    lineNumber_ = at.lineNumber;
    endLine(at.code);
}

// A line end, a quote or a comma where the reader is; true when it ends the line.
bool LineReader::takeSpecial(char code, const char* at, std::string& bytes, LineInfo& info) {
    const ReadPlace before = place_;
    const CodeMove move = moveOn(before, code, syntax_);
    const bool lineEnd = code == '\n' || code == '\r';
    if (move.role == CodeRole::lineEnd) {
        endLine(code);
        return true;
    }
    if (lineEnd && fieldBytes_ > longestField) {
        if (canEndAtOpenQuote(info)) {
            --next_; // this line end is read again too
            endAtOpenQuote(bytes);
        } else {
            endLine(code);
        }
        return true;
    }
    // A line end inside quotes is part of the record; CR LF counts as one line.
    if (lineEnd && !(code == '\n' && before == ReadPlace::inQuotesAfterCr)) {
        if (!openQuoteBreak_ && !info.cut) {
            openQuoteBreak_ = QuotedBreak{bytes.size(), lineNumber_, code};
        }
        ++lineNumber_;
    }
    moveTo(move.place);
    fieldBytes_ = move.role == CodeRole::separator ? 0
                  : move.role == CodeRole::content ? fieldBytes_ + 1
                                                   : fieldBytes_;
    keep(at, 1, bytes, info);
    return false;
}

bool LineReader::readLine(std::string& bytes, LineInfo& info) {
    if (place_ == ReadPlace::beforeInput) {
        dropByteOrderMark();
        place_ = ReadPlace::lineStart;
    }
    info = LineInfo{lineNumber_ + 1, false};
    lastBlank_ = true;
    kept_ = 0;
    fieldBytes_ = 0;
    bool any = false; // a byte of the line seen, its line end included
    bool ended = false;
    const bool csv = syntax_ == BatchSyntax::csv;
    while (!ended && (next_ < end_ || refill())) {
        if (place_ == ReadPlace::afterCr) {
            place_ = ReadPlace::lineStart;
            if (buffer_[next_] == '\n') {
                ++next_;
                continue;
            }
        }
        // The bytes up to the next line end (or, in CSV, quote or comma) go in one piece.
        const char* const start = buffer_.data() + next_;
        const char* const stop = buffer_.data() + end_;
        const char* const special = std::find_if(start, stop, [csv](char code) {
            return code == '\n' || code == '\r' || (csv && (code == '"' || code == ','));
        });
        any = true;
        if (special != start) {
            const auto count = static_cast<std::size_t>(special - start);
            keep(start, count, bytes, info);
            fieldBytes_ += count;
            moveTo(moveOn(place_, *start, syntax_).place);
            next_ += count;
        }
        if (special != stop) {
            ++next_;
            ended = takeSpecial(*special, special, bytes, info);
        }
    }
    if (!any) {
        return false;
    }
    if (!ended && isInQuotes(place_) && canEndAtOpenQuote(info)) {
        endAtOpenQuote(bytes);
    } else if (!ended) {
        endLine('\n');
    }
    ++lineNumber_;
    return true;
}

bool LineReader::next(std::string& bytes, LineInfo& info) {
    for (;;) {
        const std::size_t start = bytes.size();
        if (!readLine(bytes, info)) {
            return false;
        }
        const std::string_view line(bytes.data() + start, bytes.size() - start);
        if (!holdsNoLoan(line, lastBlank_, info.cut, commentLines_)) {
            return true;
        }
        bytes.resize(start);
    }
}

std::size_t BatchLayout::longestLine() const {
    const std::size_t separators = fields > 0 ? static_cast<std::size_t>(fields) - 1 : 0;
    // In CSV every quote of a field is doubled and the field quoted.
    const std::size_t perField = syntax == BatchSyntax::csv ? 2 * longestField + 2 : longestField;
    return static_cast<std::size_t>(fields) * perField + separators;
}

BatchLayout tabLayout(bool withIds) {
    BatchLayout layout;
    layout.syntax = BatchSyntax::tabs;
    layout.withIds = withIds;
    int field = 0;
    for (const ColumnName& column : columnNames) {
        const bool present = column.column != Column::id || withIds;
        layout.fieldOf[indexOf(column.column)] = present ? field++ : -1;
    }
    layout.fields = field;
    return layout;
}

BatchLayout csvLayout(std::string_view header, std::string& problem) {
    BatchLayout layout;
    layout.syntax = BatchSyntax::csv;
    layout.fieldOf.fill(-1);
    const std::vector<std::string> names = csvFields(header);
    layout.fields = static_cast<int>(names.size());
    for (std::size_t field = 0; field < names.size(); ++field) {
        const std::string name = lowerTrimmed(names[field]);
        const auto* column =
            std::find_if(columnNames.begin(), columnNames.end(),
                         [&](const ColumnName& known) { return known.name == name; });
        if (column == columnNames.end()) {
            problem = "the CSV header names a column \"" + names[field] +
                      "\"; the columns are amount, rate, years, month, year and id";
            return layout;
        }
        int& slot = layout.fieldOf[indexOf(column->column)];
        if (slot >= 0) {
            problem = "the CSV header names the column \"" + name + "\" twice";
            return layout;
        }
        slot = static_cast<int>(field);
    }
    for (const ColumnName& column : columnNames) {
        const bool optional = column.column == Column::id || column.column == Column::year;
        if (!optional && layout.fieldOf[indexOf(column.column)] < 0) {
            problem = "the CSV header names no \"" + std::string(column.name) + "\" column";
            return layout;
        }
    }
    layout.withIds = layout.fieldOf[indexOf(Column::id)] >= 0;
    return layout;
}

std::vector<std::string> csvFields(std::string_view record) {
    std::vector<std::string> fields(1);
    ReadPlace place = ReadPlace::fieldStart;
    for (const char code : record) {
        const CodeMove move = moveOn(place, code, BatchSyntax::csv);
        place = move.place;
        if (move.role == CodeRole::separator) {
            fields.emplace_back();
        } else if (move.role != CodeRole::quote) {
            fields.back() += code; // a line end the reader left in the record is the field's
        }
    }
    return fields;
}

std::vector<std::string> tabFields(std::string_view line) {
    std::vector<std::string> fields;
    fields.reserve(columnCount);
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
         tab = line.find('\t', start)) {
        fields.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.emplace_back(line.substr(start));
    return fields;
}

LoanOutcome loanOfLine(std::string_view line, const LineInfo& info, const BatchLayout& layout,
                       const Text& todayText) {
    std::vector<std::string> fields =
        layout.syntax == BatchSyntax::csv ? csvFields(line) : tabFields(line);
    if (info.cut) {
        return tooLongOutcome(fields, info, layout);
    }
    // A tab line may leave the year out, and with it its tab.
    const int yearField = layout.fieldOf[indexOf(Column::year)];
    if (layout.syntax == BatchSyntax::tabs && static_cast<int>(fields.size()) == yearField) {
        fields.emplace_back();
    }
    if (static_cast<int>(fields.size()) != layout.fields) {
        return errorOutcome(fields, info, layout, FieldCount{static_cast<int>(fields.size())});
    }
    const int idField = layout.fieldOf[indexOf(Column::id)];
    if (idField >= 0 && fields[static_cast<std::size_t>(idField)].size() > longestField) {
        return errorOutcome(fields, info, layout, TooLongAnswer{"id"});
    }
    const auto answer = [&](Column column) {
        const int field = layout.fieldOf[indexOf(column)];
        return field < 0 ? std::string() : std::move(fields[static_cast<std::size_t>(field)]);
    };
    const LoanAnswers answers{answer(Column::amount), answer(Column::rate), answer(Column::years),
                              answer(Column::month),  answer(Column::year), answer(Column::id)};
    return computeLoan(answers, todayText, info.number);
}

} // namespace amort
