/*
 * Chooses the printer port for a setting and puts the choice off until first use.
 * openWindowsPrinterPort wraps openChosenPort in a callback, which tests the special forms of the
 * setting in turn and takes whatever is left as the path of a file or device.
 */
#include "console/windows/printers/WindowsPrinters.h"

#include "console/printer/AbsentPrinterPort.h"
#include "console/printing/DeferredPrinterPort.h"
#include "console/printing/PrinterSetting.h"
#include "console/printing/QueuePrinterPort.h"
#include "console/windows/printers/FilePrinterPort.h"
#include "console/windows/printers/WinspoolQueues.h"

#include <utility>

namespace amort {

namespace {

constexpr const char* defaultPrintoutFile = "amort-printout.txt";

std::unique_ptr<PrinterPort> openChosenPort(const std::string& chosen,
                                            std::chrono::milliseconds timeout,
                                            WaitInterruptions* interruptions) {
    // No port at all, unlike the PDF case below, which gives a port that carries its reason.
    if (chosen == noPrinterSetting) {
        return nullptr;
    }
    if (std::optional<SpoolerChoice> spooler = spoolerChoiceFrom(chosen)) {
        QueuePortSettings settings;
        settings.printer = std::move(spooler->queue);
        settings.raw = spooler->raw;
        settings.timeout = timeout;
        settings.interruptions = interruptions;
        return openQueuePrinterPort(std::make_shared<WinspoolQueues>(), std::move(settings));
    }
    // Tested before the fallback, or a name such as out.pdf would be opened as a plain file.
    if (pdfPathFrom(chosen)) {
        return std::make_unique<AbsentPrinterPort>(
            chosen + ": the Windows programs draw no PDF (there is no cairo for them)");
    }
    return std::make_unique<WindowsFilePrinterPort>(chosen, timeout, interruptions);
}

} // namespace

std::unique_ptr<PrinterPort> openWindowsPrinterPort(const std::optional<std::string>& setting,
                                                    std::chrono::milliseconds timeout,
                                                    WaitInterruptions* interruptions) {
    // The text and time-out are captured by value because the callback runs after this function
    // has returned; `interruptions` is a bare pointer and must still be valid then.
    return openPortOnFirstUse(
        [chosen = setting.value_or(defaultPrintoutFile), timeout, interruptions] {
            return openChosenPort(chosen, timeout, interruptions);
        });
}

} // namespace amort
