/*
 * Turns the printer setting into the port that takes the printed bytes. The setting is tested
 * against one form after another, and a plain path comes after the special forms because nearly
 * any text could be a file name. A PDF or spooler choice that can't work still yields a port, an
 * AbsentPrinterPort holding the reason; null stands for "none" alone. The choice can be made at
 * once or put off until the first byte.
 */
#include "console/printers/PrinterChoice.h"

#include "console/printer/AbsentPrinterPort.h"
#include "console/printers/FilePrinterPort.h"
#include "console/printers/PdfPrinterPort.h"
#include "console/printers/SpoolerPrinterPort.h"
#include "console/printing/DeferredPrinterPort.h"
#include "console/printing/PrinterSetting.h"
#include "paper/PdfDrawingModule.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace amort {

namespace {

constexpr const char* defaultPrintoutFile = "./amort-printout.txt";

} // namespace

PrinterSettings printerSettingsFrom(const Settings& settings) {
    // The values follow the field order of PrinterSettings. The time-out is parsed here, while the
    // paper stays as text until a PDF port is made.
    return {settings.printer, readPrinterTimeout(valueOrNull(settings.printerTimeout)),
            settings.paper};
}

namespace {

// The spooler settings of "lp:QUEUE" or "lp-raw:QUEUE", or nothing when the setting is neither.
std::optional<SpoolerSettings> spoolerSettingsFrom(std::string_view setting) {
    std::optional<SpoolerChoice> choice = spoolerChoiceFrom(setting);
    if (!choice) {
        return std::nullopt;
    }
    // Only the queue and raw mode come from the setting; openPrinterPort adds the time-out and
    // interruptions.
    SpoolerSettings settings;
    settings.queue = std::move(choice->queue);
    settings.raw = choice->raw;
    return settings;
}

// The queue name goes to lp as one argument; a name that could pass for an option, or that no
// queue can have, is refused, and so is a destination the spooler does not know: the printer is
// then unavailable.
std::unique_ptr<PrinterPort> openSpooler(SpoolerSettings settings) {
    const std::string name = settings.queue.empty() ? "the default destination" : settings.queue;
    // An empty queue skips this check, since it means the default destination: for "lp:" the port
    // later leaves out lp's -d option.
    if (!settings.queue.empty() && !isPlausibleQueueName(settings.queue)) {
        return std::make_unique<AbsentPrinterPort>(name + ": not a queue name");
    }
    if (!isInstalled(settings.program) || !isInstalled(spoolerQueryProgram)) {
        return std::make_unique<AbsentPrinterPort>(
            settings.program + ": the print spooler is not installed (no lp or lpstat on PATH)");
    }
    // This runs a query program and may wait for it, so the name and the installation are checked
    // first.
    if (!spoolerDestinationExists(settings.queue, settings.interruptions)) {
        return std::make_unique<AbsentPrinterPort>(name +
                                                   ": the print spooler has no such destination");
    }
    return std::make_unique<SpoolerPrinterPort>(std::move(settings));
}

} // namespace

std::unique_ptr<PrinterPort> openPrinterPort(const PrinterSettings& settings,
                                             WaitInterruptions* interruptions) {
    // An unset printer and one set to empty text both give an empty view, and so reach the
    // defaults at the end.
    const std::string_view chosen =
        settings.printer ? std::string_view(*settings.printer) : std::string_view();
    const std::chrono::milliseconds timeout = settings.timeout.length;
    if (chosen == noPrinterSetting) {
        return nullptr;
    }
    if (std::optional<std::string> pdfPath = pdfPathFrom(chosen)) {
        if (const LoadedPdfDrawing& drawing = pdfDrawing(); drawing.library == nullptr) {
            return std::make_unique<AbsentPrinterPort>(drawing.problem);
        }
        return std::make_unique<PdfPrinterPort>(std::move(*pdfPath),
                                                choosePaper(valueOrNull(settings.paper)));
    }
    const auto withWaits = [&](SpoolerSettings spooler) {
        spooler.timeout = timeout;
        spooler.interruptions = interruptions;
        return spooler;
    };
    if (std::optional<SpoolerSettings> spooler = spoolerSettingsFrom(chosen)) {
        // The interruptions must be filled in before this call, because the destination query
        // inside it already watches them.
        return openSpooler(withWaits(std::move(*spooler)));
    }
    const auto file = [&](std::string path) {
        return std::make_unique<FilePrinterPort>(std::move(path), timeout, interruptions);
    };
    if (!chosen.empty()) {
        return file(std::string(chosen));
    }
    // The query has just confirmed a default destination, so openSpooler and its second query are
    // bypassed.
    if (spoolerDefaultDestination(interruptions)) {
        return std::make_unique<SpoolerPrinterPort>(withWaits(SpoolerSettings{}));
    }
    return file(defaultPrintoutFile);
}

std::unique_ptr<PrinterPort> openPrinterPortOnFirstUse(PrinterSettings settings,
                                                       WaitInterruptions* interruptions) {
    // The settings move into the closure, but `interruptions` is kept as a bare pointer and must
    // still be valid when the first byte is printed.
    return openPortOnFirstUse([settings = std::move(settings), interruptions] {
        return openPrinterPort(settings, interruptions);
    });
}

} // namespace amort
