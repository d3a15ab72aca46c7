#pragma once
// Reads the game's comma-separated data tables into rows: maps from column header to
// cell text. Cells keep their text unchanged (surrounding double quotes included);
// the users of a table convert cells themselves.
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvo {

class CSVReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CSVReader {
public:
    using Row = std::unordered_map<std::string, std::string>;
    using Table = std::vector<Row>;

    // Lines end at CR LF, LF CR, LF or CR. The first line holds the headers. A comma
    // separates cells when an even number of double quotes follows it on its line, i.e.
    // when it stands outside a quoted field. A line whose first cell is empty is skipped
    // (blank lines too). Each row pairs header j with cell j for every j both lines
    // have; when two headers are equal, the later cell wins.
    static Table Parse(std::string_view text);

    // The table of the text resource `file` ("csv/korean_con"), parsed as above. A
    // resource that cannot be read is logged and raised as CSVReadError.
    static Table Read(std::string_view file);

    CSVReader() = delete;
};

}  // namespace zarvo
