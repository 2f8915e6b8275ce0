#pragma once

#include "console/printer/PrinterPort.h"

#include <string>
#include <utility>

namespace amort {

// A printer that is not there ("none", a setting that names no printer this system has): every
// byte is "Device Unavailable", and the reason is told after the run.
class AbsentPrinterPort : public PrinterPort {
public:
    explicit AbsentPrinterPort(std::string reason) : reason_(std::move(reason)) {}
    PortStatus send(std::uint8_t /*byte*/) override { return PortStatus::unavailable; }
    std::string faultReason() const override { return reason_; }

private:
    std::string reason_;
};

} // namespace amort
