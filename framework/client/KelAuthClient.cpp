/*
 * Runs account requests to the master and keeps the resulting log-in state on the client. The
 * short overloads forward to the forms that take a connection, which check their preconditions
 * before they send. Register, LogIn and ChangePassword go through SendEncrypted, which fetches the
 * key, seals the body and hands the envelope on; the e-mail confirmation and reset requests send
 * directly and use SuccessAnswer for the reply. Replies arrive later, so the lambdas own the
 * user's callback and reach the client only through a weak token. LogIn maintains the two flags
 * that Register, LogOut and the confirmation requests test.
 */
#include "framework/client/KelAuthClient.hpp"

#include <exception>
#include <utility>

#include "framework/client/KelSecurity.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

constexpr std::string_view kNotConnected = "Not connected to server";
constexpr std::string_view kUnknownError = "Unknown error";

bool IsUp(const std::shared_ptr<IClientSocket>& connection) { return connection && connection->IsConnected(); }

// A failure can arrive without a message, so a null response yields the default text instead of
// being dereferenced.
std::string FailureText(const std::shared_ptr<IIncommingMessage>& response) {
    return response ? response->AsString(kUnknownError) : std::string(kUnknownError);
}

// Calling an empty std::function throws, so it is tested first; a caller that wants no report may
// pass none.
void Fail(const SuccessCallback& callback, std::string_view error) {
    if (callback) callback(false, std::string(error));
}

void Fail(const KelAuthClient::LoginCallback& callback, std::string_view error) {
    if (callback) callback(nullptr, std::string(error));
}

// Success -> (true, none); anything else -> (false, the answer's text or the default).
ResponseCallback SuccessAnswer(SuccessCallback callback) {
    // The handler owns the callback because the answer comes after the request method has
    // returned. It touches nothing of the client, so it needs no weak token and still reports when
    // the client is gone.
    return [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
        if (!callback) return;
        if (status == ResponseStatus::Success) {
            callback(true, std::nullopt);
        } else {
            callback(false, FailureText(response));
        }
    };
}

}  // namespace

// self_ holds the address of this object and is its sole lasting owner. Lambdas keep a weak_ptr to
// it, and lock() yields null once the client has been destroyed. It is declared last, so it is the
// first member to go.
KelAuthClient::KelAuthClient(std::shared_ptr<IClientSocket> connection, SecurityProvider security)
    : KelBaseClient(std::move(connection)),
      security_(std::move(security)),
      self_(std::make_shared<KelAuthClient*>(this)) {}

KelAuthClient::~KelAuthClient() = default;

// The provider is asked on each use, so no reference to the security object is stored here.
KelSecurity& KelAuthClient::Security() const { return security_(); }

// Ends in at most one of the two continuations: `send` with the finished envelope, or `failed`
// when the key is missing or the encryption throws. Once the client is destroyed, neither runs.
void KelAuthClient::SendEncrypted(const std::shared_ptr<IClientSocket>& connection, const StringDictionary& data,
                                  std::function<void(std::vector<std::uint8_t>)> send, std::function<void()> failed) {
    std::weak_ptr<KelAuthClient*> self = self_;
    // `data` is turned into bytes while the lambda is built, before this method returns, so the
    // caller's dictionary may be a temporary. The connection is passed along because the key
    // belongs to it: the envelope must go out on that same connection.
    Security().GetAesKey(
        [self, bytes = SerializationExtensions::ToBytes(data), send = std::move(send),
         failed = std::move(failed)](const std::optional<std::string>& key) {
            if (!self.lock()) return;
            if (!key) {
                failed();
                return;
            }
            // Only the encryption stands inside the try block. An exception from `send` is
            // therefore not mistaken for a security failure, and `failed` cannot run after `send`
            // has begun.
            std::vector<std::uint8_t> envelope;
            try {
                envelope = KelSecurity::EncryptAES(bytes, *key);
            } catch (const std::exception& error) {
                Logs::Error(error);
                failed();
                return;
            }
            send(std::move(envelope));
        },
        connection);
}

// ---- Registration ----

void KelAuthClient::Register(const StringDictionary& data, SuccessCallback callback) {
    Register(data, std::move(callback), Connection());
}

