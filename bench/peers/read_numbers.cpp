// Floor of the whole-process benchmark for text formats: reads the file and
// converts every number in it with strtof.
#include <cstdio>

#include "bench/support/floors.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::printf("%g\n", static_cast<double>(SumOfNumbers(ReadWholeFile(argv[1]))));
  return 0;
}
