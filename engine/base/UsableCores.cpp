#include "engine/base/UsableCores.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace engine {

int UsableCores() {
    // A set sized for every possible CPU number: a fixed cpu_set_t stops at 1024.
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    const int possible = static_cast<int>(std::max(1024L, configured));
    cpu_set_t* set = CPU_ALLOC(possible);
    int count = 0;
    if (set != nullptr) {
        const std::size_t size = CPU_ALLOC_SIZE(possible);
        if (::sched_getaffinity(0, size, set) == 0) count = CPU_COUNT_S(size, set);
        CPU_FREE(set);
    }
    if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, count);
}

}  // namespace engine
