/*
 * Finds, adds and removes party members by exact name. New names go to the back, so the leader at
 * the front keeps the place.
 */
#include "world/social/Party.hpp"

#include "world/Extensions.hpp"

namespace zarvo {

std::int32_t Party::GetMemberIndex(std::string_view memberName) const {
    if (!members) return -1;
    return Extensions::FindIndex(*members, [&](const std::string& m) { return m == memberName; });
}

void Party::AddMember(std::string name) {
    if (!members) members.emplace();
    members->push_back(std::move(name));
}

void Party::RemoveMember(std::string_view name) {
    if (members) std::erase_if(*members, [&](const std::string& m) { return m == name; });
}

bool Party::CanInvite(std::string_view requesterName) const {
    // The index is -1 without a list, so testing it first guards the access to members.
    return GetMemberIndex(requesterName) != -1 && members->size() < static_cast<std::size_t>(Capacity);
}

}  // namespace zarvo
