#pragma once

#include <cstdint>

// The number of allocations by operator new since the program started. Linking
// AllocationCount.cpp replaces the global operator new for the whole program.
std::uint64_t AllocationCount();
