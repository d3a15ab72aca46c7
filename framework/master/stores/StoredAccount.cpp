#include "framework/master/stores/StoredAccount.hpp"

namespace zarvo {

void StoredAccount::MarkAsDirty() {
    // The event's handlers get a record they may keep: a copy of this one.
    if (changed_.Empty()) return;
    auto copy = std::make_shared<StoredAccount>();
    copy->Data = Data;
    copy->Id = Id;
    changed_.Invoke(copy);
}

}  // namespace zarvo
