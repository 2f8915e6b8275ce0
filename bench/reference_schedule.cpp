// The reference for amort-schedule's speed: the same schedules of a batch of plain loans computed
// in native float and written as the same JSON or CSV through an exact integer formatter, on one
// thread, straight into one output buffer. It is the least work that gives those bytes, so the
// time of `amort-schedule -j 1` against it says how close the program is to this machine's limit.
//
//   reference-schedule json|csv FILE > out
//
// Every line is a plain loan of scripts/bench-reference: amount, rate, whole years, a month
// number from 1 to 12 and a four-digit year, between tabs. The conversion of the answers, the
// payment and the summary figures are the program's own (once a loan); every row, each of its
// roundings and each figure are native. A line it does not take ends the run with status 2.

#include "engine/Payment.h"
#include "numeric/NumberText.h"
#include "schedule/LoanOutcome.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using amort::LoanOutcome;

constexpr std::string_view monthNames = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// Cent rounding in the engine's order: 100 x, + 0.5, floor, then whole cents x 0.01 rounded
// once from the double product.
float roundCents(float x) {
    const float cents = std::floor(100.0F * x + 0.5F);
    return static_cast<float>(static_cast<double>(cents) * 0.01);
}

// The output: one buffer written through a pointer, flushed to standard output when full.
class Output {
public:
    Output() : buffer_(capacity) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(char code) { *next_++ = code; }
    void put(std::string_view text) {
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }
    // Room for one more row of either format.
    void makeRoom() {
        if (static_cast<std::size_t>(buffer_.data() + capacity - next_) < roomPerRow) {
            flush();
        }
    }
    char*& cursor() { return next_; }

    void flush() {
        const auto size = static_cast<std::size_t>(next_ - buffer_.data());
        if (std::fwrite(buffer_.data(), 1, size, stdout) != size) {
            std::perror("reference-schedule: standard output");
            std::exit(1);
        }
        next_ = buffer_.data();
    }

private:
    static constexpr std::size_t capacity = std::size_t{1} << 20;
    static constexpr std::size_t roomPerRow = 4096; // the summary's figures may be long
    std::vector<char> buffer_;
    char* next_ = buffer_.data();
};

