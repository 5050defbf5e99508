// Every operator new of the benchmark binary is counted (counting_allocator.cpp
// replaces the global one), so a benchmark can report its loop's allocations.
#pragma once

#include <cstdint>

namespace vortaki {

std::uint64_t allocationsSoFar();

}  // namespace vortaki
