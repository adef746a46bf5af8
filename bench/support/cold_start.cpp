#include "bench/support/cold_start.h"

#include <malloc.h>

void ColdStart(benchmark::State& state) {
  // Gives the heap's free memory back before cold iterations, untimed.
  if (state.range(1) == 0) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}
