// Heap allocation counts of the benchmark binary: operator new and malloc are replaced (bench/alloc_count.cpp)
// by versions that count the calls and bytes made on the thread that opened a window, while one is open.
// Only the benchmarks link this; the game and the tests allocate through the library as usual.
#pragma once
#include <cstdint>

namespace k9::bench {

struct Allocations {
  int64_t newCalls = 0, newBytes = 0;        // operator new and new[] (the game's own C++ code and the libraries')
  int64_t mallocCalls = 0, mallocBytes = 0;  // malloc, calloc and realloc made outside operator new
  int64_t otherThreadCalls = 0;              // both kinds, on every other thread (the GL driver's among them)
};

// Opens a counting window on this thread with all counts at zero. With K9_BENCH_ALLOC_TRACE=n set, the first n
// allocations on this thread inside the window print their call stack to stderr (read with addr2line -f -C -e
// or in a debugger), to find where they come from; K9_BENCH_ALLOC_TRACE_KIND=new or malloc prints only those.
void StartCounting();
// Closes the window and returns its counts.
Allocations StopCounting();

}  // namespace k9::bench
