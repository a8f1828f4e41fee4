// Heap allocations made so far by this program (every operator new), for the
// benchmarks' allocs-per-frame and allocs-per-move counters.
#pragma once

namespace bench {

[[nodiscard]] long AllocationCount();

}  // namespace bench
