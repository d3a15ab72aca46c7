#pragma once
// Where the Korean font (NanumGothic) is: $ZARVO_FONT when set, else the first existing
// path listed in the content file "fonts/fonts.txt" (one per line, '#' comments), else
// the system's usual places for it. Empty when none exists.
#include <string>

namespace engine {

class FontLocator {
public:
    static std::string KoreanFont();
};

}  // namespace engine
