/*
 * Turns CSV text into rows keyed by header. Read fetches a text resource and hands it to Parse,
 * which cuts the text into lines and then each line into cells. Lines and cells are views into the
 * caller's text, so that text must stay alive during the parse; the finished rows own copies.
 */
#include "world/tables/CSVReader.hpp"

#include <algorithm>

#include "engine/resources/Resources.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        // A pair of different line-end characters (CR LF or LF CR) ends one line.
        const bool pair = i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c;
        i += pair ? 2 : 1;
        start = i;
    }
    // The rest after the last line end counts as a line too: text ending in a newline gives a
    // final empty line, which Parse skips, and empty text gives one empty line.
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    // Holds the number of quotes still ahead, so one pass is enough. In a,"b,c",d the commas have
    // 2, 1 and 0 quotes after them, so the first and third split and the second stays in its cell.
    std::size_t quotesAfter = static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    cells.push_back(line.substr(start));
    return cells;
}

}  // namespace

CSVReader::Table CSVReader::Parse(std::string_view text) {
    // Text editors often save these tables with a UTF-8 byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Table table;
    const auto lines = SplitLines(text);
    if (lines.size() < 2) return table;
    const auto headers = SplitCells(lines[0]);
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const auto cells = SplitCells(lines[l]);
        // A skipped line takes no place in the table, so a row's index counts the kept rows, not
        // the lines of the text.
        if (cells.empty() || cells[0].empty()) continue;
        Row row;
        const std::size_t count = std::min(headers.size(), cells.size());
        row.reserve(count);
        for (std::size_t j = 0; j < count; ++j) row.insert_or_assign(std::string(headers[j]), std::string(cells[j]));
        table.push_back(std::move(row));
    }
    return table;
}

CSVReader::Table CSVReader::Read(std::string_view file) {
    std::string error;
    const auto text = engine::Resources::ReadText(file, &error);
    if (!text) {
        const std::string message = "Cannot read the table " + std::string(file) + ": " + error;
        Logs::Error(message);
        throw CSVReadError(message);
    }
    return Parse(*text);
}

}  // namespace zarvo
