// Allocation count of the binary that links AllocationCounter.cpp (the global allocation
// functions are replaced), to check that hot paths allocate nothing.
#pragma once

long AllocationCount();