constexpr std::array<std::uint64_t, 14> powersOfFive = [] {
    std::array<std::uint64_t, 14> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();

// The decimal scale t of each exponent byte E: the smallest with 2^(E - 129) * 10^t >= 2^24.
const std::array<int, 256> scales = [] {
    std::array<int, 256> table{};
    for (std::size_t exponent = 0; exponent < table.size(); ++exponent) {
        table[exponent] = static_cast<int>(
            std::ceil((153.0 - static_cast<double>(exponent)) * 0.301029995663981195));
    }
    return table;
}();

// Division by 10^n with n known at each case, so that each is a multiply.
std::uint64_t dropDigits(std::uint64_t digits, int count) {
    switch (count) {
    case 1:
        return digits / 10U;
    case 2:
        return digits / 100U;
    case 3:
        return digits / 1000U;
    case 4:
        return digits / 10000U;
    case 5:
        return digits / 100000U;
    case 6:
        return digits / 1000000U;
    case 7:
        return digits / 10000000U;
    case 8:
        return digits / 100000000U;
    case 9:
        return digits / 1000000000U;
    case 10:
        return digits / 10000000000U;
    default:
        return digits / 100000000000U;
    }
}

// A whole number in as few steps as its digits.
char* putUnits(char* out, std::uint64_t units) {
    std::array<char, 20> text{};
    char* end = text.data() + text.size();
    char* start = end;
    do {
        *--start = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    const auto length = static_cast<std::size_t>(end - start);
    std::memcpy(out, start, length);
    return out + length;
}

// The eight or nine digits of M x 10^t x 2^e rounded to a whole number, ties to even; nullopt
// where they would not fit this integer arithmetic.
std::optional<std::uint64_t> scaledDigits(std::uint64_t significand, int exponentByte, int scale) {
    if (scale < 0 || scale >= static_cast<int>(powersOfFive.size())) {
        return std::nullopt;
    }
    const std::uint64_t product = significand * powersOfFive[static_cast<std::size_t>(scale)];
    const int shift = 152 - exponentByte - scale; // to the right
    if (shift <= 0) {
        return shift > -8 ? std::optional(product << -shift) : std::nullopt;
    }
    if (shift >= 64) {
        return std::nullopt;
    }
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::uint64_t digits = product >> shift;
    const std::uint64_t rest = product & ((half << 1) - 1);
    if (rest > half || (rest == half && (digits & 1U) != 0)) {
        ++digits;
    }
    return digits;
}

// The money figure without its leading blanks: the scaled digits (t from the exponent byte
// alone, as the program forms it) cut to cents, a dropped 5 or more rounding up; "%" before a
// figure of more than six places. Anything else (near or below a cent, the exponent form) is
// left to the program's own formatter.
void putAmount(float x, Output& out) {
    constexpr std::array<std::uint64_t, 3> widen = {1, 10, 100};
    constexpr std::uint64_t picturePlaces = 1000000;
    constexpr std::uint64_t overflowPlaces = 10000000000;
    const auto bits = std::bit_cast<std::uint32_t>(x);
    if ((bits & 0x7FFFFFFFU) == 0) {
        out.put("0.00");
        return;
    }
    const bool negative = (bits >> 31) != 0;
    const int exponentByte = static_cast<int>((bits >> 23) & 0xFFU) + 2; // the Real's exponent
    const std::uint64_t significand = (bits & 0x7FFFFFU) | 0x800000U;
    const int scale = scales[static_cast<std::size_t>(exponentByte)];
    const std::optional<std::uint64_t> digits = scaledDigits(significand, exponentByte, scale);
    const int dropped = scale - 2;
    const int count = digits && *digits >= 100000000U ? 9 : 8;
    if (digits && count > dropped && dropped >= -2) {
        const std::uint64_t cents = dropped > 0
                                        ? (dropDigits(*digits * 10U, dropped) + 5U) / 10U
                                        : *digits * widen[static_cast<std::size_t>(-dropped)];
        const std::uint64_t units = cents / 100U;
        const std::uint64_t room = negative ? 10 : 1;
        if (units < overflowPlaces / room) {
            char*& next = out.cursor();
            if (units >= picturePlaces / room) {
                *next++ = '%';
            }
            if (negative) {
                *next++ = '-';
            }
            next = putUnits(next, units);
            const auto hundredths = static_cast<unsigned>(cents % 100U);
            next[0] = '.';
            next[1] = static_cast<char>('0' + hundredths / 10U);
            next[2] = static_cast<char>('0' + hundredths % 10U);
            next += 3;
            return;
        }
    }
    std::array<char, amort::figureCapacity> figure{};
    const std::string_view text(figure.data(),
                                amort::formatAmountInto(amort::Real::exact(x), figure.data()));
    out.put(text.substr(text.find_first_not_of(' ')));
}

std::string_view trimmed(const amort::Text& text) {
    const std::string_view bytes = text.bytes();
    return bytes.substr(bytes.find_first_not_of(' '));
}

struct PlainLoan {
    LoanOutcome outcome;
    int count = 0;
    int month = 1;
    int year = 0;
};

[[noreturn]] void refuse(long number) {
    std::fprintf(stderr, "reference-schedule: line %ld is not a plain loan\n", number);
    std::exit(2);
}

PlainLoan plainLoan(std::string_view line, long number) {
    std::array<std::string, 5> fields;
    std::size_t field = 0;
    for (const char code : line) {
        if (code == '\t') {
            if (++field == fields.size()) {
                refuse(number);
            }
        } else {
            fields[field] += code;
        }
    }
    if (field != 4) {
        refuse(number);
    }
    PlainLoan loan;
    loan.outcome = amort::computeLoan({fields[0], fields[1], fields[2], fields[3], fields[4], {}},
                                      "01-01-2000", number);
    const double count = loan.outcome.payment ? loan.outcome.payment->paymentCount.toDouble() : 0;
    const auto [end, error] =
        std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), loan.month);
    std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), loan.year);
    if (loan.outcome.error || count != std::floor(count) || count < 1 || error != std::errc{} ||
        end != fields[3].data() + fields[3].size() || loan.month < 1 || loan.month > 12 ||
        fields[4].size() != 4 || loan.year < 1000) {
        refuse(number);
    }
    loan.count = static_cast<int>(count);
    return loan;
}

