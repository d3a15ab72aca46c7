#pragma once
// The materials that raise an item to its next grade: two material item names and amounts.
#include <cstdint>
#include <string>

namespace zarvo {

struct GradeReqMaterial {
    std::string req_nextgrade_mat1;
    std::int32_t req_nextgrade_mat1_amount = 0;
    std::string req_nextgrade_mat2;
    std::int32_t req_nextgrade_mat2_amount = 0;

    bool operator==(const GradeReqMaterial&) const = default;
};

}  // namespace zarvo
