// The counting operator new and malloc of the benchmark binary (see alloc_count.h). operator new takes its
// memory from glibc's allocator directly, so that a C++ allocation counts once, as new; malloc, calloc and
// realloc count the C libraries' allocations (SDL, Bullet, the GL driver) and forward to glibc's own functions.
#include "alloc_count.h"

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Under the address sanitizer malloc is the sanitizer's: only operator new is counted there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K9_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define K9_SANITIZED 1
#endif

#if defined(__GLIBC__) && !defined(K9_SANITIZED)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}
#define K9_COUNT_MALLOC 1
#endif

namespace {

std::atomic<bool> gOpen{false};
pthread_t gThread;
std::atomic<int64_t> gNewCalls{0}, gNewBytes{0}, gMallocCalls{0}, gMallocBytes{0}, gOtherCalls{0};
int gTraceLeft = 0;                  // stacks still to print in this window
int gTraceKind = 0;                  // which allocations print theirs: 0 both, 1 operator new only, 2 malloc only
thread_local bool tTracing = false;  // printing a stack: its own allocations are not counted

void PrintStack(const char* kind, size_t bytes) {
  tTracing = true;
  char line[96];
  const int n = std::snprintf(line, sizeof line, "--- %s of %zu bytes\n", kind, bytes);
  if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(n));
  void* frames[40];
  backtrace_symbols_fd(frames, backtrace(frames, 40), STDERR_FILENO);
  tTracing = false;
}

void Count(bool isNew, size_t bytes) {
  if (!gOpen.load(std::memory_order_relaxed) || tTracing) return;
  if (!pthread_equal(pthread_self(), gThread)) {
    gOtherCalls.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  (isNew ? gNewCalls : gMallocCalls).fetch_add(1, std::memory_order_relaxed);
  (isNew ? gNewBytes : gMallocBytes).fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
  if (gTraceLeft > 0 && (gTraceKind == 0 || (gTraceKind == 1) == isNew)) {
    --gTraceLeft;
    PrintStack(isNew ? "operator new" : "malloc", bytes);
  }
}

void* RawAlloc(size_t size) {
#if K9_COUNT_MALLOC
  return __libc_malloc(size ? size : 1);
#else
  return std::malloc(size ? size : 1);
#endif
}

void RawFree(void* p) {
#if K9_COUNT_MALLOC
  __libc_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

namespace k9::bench {

void StartCounting() {
  gOpen.store(false);
  for (auto* c : {&gNewCalls, &gNewBytes, &gMallocCalls, &gMallocBytes, &gOtherCalls}) c->store(0);
  gThread = pthread_self();
  const char* trace = std::getenv("K9_BENCH_ALLOC_TRACE");
  gTraceLeft = trace ? std::atoi(trace) : 0;
  const char* kind = std::getenv("K9_BENCH_ALLOC_TRACE_KIND");
  gTraceKind = kind && std::strcmp(kind, "new") == 0 ? 1 : kind && std::strcmp(kind, "malloc") == 0 ? 2 : 0;
  if (gTraceLeft > 0) {
    void* warm[2];
    backtrace(warm, 2);  // the first call loads the unwinder, which allocates: before the window opens
  }
  gOpen.store(true);
}

Allocations StopCounting() {
  gOpen.store(false);
  return {gNewCalls.load(), gNewBytes.load(), gMallocCalls.load(), gMallocBytes.load(), gOtherCalls.load()};
}

}  // namespace k9::bench

void* operator new(std::size_t size) {
  Count(true, size);
  if (void* p = RawAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count(true, size);
  return RawAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Count(true, size);
  return RawAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  Count(true, size);
  const size_t a = static_cast<size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }

#if K9_COUNT_MALLOC
// glibc lets a program replace these four; the aligned variants stay glibc's and share its heap, so freeing
// their blocks here is right.
extern "C" void* malloc(size_t size) {
  Count(false, size);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  Count(false, count * size);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
  Count(false, size);
  return __libc_realloc(p, size);
}
extern "C" void free(void* p) { __libc_free(p); }
#endif