enum class Format { json, csv };

class Reference {
public:
    explicit Reference(Format format) : format_(format) {
        if (format_ == Format::csv) {
            out_.put("loan,number,month,year,interest,principal,balance,total_interest\n");
        }
    }

    void write(const PlainLoan& loan) {
        out_.makeRoom();
        const amort::SummaryFigures& summary = *loan.outcome.summary;
        std::array<char, 24> numberText{};
        const std::string_view number(numberText.data(),
                                      std::to_chars(numberText.data(),
                                                    numberText.data() + numberText.size(),
                                                    loan.outcome.number)
                                          .ptr);
        if (format_ == Format::json) {
            out_.put("{\"loan\":");
            out_.put(number);
            for (const auto& [key, text] :
                 {std::pair{"amount", &summary.amount}, std::pair{"rate", &summary.rate},
                  std::pair{"term", &summary.term}, std::pair{"payment", &summary.payment}}) {
                out_.put(",\"");
                out_.put(key);
                out_.put("\":\"");
                out_.put(trimmed(*text));
                out_.put('"');
            }
            out_.put(",\"rows\":[");
        }
        const float monthlyRate = static_cast<float>(loan.outcome.payment->monthlyRate.toDouble());
        const float payment = static_cast<float>(loan.outcome.payment->monthlyPayment.toDouble());
        float balance = static_cast<float>(loan.outcome.terms.amount.toDouble());
        float totalInterest = 0.0F;
        int month = loan.month;
        int year = loan.year;
        for (int row = 1; row <= loan.count; ++row) {
            const float interest = roundCents(monthlyRate * balance);
            const float principal = row == loan.count ? balance : roundCents(payment - interest);
            balance = roundCents(balance - principal);
            totalInterest = roundCents(interest + totalInterest);
            out_.makeRoom();
            writeRow(number, row, month, year, {interest, principal, balance, totalInterest});
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        if (format_ == Format::json) {
            out_.put("]}\n");
        }
    }

private:
    void writeRow(std::string_view loanNumber, int row, int month, int year,
                  const std::array<float, 4>& amounts) {
        static constexpr std::array<std::string_view, 4> keys = {
            "\",\"interest\":\"", "\",\"principal\":\"", "\",\"balance\":\"",
            "\",\"total_interest\":\""};
        const std::string_view monthName =
            monthNames.substr(3 * static_cast<std::size_t>(month - 1), 3);
        char*& next = out_.cursor();
        if (format_ == Format::json) {
            out_.put(row == 1 ? std::string_view("{\"number\":\"") : ",{\"number\":\"");
            next = putUnits(next, static_cast<std::uint32_t>(row));
            out_.put("\",\"month\":\"");
            out_.put(monthName);
            out_.put("\",\"year\":\"");
            next = putUnits(next, static_cast<std::uint32_t>(year));
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                out_.put(keys[i]);
                putAmount(amounts[i], out_);
            }
            out_.put("\"}");
        } else {
            out_.put(loanNumber);
            out_.put(',');
            next = putUnits(next, static_cast<std::uint32_t>(row));
            out_.put(',');
            out_.put(monthName);
            out_.put(',');
            next = putUnits(next, static_cast<std::uint32_t>(year));
            for (const float amount : amounts) {
                out_.put(',');
                putAmount(amount, out_);
            }
            out_.put('\n');
        }
    }

    Format format_;
    Output out_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "json") != 0 && std::strcmp(argv[1], "csv") != 0)) {
        std::fprintf(stderr, "usage: reference-schedule json|csv FILE\n");
        return 2;
    }
    std::ifstream input(argv[2], std::ios::binary);
    if (!input) {
        std::perror(argv[2]);
        return 2;
    }
    {
        Reference reference(std::strcmp(argv[1], "json") == 0 ? Format::json : Format::csv);
        long number = 0;
        for (std::string line; std::getline(input, line);) {
            reference.write(plainLoan(line, ++number));
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
