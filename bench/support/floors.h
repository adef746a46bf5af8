// The floors the loaders are measured against: what any reader of a file must
// at least do. Shared by the in-process benchmarks and the peer programs of
// the whole-process one, so both measure the same work.
#pragma once

#include <string>

// The whole file, read in one go with plain read calls. Throws
// std::runtime_error when it cannot be opened.
std::string ReadWholeFile(const std::string& path);

// Every number in the text converted with strtof, summed so nothing is left
// out: the floor of a text format. A number is any run strtof takes from a
// digit, sign or point on.
float SumOfNumbers(const std::string& text);
