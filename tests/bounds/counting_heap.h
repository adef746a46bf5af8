// Live and peak heap bytes of this program, counted by its own operator new
// and delete (counting_heap.cpp replaces them). Allocations made with malloc
// directly (by C libraries) are not counted.
#pragma once

#include <cstddef>

// Bytes allocated through operator new and not yet released.
size_t LiveHeap();
// The most LiveHeap() has been since the last ResetPeakHeap().
size_t PeakHeap();
// Starts a new peak from what is live now.
void ResetPeakHeap();
