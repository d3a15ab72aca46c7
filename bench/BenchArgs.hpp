#pragma once
// Positional whole-number arguments of the benchmark programs.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// argv[index] as a number of at least 1, or `fallback` when it is not given.
inline int Arg(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

// argv[index] as a comma-separated list of numbers of at least 1 ("50,100,200"), or
// `fallback` when it is not given.
inline std::vector<int> Counts(int argc, char** argv, int index, std::vector<int> fallback) {
    if (argc <= index) return fallback;
    std::vector<int> counts;
    std::stringstream list(argv[index]);
    for (std::string item; std::getline(list, item, ',');) counts.push_back(std::max(1, std::atoi(item.c_str())));
    return counts.empty() ? fallback : counts;
}

}  // namespace bench
