#include "web/PagePrinterPort.h"

#include "console/screen/Cp437.h"

#include <emscripten.h>

// The page's side (page.js): the job's bytes for the download, and every sheet of the run so far
// as text, lines ended by LF and sheets by FF, for the print view.
// NOLINTBEGIN: the JavaScript body is not C++.
EM_JS(void, pagePrintJob, (const char* bytes, int byteCount, const char* sheets, int sheetsLength),
      {
          Module.amortPage.printJob(HEAPU8.slice(bytes, bytes + byteCount),
                                    UTF8ToString(sheets, sheetsLength));
      });
// NOLINTEND

namespace amort {

namespace {

constexpr char lineEnd = '\n';
constexpr char sheetEnd = '\f';

std::string sheetsText(const std::vector<PrintedPage>& pages) {
    std::string text;
    for (const PrintedPage& page : pages) {
        for (const std::string& line : page.lines) {
            text += cp437ToUtf8(line);
            text += lineEnd;
        }
        text += sheetEnd;
    }
    return text;
}

} // namespace

PagePrinterPort::~PagePrinterPort() {
    finishJob();
}

PortStatus PagePrinterPort::send(std::uint8_t byte) {
    jobBytes_ += static_cast<char>(byte);
    sheets_.take(byte);
    return PortStatus::taken;
}

PortStatus PagePrinterPort::finishJob() {
    if (jobBytes_.empty()) {
        return PortStatus::taken;
    }
    sheets_.endJob();
    const std::string sheets = sheetsText(sheets_.pages());
    pagePrintJob(jobBytes_.data(), static_cast<int>(jobBytes_.size()), sheets.data(),
                 static_cast<int>(sheets.size()));
    jobBytes_.clear();
    return PortStatus::taken;
}

} // namespace amort
