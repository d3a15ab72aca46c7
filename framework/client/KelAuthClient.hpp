#pragma once
// The client's account interface to the master: registration, log-in with a user name
// and password or as a guest, log-out, e-mail confirmation, password reset and change.
// Log-in, registration and password-change bodies travel in the AES envelope keyed by
// the connection's shared key. Every request reports through its callback, never by
// throwing. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Event.hpp"
#include "framework/client/KelBaseClient.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/packets/PasswordChangeData.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class KelSecurity;

class KelAuthClient : public KelBaseClient {
public:
    // The account on success, else null and the error text.
    using LoginCallback = std::function<void(const std::shared_ptr<const AccountInfoPacket>& accountInfo,
                                             const std::optional<std::string>& error)>;
    // Where the connection keys come from (the hub passes its security API).
    using SecurityProvider = std::function<KelSecurity&()>;

    explicit KelAuthClient(std::shared_ptr<IClientSocket> connection, SecurityProvider security);
    ~KelAuthClient() override;

    void Register(const StringDictionary& data, SuccessCallback callback);
    void Register(const StringDictionary& data, SuccessCallback callback,
                  const std::shared_ptr<IClientSocket>& connection);

    void LogIn(std::string_view username, std::string_view password, LoginCallback callback);
    void LogIn(std::string_view username, std::string_view password, LoginCallback callback,
               const std::shared_ptr<IClientSocket>& connection);
    void LogInAsGuest(LoginCallback callback);
    void LogInAsGuest(LoginCallback callback, const std::shared_ptr<IClientSocket>& connection);
    void LogIn(const StringDictionary& data, LoginCallback callback);
    void LogIn(const StringDictionary& data, LoginCallback callback, const std::shared_ptr<IClientSocket>& connection);

    // Forgets the account and reconnects the connection, so that the master drops the
    // session and the next log-in exchanges a new key. Nothing when not logged in.
    void LogOut();
    void LogOut(const std::shared_ptr<IClientSocket>& connection);

    void ConfirmEmail(std::string_view code, SuccessCallback callback);
    void ConfirmEmail(std::string_view code, SuccessCallback callback,
                      const std::shared_ptr<IClientSocket>& connection);
    void RequestEmailConfirmationCode(SuccessCallback callback);
    void RequestEmailConfirmationCode(SuccessCallback callback, const std::shared_ptr<IClientSocket>& connection);
    void RequestPasswordReset(std::string_view email, SuccessCallback callback);
    void RequestPasswordReset(std::string_view email, SuccessCallback callback,
                              const std::shared_ptr<IClientSocket>& connection);
    void ChangePassword(const PasswordChangeData& data, SuccessCallback callback);
    void ChangePassword(const PasswordChangeData& data, SuccessCallback callback,
                        const std::shared_ptr<IClientSocket>& connection);

    bool IsLoggedIn() const { return isLoggedIn_; }
    bool IsLoggingIn() const { return isLoggingIn_; }
    // The account of the last successful log-in; null when logged out.
    const std::shared_ptr<const AccountInfoPacket>& AccountInfo() const { return accountInfo_; }

    // Raised after the callback of a successful log-in or registration, and after the
    // reconnection of a log-out.
    engine::Event<> LoggedIn;
    engine::Event<> Registered;
    engine::Event<> LoggedOut;

private:
    KelSecurity& Security() const;
    // Gets the connection's key and hands the envelope of `data` to `send`, or calls
    // `failed` when there is no key.
    void SendEncrypted(const std::shared_ptr<IClientSocket>& connection, const StringDictionary& data,
                       std::function<void(std::vector<std::uint8_t> envelope)> send, std::function<void()> failed);

    SecurityProvider security_;
    bool isLoggingIn_ = false;
    bool isLoggedIn_ = false;
    std::shared_ptr<const AccountInfoPacket> accountInfo_;
    // Callbacks that outlive this object see it expired and touch nothing of it.
    std::shared_ptr<KelAuthClient*> self_;
};

}  // namespace zarvo
