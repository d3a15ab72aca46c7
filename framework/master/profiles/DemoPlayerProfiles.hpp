#pragma once
// A sample master module that sets up the profiles module for the demo: every profile
// starts with two properties, key 777 an ObservableInt of 10 (the coin game's coins) and
// key 778 an ObservableString "Carrot", in that order. It takes the profiles module when
// the scene has one (an optional dependency); without it, it installs nothing. Installing
// the factory logs the warning "Created Demo profile factory". Main loop only.
#include <memory>
#include <string>

#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"

namespace zarvo {

class DemoPlayerProfiles : public ServerModuleBehaviour {
public:
    static constexpr const char* HelpText = "This script is a custom module, which sets up profiles module for the demo";
    static constexpr std::int16_t CoinsKey = 777;
    static constexpr std::int16_t WeaponKey = 778;

    DemoPlayerProfiles();

    void Initialize(IServer& server) override;

    static std::shared_ptr<ObservableServerProfile> CreateProfileInServer(const std::string& username,
                                                                          const std::shared_ptr<IPeer>& peer);
    static std::shared_ptr<ObservableServerProfile> CreateProfileInServer(const std::string& username) {
        return CreateProfileInServer(username, nullptr);
    }
};

}  // namespace zarvo
