// Heap allocations made so far by this program (every operator new), for the
// benchmarks' allocs-per-frame and allocs-per-move counters.
//
// With BENCH_ALLOC_TRACE=1 in the environment, every allocation made while
// tracing is on prints its call stack on stderr (build with frame pointers or
// debug info to read it), to find what still allocates in a counted frame.
#pragma once

namespace bench {

[[nodiscard]] long AllocationCount();

// Around the code whose allocations count; does nothing without BENCH_ALLOC_TRACE.
void TraceAllocations(bool on);

}  // namespace bench
