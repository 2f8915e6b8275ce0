// amort in a web page: the interactive program on the page's terminal and printer. The page
// calls amortRun for each run (the first one, and each "start again").
#include "run/Program.h"
#include "web/BrowserTerminal.h"
#include "web/PagePrinterPort.h"

#include <emscripten.h>

// One whole run, from the Caps Lock wait to its end; returns the exit status the program would
// give (0 the orderly end, 1 a fatal error, 130 a break).
extern "C" EMSCRIPTEN_KEEPALIVE int amortRun() {
    const std::unique_ptr<amort::Terminal> terminal = amort::openBrowserTerminal();
    amort::PagePrinterPort printer;
    return amort::runProgram(*terminal, &printer);
}
