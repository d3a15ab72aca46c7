/*
 * Gives screens one place to get the auth client, connection, arguments and preferences. Each
 * getter returns the override stored in Current() if there is one, and otherwise asks the hub or
 * device at the time of the call.
 */
#include "screens/kit/ScreenServices.hpp"

#include "engine/prefs/Prefs.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"

namespace zarvo {
namespace {

// The raw pointers are not owned, so their objects must outlive their use here; the connection is
// shared and kept alive until replaced or reset.
struct Chosen {
    KelAuthClient* auth = nullptr;
    std::shared_ptr<IClientSocket> connection;
    const KelArgs* args = nullptr;
    engine::Prefs* prefs = nullptr;
};

Chosen& Current() {
    static Chosen chosen;
    return chosen;
}

}  // namespace

KelAuthClient& ScreenServices::Auth() { return Current().auth ? *Current().auth : Kel::Client().Auth; }

std::shared_ptr<IClientSocket> ScreenServices::Connection() {
    return Current().connection ? Current().connection : Kel::Connection();
}

const KelArgs& ScreenServices::Args() { return Current().args ? *Current().args : Kel::Args(); }

engine::Prefs& ScreenServices::Prefs() { return Current().prefs ? *Current().prefs : engine::Prefs::Device(); }

void ScreenServices::UsePrefs(engine::Prefs* prefs) { Current().prefs = prefs; }

// Sets both values together: passing null for one returns that one to its default.
void ScreenServices::Use(KelAuthClient* auth, std::shared_ptr<IClientSocket> connection) {
    Current().auth = auth;
    Current().connection = std::move(connection);
}

void ScreenServices::UseArgs(const KelArgs* args) { Current().args = args; }

void ScreenServices::Reset() { Current() = {}; }

}  // namespace zarvo