void KelAuthClient::Register(const StringDictionary& data, SuccessCallback callback,
                             const std::shared_ptr<IClientSocket>& connection) {
    // The account state is tested before the connection: a client that is logged in but offline
    // gets "Already logged in", not "Not connected to server".
    if (isLoggingIn_) return Fail(callback, "Log in is already in progress");
    if (isLoggedIn_) return Fail(callback, "Already logged in");
    if (!IsUp(connection)) return Fail(callback, kNotConnected);

    std::weak_ptr<KelAuthClient*> self = self_;
    // Both lambdas below need the callback, and moving it into one would leave the other empty.
    // They share it instead, and only one of them comes to use it.
    auto shared = std::make_shared<SuccessCallback>(std::move(callback));
    SendEncrypted(
        connection, data,
        [self, shared, connection](std::vector<std::uint8_t> envelope) {
            connection->SendMessage(
                KelOpCodes::RegisterAccount, std::move(envelope),
                [self, shared](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
                    if (status != ResponseStatus::Success) return Fail(*shared, FailureText(response));
                    if (*shared) (*shared)(true, std::nullopt);
                    // The token is locked only after the callback has run, since the callback may
                    // destroy the client; the event is then skipped.
                    if (auto alive = self.lock()) (*alive)->Registered.Invoke();
                });
        },
        [shared] { Fail(*shared, "Failed to register due to security issues"); });
}

// ---- Log-in ----

void KelAuthClient::LogIn(std::string_view username, std::string_view password, LoginCallback callback) {
    LogIn(username, password, std::move(callback), Connection());
}

// Packs the two values under the keys "username" and "password" and joins the dictionary form, so
// every kind of log-in shares one path and one set of flags.
void KelAuthClient::LogIn(std::string_view username, std::string_view password, LoginCallback callback,
                          const std::shared_ptr<IClientSocket>& connection) {
    StringDictionary data;
    data.emplace("username", username);
    data.emplace("password", password);
    LogIn(data, std::move(callback), connection);
}

void KelAuthClient::LogInAsGuest(LoginCallback callback) { LogInAsGuest(std::move(callback), Connection()); }

void KelAuthClient::LogInAsGuest(LoginCallback callback, const std::shared_ptr<IClientSocket>& connection) {
    // A guest log-in differs only in its body, which holds a "guest" entry in place of a name and
    // password.
    LogIn(StringDictionary{{"guest", ""}}, std::move(callback), connection);
}

void KelAuthClient::LogIn(const StringDictionary& data, LoginCallback callback) {
    LogIn(data, std::move(callback), Connection());
}

void KelAuthClient::LogIn(const StringDictionary& data, LoginCallback callback,
                          const std::shared_ptr<IClientSocket>& connection) {
    if (!IsUp(connection)) return Fail(callback, kNotConnected);
    // Set before the key is requested, so that a failure reported at once still finds the flag set
    // and clears it. From here on Register refuses until the answer or the security failure
    // arrives.
    isLoggingIn_ = true;

    std::weak_ptr<KelAuthClient*> self = self_;
    auto shared = std::make_shared<LoginCallback>(std::move(callback));
    SendEncrypted(
        connection, data,
        [self, shared, connection](std::vector<std::uint8_t> envelope) {
            connection->SendMessage(
                KelOpCodes::LogIn, std::move(envelope),
                [self, shared](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
                    auto alive = self.lock();
                    // Cleared before any callback runs, so a callback that reacts to a failed
                    // log-in by calling Register is not turned away with "Log in is already in
                    // progress".
                    if (alive) (*alive)->isLoggingIn_ = false;
                    if (status != ResponseStatus::Success) return Fail(*shared, FailureText(response));

                    // The packet is filled completely before it is stored. If decoding throws, the
                    // caller gets the default error, the details go to the log, and isLoggedIn_
                    // and accountInfo_ stay as they were.
                    auto info = std::make_shared<AccountInfoPacket>();
                    try {
                        if (response) response->Deserialize(*info);
                    } catch (const std::exception& error) {
                        Logs::Error(std::string("Malformed account information in the log-in answer: ") + error.what());
                        return Fail(*shared, kUnknownError);
                    }
                    // The state is written before the callback, which can thus already rely on
                    // IsLoggedIn() and AccountInfo(). The client and the caller share the same
                    // packet, as a pointer to const.
                    if (alive) {
                        (*alive)->isLoggedIn_ = true;
                        (*alive)->accountInfo_ = info;
                    }
                    if (*shared) (*shared)(info, std::nullopt);
                    if ((alive = self.lock())) (*alive)->LoggedIn.Invoke();
                });
        },
        [self, shared] {
            // No request was sent in this case, so no answer will come to clear the flag; it has
            // to be done here.
            if (auto alive = self.lock()) (*alive)->isLoggingIn_ = false;
            Fail(*shared, "Failed to log in due to security issues");
        });
}

