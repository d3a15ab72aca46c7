#pragma once
// What the account and character screens reach of the framework and the device: the auth
// client, the master connection, the command line and the stored preferences, the hub's
// and the device's by default. Tests put their own in place (Use, UseArgs, UsePrefs) and
// Reset puts the defaults back. Main loop only.
#include <memory>

namespace engine {
class Prefs;
}  // namespace engine

namespace zarvo {

class IClientSocket;
class KelArgs;
class KelAuthClient;

class ScreenServices {
public:
    static KelAuthClient& Auth();
    static std::shared_ptr<IClientSocket> Connection();
    static const KelArgs& Args();
    static engine::Prefs& Prefs();

    static void Use(KelAuthClient* auth, std::shared_ptr<IClientSocket> connection);
    static void UseArgs(const KelArgs* args);
    static void UsePrefs(engine::Prefs* prefs);
    static void Reset();
};

}  // namespace zarvo
