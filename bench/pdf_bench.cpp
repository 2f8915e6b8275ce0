// The PDF printer: drawing the sheets of a 30-year loan (360 payments, 7 pages), and the PDF
// printer's cost of one such loan after none, ten or a hundred others in the same run.
#include "console/printers/PdfPrinterPort.h"
#include "paper/PdfDocument.h"
#include "paper/PrintedPages.h"
#include "schedule/LoanOutcome.h"
#include "schedule/PrinterFormat.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string thirtyYearLoanBytes() {
    amort::LoanOutcome loan =
        amort::computeLoan({"100000", ".10", "30", "1", "1986", ""}, "04-07-1986");
    amort::RecordBuffer record;
    amort::makePrinterWriter({})->writeLoan(loan, record);
    return record.text;
}

void drawThirtyYearLoan(benchmark::State& state) {
    const std::string bytes = thirtyYearLoanBytes();
    std::size_t written = 0;
    for (auto _ : state) {
        amort::PrintedPages pages;
        for (const char byte : bytes) {
            pages.take(static_cast<std::uint8_t>(byte));
        }
        amort::writePdf(pages.pages(), amort::a4Paper, [&](const unsigned char*, std::size_t size) {
            written += size;
            return true;
        });
    }
    benchmark::DoNotOptimize(written);
}
BENCHMARK(drawThirtyYearLoan)->Unit(benchmark::kMillisecond);

// The port draws each sheet once, as it is finished: the time of one 30-year loan on a port that
// has already printed `loans` of them (the same whatever came before), and of the end of such a
// run (the document finished, flushed and given its name).
void portLoanAfterLoans(benchmark::State& state) {
    const std::string bytes = thirtyYearLoanBytes();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("amort-pdf-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder / "run.pdf");
        {
            amort::PdfPrinterPort port((folder / "run.pdf").string(), amort::a4Paper);
            for (int loan = 0; loan <= state.range(0); ++loan) {
                if (loan == state.range(0)) {
                    state.ResumeTiming();
                }
                port.sendBlock({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
                port.finishJob();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(portLoanAfterLoans)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
