/*
 * Tells the listeners of a change, handing them the record itself, or nullptr when no shared_ptr
 * owns it.
 */
#include "persistence/TarnwellAccountData.hpp"

namespace zarvo {

void TarnwellAccountData::MarkAsDirty() {
    if (onChange_.Empty()) return;
    onChange_.Invoke(weak_from_this().lock());
}

}  // namespace zarvo
