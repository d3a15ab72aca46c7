#pragma once
// The names of the UI events fired on the hub's event channel.

namespace zarvo {

struct KelEventNames {
    static constexpr char ShowLoading[] = "kel.loading";
    static constexpr char ShowDialogBox[] = "kel.showDialog";
    static constexpr char RestoreLoginForm[] = "kel.restoreLoginForm";
};

}  // namespace zarvo
