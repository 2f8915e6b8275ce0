#pragma once

#include "console/Terminal.h"
#include "console/printer/PrinterPort.h"
#include "console/printer/WaitInterruptions.h"

namespace amort {

// A whole run of the program on a terminal and a printer port (null: no printer): start-up,
// title screen and loans until the user leaves, a fatal error or a break. A printer job that the
// end finds unfinished is abandoned (PrinterPort::abandonJob) before the report. `interruptions`,
// when given, are looked at between printed lines (see PrinterChannel). Returns the exit status:
// 0 after the orderly end, 1 after a fatal error, 130 after a break.
int runProgram(Terminal& terminal, PrinterPort* port, WaitInterruptions* interruptions = nullptr);

} // namespace amort
