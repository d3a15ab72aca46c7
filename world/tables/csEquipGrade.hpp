#pragma once
// The grade table "csv/grade": per evolvable equipment name ("name") the two materials and
// amounts of each of the grades 1 to 4 ("grad1_mat1", "grad1_mat1_amount", "grad1_mat2",
// "grad1_mat2_amount" ... "grad4_mat2_amount"). Each instance reads its own table once.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Component.hpp"
#include "world/tables/CSVReader.hpp"
#include "world/tables/GradeReqMaterial.hpp"

namespace zarvo {

class csEquipGrade : public engine::Component {
public:
    static constexpr std::string_view Resource = "csv/grade";
    static constexpr std::int32_t GradeCount = 4;

    // False (logged) when the resource cannot be read; the next call tries again.
    bool LoadCsvTable();
    void SetTable(CSVReader::Table table) { data_ = std::move(table); }

    // The materials that raise an item of template `name` from grade `curGrade` (0 to 3) to
    // the next one; an empty record for any other grade; none when no row has the name or
    // its amounts are not whole numbers (logged).
    std::optional<GradeReqMaterial> GetReqMaterial(std::string_view name, std::int32_t curGrade);

protected:
    void Start() override { LoadCsvTable(); }

private:
    std::optional<CSVReader::Table> data_;
};

}  // namespace zarvo
