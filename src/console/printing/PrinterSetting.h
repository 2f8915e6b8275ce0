#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace amort {

// AMORT_PRINTER's value "none": no printer.
inline constexpr std::string_view noPrinterSetting = "none";

// The system print spooler as a setting names it: "lp:QUEUE" (empty: the default destination) or
// "lp-raw:QUEUE" (raw: for a printer that understands the set-up sequence itself).
struct SpoolerChoice {
    std::string queue;
    bool raw = false;
};

// "lp:QUEUE" or "lp-raw:QUEUE": the spooler's queue, or nothing when the setting is neither.
std::optional<SpoolerChoice> spoolerChoiceFrom(std::string_view setting);

// Whether a path ends in ".pdf", in any case, after at least one character.
bool hasPdfEnding(std::string_view path);

// "pdf:PATH" or a path ending in ".pdf": the PDF's path ("pdf:" alone is amort-printout.pdf), or
// nothing when the setting is neither.
std::optional<std::string> pdfPathFrom(std::string_view setting);

} // namespace amort
