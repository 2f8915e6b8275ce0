#pragma once

#include "numeric/Step.h"

namespace amort {

// The non-local ends of a run besides FatalError (numeric/Step.h). They are thrown where they
// arise and caught in one place, the run's top level, which reports them and shuts the console
// down.

// A pending break acted on: "*Break*".
struct BreakRequested {};
// The orderly end (endProgram).
struct ProgramEnd {};
// The system asked the run to end (SIGTERM, SIGHUP): ended like ProgramEnd.
struct EndRequested {};

} // namespace amort
