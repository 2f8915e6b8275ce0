#include "numeric/Today.h"
#include "schedule/ScheduleCli.h"
#include "system/ByteStreams.h"
#include "system/ProgramArguments.h"
#include "system/Settings.h"
#include "system/StopSignals.h"
#include "system/ThreadMemory.h"

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

// Standard input and output are read and written through their descriptors, never through the
// C++ streams: those are tied to each other, and a read that flushes the output from one thread
// while another writes it loses and doubles records.
int main(int argc, char** argv) {
    try {
        const std::vector<std::string> given = amort::commandLineArguments(argc, argv);
        const std::vector<std::string_view> arguments(given.begin(), given.end());
        amort::DescriptorSource input = amort::standardInput();
        amort::DescriptorSink output = amort::standardOutput();
        const amort::Settings settings = amort::settingsFromEnvironment();
        amort::catchStopSignals();
        amort::boundThreadMemory();
        amort::ScheduleCliIo io{input,
                                output,
                                std::cerr,
                                amort::todayText(amort::localDate()),
                                amort::standardOutputIsTerminal(),
                                settings.paper,
                                &amort::stopRequested()};
        const int status = amort::runScheduleCli(arguments, io);
        // Asked to stop: the output ends on a whole record; the process ends as the signal ends it.
        if (amort::stopSignal() != 0) {
            amort::endByStopSignal();
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << "amort-schedule: out of memory\n";
        return amort::scheduleOutOfMemory;
    } catch (const std::exception& error) {
        std::cerr << "amort-schedule: " << error.what() << "\n";
        return amort::scheduleInternalFailure;
    }
}
