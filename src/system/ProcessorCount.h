#pragma once

namespace amort {

// The cores this process may run on (its CPU affinity, as taskset or a container sets it), at
// least 1: the default thread count of a batch.
int availableCores();

} // namespace amort
