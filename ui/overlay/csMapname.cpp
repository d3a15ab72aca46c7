/*
 * Reads the area name from the FollowCamera again at each refresh, caching nothing.
 */
#include "ui/overlay/csMapname.hpp"

#include "ui/kit/UIUtils.hpp"
#include "world/services/FollowCamera.hpp"

namespace zarvo {

void csMapname::Refresh(Player&) {
    SetShown(true);
    UIUtils::SetText(maptext, FollowCamera::instance().AreaName());
}

}  // namespace zarvo
