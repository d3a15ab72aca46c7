#pragma once
// A table from message keys to their translated texts, as the master's modules answer
// refusals with them. The game's translation component implements it; the modules find
// the first one in the loaded scenes.
#include <string>
#include <string_view>

namespace zarvo {

class ITranslationTable {
public:
    virtual ~ITranslationTable() = default;
    // The text of the key; the empty text for a key without a row.
    virtual std::string GetTransLang(std::string_view sid) = 0;
};

}  // namespace zarvo
