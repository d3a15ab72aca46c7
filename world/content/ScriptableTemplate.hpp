#pragma once
// The base of the authored templates kept in the content (items, skills, quests, recipes):
// a name, which is the template's identity, and the reading of its own fields.
#include <string>

namespace zarvo {

class TemplateFields;

class ScriptableTemplate {
public:
    virtual ~ScriptableTemplate() = default;

    std::string name;

    // Reads this kind's fields (each kind first calls its base's Read).
    virtual void Read(TemplateFields&) {}
    // Checks and mends values after reading; the default accepts everything.
    virtual void Validate() {}
};

}  // namespace zarvo
