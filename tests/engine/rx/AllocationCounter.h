// Allocation count of the test binary (global operator new is replaced), to check that
// hot paths allocate nothing.
#pragma once

long AllocationCount();
