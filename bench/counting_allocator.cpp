// The global operator new and delete, counting. In a file of their own, so
// the compiler never sees them inlined beside the library's deallocations.
#include "bench/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vortaki {

std::uint64_t allocationsSoFar() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace vortaki
