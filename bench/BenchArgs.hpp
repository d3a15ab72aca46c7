#pragma once
// Positional whole-number arguments of the benchmark programs.
#include <algorithm>
#include <cstdlib>

namespace bench {

// argv[index] as a number of at least 1, or `fallback` when it is not given.
inline int Arg(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

}  // namespace bench
