/*
 * Finds the materials for an item's next grade in a table held by each component. GetReqMaterial
 * loads the table if needed, takes the first row with the name, then reads the four columns of the
 * wanted grade. An empty optional means failure, while a default record means the grade has no
 * step to look up.
 */
#include "world/tables/csEquipGrade.hpp"

#include "framework/logging/Logs.hpp"
#include "world/tables/TableCells.hpp"

namespace zarvo {

bool csEquipGrade::LoadCsvTable() {
    if (data_) return true;
    try {
        data_ = CSVReader::Read(Resource);
    } catch (const CSVReadError&) {
        return false;
    }
    return true;
}

std::optional<GradeReqMaterial> csEquipGrade::GetReqMaterial(std::string_view name, std::int32_t curGrade) {
    if (!LoadCsvTable()) return std::nullopt;
    const CSVReader::Row* found = nullptr;
    for (const auto& row : *data_) {
        auto it = row.find("name");
        if (it != row.end() && it->second == name) {
            found = &row;
            break;
        }
    }
    if (!found) return std::nullopt;
    GradeReqMaterial materials;
    // Tested after the name search, so an unknown name gives none even with a grade out of range.
    if (curGrade < 0 || curGrade >= GradeCount) return materials;
    // Columns are numbered by the grade to be reached: curGrade 0 reads "grad1_mat1" and curGrade
    // 3 reads "grad4_mat1".
    const std::string prefix = "grad" + std::to_string(curGrade + 1) + "_";
    auto cell = [&](const std::string& column) -> const std::string* {
        auto it = found->find(prefix + column);
        return it == found->end() ? nullptr : &it->second;
    };
    const std::string* mat1 = cell("mat1");
    const std::string* mat2 = cell("mat2");
    const std::string* amount1 = cell("mat1_amount");
    const std::string* amount2 = cell("mat2_amount");
    const auto n1 = amount1 ? cells::Int(*amount1) : std::nullopt;
    const auto n2 = amount2 ? cells::Int(*amount2) : std::nullopt;
    // A material name may be empty as long as its column exists; the amounts must parse.
    if (!mat1 || !mat2 || !n1 || !n2) {
        Logs::Error("Content error: the grade row of " + std::string(name) + " has no materials of grade " +
                    std::to_string(curGrade + 1));
        return std::nullopt;
    }
    materials = {*mat1, *n1, *mat2, *n2};
    return materials;
}

}  // namespace zarvo
