// Floor of the whole-process benchmark for binary formats: reads the file
// into memory and touches nothing else.
#include <cstdio>

#include "bench/support/floors.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::printf("%zu\n", ReadWholeFile(argv[1]).size());
  return 0;
}
