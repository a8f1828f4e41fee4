/*
 * Replaces the program's global operator new so that each call adds to one shared counter and,
 * while tracing is on, prints its call stack.
 */
#include "bench/common/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
bool g_tracing = false;
thread_local bool t_inTrace = false;

void Trace(std::size_t n) {
  if (!g_tracing || t_inTrace) return;
  // Taking or printing the stack may itself allocate; the per-thread flag makes that nested call
  // return instead of recursing.
  t_inTrace = true;
  void* frames[32];
  const int depth = ::backtrace(frames, 32);
  std::fprintf(stderr, "allocation of %zu bytes:\n", n);
  std::fflush(stderr);
  ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  t_inTrace = false;
}
}  // namespace

// GCC 12 misreads a replaced new/delete pair as mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  Trace(n);
  // malloc(0) may return null, which would throw here, so zero bytes become one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void TraceAllocations(bool on) {
  // Read on the first call only; later changes to the environment have no effect.
  static const bool enabled = [] {
    const char* v = std::getenv("BENCH_ALLOC_TRACE");
    return v != nullptr && *v != '\0' && *v != '0';
  }();
  g_tracing = on && enabled;
}

}  // namespace bench