// ---- Log-out ----

void KelAuthClient::LogOut() { LogOut(Connection()); }

void KelAuthClient::LogOut(const std::shared_ptr<IClientSocket>& connection) {
    // A second call does nothing, so LoggedOut is raised once per log-out and the connection is
    // not restarted needlessly.
    if (!isLoggedIn_) return;
    // The account is forgotten before the reconnection, so code that runs during Reconnect()
    // already sees a logged-out client. With the connection down, the reconnection is skipped but
    // LoggedOut is still raised.
    isLoggedIn_ = false;
    accountInfo_.reset();
    if (IsUp(connection)) connection->Reconnect();
    LoggedOut.Invoke();
}

// ---- E-mail and password ----

void KelAuthClient::ConfirmEmail(std::string_view code, SuccessCallback callback) {
    ConfirmEmail(code, std::move(callback), Connection());
}

void KelAuthClient::ConfirmEmail(std::string_view code, SuccessCallback callback,
                                 const std::shared_ptr<IClientSocket>& connection) {
    // Here the connection is tested first: a client that is both offline and logged out reports
    // "Not connected to server". The log-in test reads this client's own flag, whichever
    // connection was passed.
    if (!IsUp(connection)) return Fail(callback, kNotConnected);
    if (!isLoggedIn_) return Fail(callback, "You're not logged in");
    connection->SendMessage(KelOpCodes::ConfirmEmail, code, SuccessAnswer(std::move(callback)));
}

void KelAuthClient::RequestEmailConfirmationCode(SuccessCallback callback) {
    RequestEmailConfirmationCode(std::move(callback), Connection());
}

void KelAuthClient::RequestEmailConfirmationCode(SuccessCallback callback,
                                                 const std::shared_ptr<IClientSocket>& connection) {
    if (!IsUp(connection)) return Fail(callback, kNotConnected);
    if (!isLoggedIn_) return Fail(callback, "You're not logged in");
    connection->SendMessage(KelOpCodes::RequestEmailConfirmCode, SuccessAnswer(std::move(callback)));
}

void KelAuthClient::RequestPasswordReset(std::string_view email, SuccessCallback callback) {
    RequestPasswordReset(email, std::move(callback), Connection());
}

void KelAuthClient::RequestPasswordReset(std::string_view email, SuccessCallback callback,
                                         const std::shared_ptr<IClientSocket>& connection) {
    // There is no log-in test, because someone who lost the password cannot log in first.
    // ChangePassword omits it for the same reason.
    if (!IsUp(connection)) return Fail(callback, kNotConnected);
    connection->SendMessage(KelOpCodes::PasswordResetCodeRequest, email, SuccessAnswer(std::move(callback)));
}

void KelAuthClient::ChangePassword(const PasswordChangeData& data, SuccessCallback callback) {
    ChangePassword(data, std::move(callback), Connection());
}

void KelAuthClient::ChangePassword(const PasswordChangeData& data, SuccessCallback callback,
                                   const std::shared_ptr<IClientSocket>& connection) {
    if (!IsUp(connection)) return Fail(callback, kNotConnected);
    // The master opens this body with the connection key, like a registration.
    const StringDictionary body{{"email", data.Email}, {"code", data.Code}, {"password", data.NewPassword}};
    auto shared = std::make_shared<SuccessCallback>(std::move(callback));
    // `body` is a local, which is fine because SendEncrypted serializes it before returning, even
    // if the key comes later.
    SendEncrypted(
        connection, body,
        [shared, connection](std::vector<std::uint8_t> envelope) {
            connection->SendMessage(KelOpCodes::PasswordChange, std::move(envelope), SuccessAnswer(*shared));
        },
        [shared] { Fail(*shared, "Failed to change password due to security issues"); });
}

}  // namespace zarvo
