// What the heap holds, for the benchmarks that report the memory a loaded
// scene keeps: measured around a load, the difference is what the scene holds
// (the peak during the load is about that plus the file's bytes).
#pragma once

#include <cstddef>

// Bytes the heap hands out at the moment, in small blocks and mapped ones.
size_t HeapInUse();

// Fixes the heap's mapping and trimming thresholds, so that what it keeps
// between iterations does not depend on which sizes ran before (glibc adapts
// them as blocks are freed). Called once, before the first benchmark.
void FixHeapThresholds();
