#pragma once
// A profile factory written in a scene: one entry per property, "key:kind" or
// "key:kind:default", kind one of int, float, string (dictionaries start empty: dict,
// dictint, dictfloat, dictstringint). A malformed entry raises std::invalid_argument, which
// refuses the scene.
#include <string>
#include <vector>

#include "framework/master/profiles/ProfilesModule.hpp"

namespace zarvo {

ProfilesModule::ProfileFactory SceneProfileFactory(const std::vector<std::string>& entries);

}  // namespace zarvo
