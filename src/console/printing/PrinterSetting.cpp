/*
 * Splits a printer setting into its kind and the queue or path after the prefix. The two parsers
 * return nothing for a text that is not theirs and do not consult each other: "lp:a.pdf" satisfies
 * both, so the order of asking decides.
 */
#include "console/printing/PrinterSetting.h"

#include <algorithm>
#include <cctype>

namespace amort {

namespace {

constexpr std::string_view spoolerPrefix = "lp:";
constexpr std::string_view rawSpoolerPrefix = "lp-raw:";
constexpr std::string_view pdfPrefix = "pdf:";
constexpr std::string_view pdfEnding = ".pdf";
constexpr const char* defaultPdfFile = "amort-printout.pdf";

} // namespace

std::optional<SpoolerChoice> spoolerChoiceFrom(std::string_view setting) {
    if (setting.starts_with(spoolerPrefix)) {
        return SpoolerChoice{std::string(setting.substr(spoolerPrefix.size())), false};
    }
    if (setting.starts_with(rawSpoolerPrefix)) {
        return SpoolerChoice{std::string(setting.substr(rawSpoolerPrefix.size())), true};
    }
    return std::nullopt;
}

bool hasPdfEnding(std::string_view path) {
    // The ending alone is not a path; returning here also keeps the subtraction below from
    // wrapping round.
    if (path.size() <= pdfEnding.size()) {
        return false;
    }
    const std::string_view ending = path.substr(path.size() - pdfEnding.size());
    return std::equal(ending.begin(), ending.end(), pdfEnding.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::optional<std::string> pdfPathFrom(std::string_view setting) {
    // The prefix is tested first: "pdf:a.pdf" has the ending too and would otherwise keep its
    // prefix.
    if (setting.starts_with(pdfPrefix)) {
        const std::string_view path = setting.substr(pdfPrefix.size());
        return std::string(path.empty() ? defaultPdfFile : path);
    }
    if (hasPdfEnding(setting)) {
        return std::string(setting);
    }
    return std::nullopt;
}

} // namespace amort
