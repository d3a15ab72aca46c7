/*
 * Fills a profile from the master's answer and then registers a handler that applies later pushes
 * to it. The handler is set only after the first fill, so updates are applied on top of complete
 * values.
 */
#include "framework/client/KelProfilesClient.hpp"

#include "framework/client/ModuleAnswers.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/KelOpCodes.hpp"

namespace zarvo {

void KelProfilesClient::GetProfileValues(const std::shared_ptr<ObservableProfile>& profile, SuccessCallback callback) {
    GetProfileValues(profile, std::move(callback), Connection());
}

void KelProfilesClient::GetProfileValues(const std::shared_ptr<ObservableProfile>& profile, SuccessCallback callback,
                                         const std::shared_ptr<IClientSocket>& connection) {
    if (!connection || !connection->IsConnected()) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    // Held weakly so that the pending answer does not itself keep the connection alive; if it is
    // gone, the profile is still filled but follows no pushes.
    std::weak_ptr<IClientSocket> socket = connection;
    connection->SendMessage(
        KelOpCodes::ClientProfileRequest, profile->PropertyCount(),
        ModuleAnswers::SuccessAnswer(std::move(callback), [profile, socket](const auto& response) {
            profile->FromBytes(response->AsBytes());
            const auto live = socket.lock();
            if (!live) return;
            // The handler lives on the connection and must not prolong the profile's life. Once
            // the profile is released, pushes are ignored.
            std::weak_ptr<ObservableProfile> target = profile;
            live->SetHandler(
                KelOpCodes::UpdateClientProfile, [target](const std::shared_ptr<IIncommingMessage>& pushed) {
                    const auto followed = target.lock();
                    if (!followed) return;
                    try {
                        followed->ApplyUpdates(pushed->AsBytes());
                    } catch (const std::exception& error) {
                        Logs::Error(std::string("A malformed profile update was dropped: ") + error.what());
                    }
                });
        }));
}

}  // namespace zarvo
