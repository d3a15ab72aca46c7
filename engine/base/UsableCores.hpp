#pragma once
// The number of processors this process may run on (its affinity mask), at least 1.
namespace engine {

int UsableCores();

}  // namespace engine
