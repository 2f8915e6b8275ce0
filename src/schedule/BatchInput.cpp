#include "schedule/BatchInput.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace amort {

namespace {

// The prompt's line editor takes no more characters than this, and an id may have as many.
constexpr std::size_t longestField = 255;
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

LoanOutcome errorOutcome(const std::vector<std::string>& fields, const LineInfo& info,
                         const BatchLayout& layout, LoanError error) {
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
    LoanError error;
    error.kind = LoanError::Kind::tooLong;
    error.field = "line";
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

bool LineReader::refill() {
    next_ = 0;
    end_ = source_.read(buffer_);
    return end_ > 0;
}

// The mark may come in pieces from a pipe: read until its three bytes are there or the input
// has ended.
void LineReader::dropByteOrderMark() {
    started_ = true;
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

bool LineReader::readLine(std::string& bytes, LineInfo& info) {
    if (!started_) {
        dropByteOrderMark();
    }
    info = LineInfo{lineNumber_ + 1, false};
    lastBlank_ = true;
    bool any = false; // a byte of the line seen, its line end included
    std::size_t kept = 0;
    const auto keep = [&](const char* from, std::size_t count) {
        const std::size_t room = longestLine_ - std::min(kept, longestLine_);
        bytes.append(from, std::min(count, room));
        kept += std::min(count, room);
        info.cut = info.cut || count > room;
        lastBlank_ = lastBlank_ && std::all_of(from, from + count, [this](char code) {
                         return isBlank(code, syntax_);
                     });
        any = any || count > 0;
    };
    const bool csv = syntax_ == BatchSyntax::csv;
    for (;;) {
        if (next_ == end_ && !refill()) {
            break;
        }
        if (std::exchange(afterCarriageReturn_, false) && buffer_[next_] == '\n') {
            ++next_;
            continue;
        }
        // The bytes up to the next line end (or quote) go in one piece.
        const char* const start = buffer_.data() + next_;
        const char* const stop = buffer_.data() + end_;
        const char* const special = std::find_if(start, stop, [csv](char code) {
            return code == '\n' || code == '\r' || (csv && code == '"');
        });
        keep(start, static_cast<std::size_t>(special - start));
        next_ += static_cast<std::size_t>(special - start);
        previousByteWasCr_ = previousByteWasCr_ && special == start;
        if (special == stop) {
            continue;
        }
        ++next_;
        const char code = *special;
        const bool lineEnd = code == '\n' || code == '\r';
        if (lineEnd && !inQuotes_) {
            afterCarriageReturn_ = code == '\r';
            any = true;
            break;
        }
        // A quote, or a line end inside quotes: part of the record. CR LF counts as one line.
        if (lineEnd && !(code == '\n' && previousByteWasCr_)) {
            ++lineNumber_;
        }
        if (code == '"') {
            inQuotes_ = !inQuotes_;
        }
        keep(special, 1);
        previousByteWasCr_ = code == '\r';
    }
    if (!any) {
        return false;
    }
    ++lineNumber_;
    inQuotes_ = false; // a quote left open ends with its record at the end of the input
    return true;
}

bool LineReader::next(std::string& bytes, LineInfo& info) {
    for (;;) {
        const std::size_t start = bytes.size();
        if (!readLine(bytes, info)) {
            return false;
        }
        const std::string_view line(bytes.data() + start, bytes.size() - start);
        if (!holdsNoLoan(line, lastBlank_, info.cut)) {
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
    bool quoted = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char code = record[i];
        if (quoted && code == '"' && i + 1 < record.size() && record[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (code == '"') {
            quoted = !quoted;
        } else if (code == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += code;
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
        LoanError error;
        error.kind = LoanError::Kind::fieldCount;
        error.fields = static_cast<int>(fields.size());
        return errorOutcome(fields, info, layout, error);
    }
    const int idField = layout.fieldOf[indexOf(Column::id)];
    if (idField >= 0 && fields[static_cast<std::size_t>(idField)].size() > longestField) {
        LoanError error;
        error.kind = LoanError::Kind::tooLong;
        error.field = "id";
        return errorOutcome(fields, info, layout, error);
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
