#pragma once

#include "console/printer/PrinterPort.h"

#include <cerrno>

namespace amort {

// What a failed write to a file means for a printer: a full disk, a quota or a file size limit is
// a printer out of paper; anything else is a device fault.
inline PortStatus statusOfWriteError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? PortStatus::outOfPaper
                                                                : PortStatus::failed;
}

} // namespace amort
