// Allocation count of the binary that links AllocationCounter.cpp (the global allocation
// functions are replaced), to check that hot paths allocate nothing.
#pragma once

#include <cstddef>

long AllocationCount();

// The largest single allocation since the last reset (any thread): what a test checks to
// show that no buffer of a given size was ever made.
std::size_t LargestAllocation();
void ResetLargestAllocation();
