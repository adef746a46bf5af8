/*
 * Reads glibc's heap statistics and pins its mapping and trimming thresholds.
 */
#include "bench/support/heap_probe.h"

#include <malloc.h>

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void FixHeapThresholds() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
