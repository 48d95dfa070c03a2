// Allocation count of the binary that links AllocationCounter.cpp (the global allocation
// functions are replaced), to check that hot paths allocate nothing. The physics module's
// allocator for the collision library takes its blocks through operator new, so what
// that library makes counts here too.
#pragma once

#include <cstddef>

long AllocationCount();

// The largest single allocation since the last reset (any thread): what a test checks to
// show that no buffer of a given size was ever made.
std::size_t LargestAllocation();
void ResetLargestAllocation();
