// Warm and cold runs of one benchmark. Warm, the heap keeps the pages earlier
// iterations touched: the time is parsing and building only. Cold, the heap
// gives its free memory back before every iteration, as in a fresh process:
// the load also pays for every page it touches, on this kind of machine a
// good part of the time.
#pragma once

#include <benchmark/benchmark.h>

// Called first in each iteration of a benchmark whose second argument is 1
// for cold and 0 for warm; outside the timing.
void ColdStart(benchmark::State& state);
