#pragma once
// The master's accounts module: registration, log-in with a password, a stored token or
// as a guest, the logged-in users by lower-cased user name, their count, the account of
// a peer for privileged peers (game servers), and account recovery: e-mail confirmation
// and password reset with mailed codes.
//
// Requests it answers (their bodies, envelopes and needs stand in the op-code table):
//   LogIn                     "username"+"password", "token" or "guest"; anything else is
//                             answered "Invalid request"
//   RegisterAccount           "username", "password", "email"
//   PasswordResetCodeRequest  an e-mail address: a reset code is mailed to it
//   RequestEmailConfirmCode   a logged-in user's confirmation code is mailed
//   ConfirmEmail              the confirmation code marks the address confirmed
//   GetLoggedInCount          the number of logged-in users, guests included
//   PasswordChange            "email", "code", "password": a reset code sets a new password,
//                             once, and clears the account's log-in token
//   GetPeerAccountInfo        a peer's account; needs GetPeerDataPermissionsLevel
//
// Guessing is bounded (Throttle, on the injected Clock): an account with
// FailedLogInsPerAccount failed password log-ins is refused "Too many failed log-ins, try
// again later" without a hash for a while, as is a connection with
// FailedLogInsPerConnection; a guess counts when its hash starts, so guesses that arrive
// together are bounded alike; an unknown user name costs the same hash as a wrong
// password. Codes are random (the cryptographic source), live CodeLifetimeSeconds and end
// after MaxWrongCodeAttempts wrong tries (IssuedCodes); the three recovery requests that
// mail or try a code are throttled per connection and per address. An account's reset
// codes are bounded per account (its e-mail address) as well: ResetMailsPerAccount mails,
// and WrongResetCodesPerAccount wrong codes, after which the account's reset is refused
// for the rest of that day with kResetLockedText.
//
// Refusals that the game added are answered with the Korean texts of their translation
// keys ("REGIST_ERROR", "ALREADY_LOGIN", "ID_ERROR2", "ID_ERROR3", "EMAIL_ERROR2",
// "ALREADY_REGISTER") from the scene's translation table.
//
// The account store is the IAuthDatabase of Kel::Server().DbAccessors, taken at each
// request. Main loop only.
//
// Store calls and mails answer later on the main loop (see IAuthDatabase, Mailer), and
// password checks and new password hashes run on the host's worker pool; a request goes
// on when its answer is back, after checking again what may have changed meanwhile (the
// peer gone, the peer or the account logged in, the reset code used). Each peer has at
// most one such step under way: its further account requests wait and are handled in
// arrival order once the request before them is done. A code request is answered once
// the mail server took the mail or refused it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Event.hpp"
#include "engine/resources/ITranslationTable.hpp"
#include "engine/time/RealClock.hpp"
#include "framework/master/accounts/AuthModuleConfig.hpp"
#include "framework/master/accounts/IAuthDatabase.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/master/accounts/IssuedCodes.hpp"
#include "framework/master/accounts/Mailer.hpp"
#include "framework/master/host/Throttle.hpp"
#include "framework/master/host/PasswordHasher.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

struct PeerSecurityExtension;

class AuthModule : public ServerModuleBehaviour {
public:
    using AuthEventHandler = engine::Event<std::shared_ptr<IUserExtension>>;
    using RegisteredEvent = engine::Event<std::shared_ptr<IPeer>, std::shared_ptr<IAccountData>>;
    using AccountEvent = engine::Event<std::shared_ptr<IAccountData>>;
    using UserMap = std::unordered_map<std::string, std::shared_ptr<IUserExtension>>;

    // ---- Settings ----
    bool EnableGuestLogin = true;
    std::string GuestPrefix = "Guest-";
    // The number of the next guest; starts at 0 with each run and is never stored.
    std::int32_t NextGuestId = 0;
    // The permission level a peer needs for GetPeerAccountInfo; plain clients have 0.
    std::int32_t GetPeerDataPermissionsLevel = 1;
    AuthModuleConfig Config;
    // Account requests a peer may have waiting behind its store call or hash; more are
    // refused.
    std::size_t MaxWaitingRequests = 16;

    // ---- Recovery (mails and codes) ----
    // The scene's mailer, or its first mailer component when none is set.
    zarvo::Mailer* Mailer = nullptr;
    // The mails' HTML bodies, with the code as {0}.
    std::string ActivationForm = "<h1>Activation</h1><p>Your email activation code is: <b>{0}</b> </p>";
    std::string PasswordResetCode = "<h1>Password Reset Code</h1><p>Your password reset code is: <b>{0}</b> </p>";

    // ---- Guessing bounds (read at initialisation) ----
    // Time for the throttles and the codes' lifetime; a steady clock when none is set.
    std::shared_ptr<const engine::RealClock> Clock;
    Throttle::Rule FailedLogInsPerAccount{5, 60, 60};
    Throttle::Rule FailedLogInsPerConnection{3, 1, 1};
    // Code mails (PasswordResetCodeRequest and RequestEmailConfirmCode, each counted
    // apart) per connection and per address.
    Throttle::Rule CodeMailsPerConnection{3, 60, 0};
    Throttle::Rule CodeMailsPerAddress{3, 60, 0};
    // Tries of a reset code (PasswordChange): one more than MaxWrongCodeAttempts, so that
    // a code ends by its wrong tries; an address's count starts afresh with a new code,
    // whose mails are throttled above.
    Throttle::Rule CodeTriesPerConnection{6, 60, 0};
    Throttle::Rule CodeTriesPerAddress{6, 60, 0};
    // Reset codes per account: at most 5 mailed an hour, at most 10 wrong ones a day (a
    // 4-digit code then falls to a guess with about 10 in 65,536 a day).
    Throttle::Rule ResetMailsPerAccount{5, 60 * 60, 0};
    Throttle::Rule WrongResetCodesPerAccount{10, 24 * 60 * 60, 0};
    static constexpr const char* kResetLockedText =
        "Too many wrong reset codes for this account: password reset is closed until tomorrow";
    double CodeLifetimeSeconds = 30 * 60;
    int MaxWrongCodeAttempts = 5;
    static constexpr std::size_t kConfirmationCodeLength = 6;
    static constexpr std::size_t kResetCodeLength = 4;

    // ---- Events ----
    AuthEventHandler LoggedIn;
    AuthEventHandler LoggedOut;
    RegisteredEvent Registered;
    AccountEvent EmailConfirmed;

    // The scene's translation table, found at initialisation (null when there is none:
    // the keys are then answered untranslated).
    ITranslationTable* csLanT = nullptr;

    void Initialize(IServer& server) override;

    // Logged-in users by lower-cased user name.
    const UserMap& LoggedInUsers() const { return loggedInUsers_; }
    std::shared_ptr<IUserExtension> GetLoggedInUser(std::string_view username) const;
    bool IsUserLoggedIn(std::string_view username) const;

    void TriggerLoggedInEvent(const std::shared_ptr<IUserExtension>& user);
    void TriggerLoggedOutEvent(const std::shared_ptr<IUserExtension>& user);
    void TriggerRegisteredEvent(const std::shared_ptr<IPeer>& peer, const std::shared_ptr<IAccountData>& account);
    void TriggerEmailConfirmed(const std::shared_ptr<IAccountData>& account);

    // GuestPrefix followed by NextGuestId in decimal; NextGuestId grows by one. A number
    // whose name a logged-in user holds is passed over.
    std::string GenerateGuestUsername();

    virtual std::shared_ptr<IUserExtension> CreateUserExtension(const std::shared_ptr<IPeer>& peer);
    // False for an empty name, a name with a blank (U+0020) and a name that is not clean
    // text (AccountText: control or format characters, invalid UTF-8).
    virtual bool IsUsernameValid(const std::string& name) const;
    // Not empty, with "@" and ".", and e-mail text (AccountText: at most 254 bytes, one
    // "@", no control characters).
    virtual bool ValidateEmail(const std::string& email) const;

    // The key's text from the translation table (the key itself without a table).
    std::string Translate(std::string_view key) const;

    // The lower-cased form of a name, as user names are compared (ASCII letters fold;
    // other scripts are kept, as the account store's unique index does).
    static std::string ToLower(std::string_view text);

protected:
    // Each gets its request as the op-code table declares it (the envelope opened, the
    // permission level checked by the host's checked handler).
    virtual void HandlePasswordChange(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& data);
    virtual void HandleGetLoggedInCount(const std::shared_ptr<IIncommingMessage>& message);
    virtual void HandleEmailConfirmation(const std::shared_ptr<IIncommingMessage>& message, const std::string& code);
    virtual void HandlePasswordResetRequest(const std::shared_ptr<IIncommingMessage>& message,
                                            const std::string& email);
    virtual void HandleRequestEmailConfirmCode(const std::shared_ptr<IIncommingMessage>& message);
    virtual void HandleRegister(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& data);
    virtual void HandleGetPeerAccountInfo(const std::shared_ptr<IIncommingMessage>& message,
                                          const std::int32_t& peerId);
    virtual void HandleLogIn(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& data);

    void OnDestroy() override;

private:
    struct PeerWork {
        bool busy = false;  // a store call or a hash of the peer's request is under way
        std::deque<std::pair<std::shared_ptr<IPacketHandler>, std::shared_ptr<IIncommingMessage>>> waiting;
    };

    // The handler, run at once or queued behind the peer's hash.
    std::shared_ptr<IPacketHandler> InOrder(std::shared_ptr<IPacketHandler> handler);
    // A queued request, with the host's error answer when it throws.
    void RunWaiting(const std::shared_ptr<IPacketHandler>& handler, const std::shared_ptr<IIncommingMessage>& message);
    // Runs a step of the request; when it throws, logs and answers as the host would.
    void Guarded(const std::shared_ptr<IIncommingMessage>& message, const std::function<void()>& step);
    // The callback of work that answers later (a store call, a hash): the peer is busy
    // until it runs; it runs `step` guarded while the module exists, then the peer's
    // waiting requests unless the step went on with more such work.
    template <class Result>
    std::function<void(Result)> Later(const std::shared_ptr<IIncommingMessage>& message,
                                      std::function<void(Result)> step);
    // Hands the work to the pool; `done` runs on the main loop as a Later step.
    template <class R>
    void Hash(const std::shared_ptr<IIncommingMessage>& message, std::function<R()> work,
              std::function<void(PasswordHasher::Outcome<R>)> done);
    void FinishWork(const std::shared_ptr<IPeer>& peer);
    // Hands the mail to the mailer; `step` runs as a Later step with its outcome.
    void SendMailLater(const std::shared_ptr<IIncommingMessage>& message, const std::string& to,
                       const std::string& subject, const std::string& body,
                       std::function<void(std::optional<std::string>)> step);
    // The mailer; throws when the scene has none.
    zarvo::Mailer& MailerOrThrow() const;
    // A throttle pair: by connection and by address.
    struct RecoveryThrottle {
        std::unique_ptr<Throttle> byConnection, byAddress;
    };
    // Counts the request (keyed by its op code) for its peer and the address; false when
    // either is blocked (nothing is counted then).
    static bool Take(RecoveryThrottle& throttle, const std::shared_ptr<IIncommingMessage>& message,
                     const std::string& address);
    // The logged-in, non-guest account of the sender, or none after answering the refusal.
    std::shared_ptr<IAccountData> RecoveringAccount(const std::shared_ptr<IIncommingMessage>& message);
    // Counts a password guess of the account name and the connection, when its hash starts;
    // a right one clears the account's count.
    void CountFailedLogIn(const std::string& accountKey, const std::shared_ptr<IPeer>& peer);

    // An e-mail address whose password change is under way, released when the last
    // step of that change lets go of it.
    struct AddressClaim {
        AddressClaim(AuthModule& module, std::weak_ptr<void> alive, std::string address)
            : module(module), alive(std::move(alive)), address(std::move(address)) {}
        ~AddressClaim();
        AuthModule& module;
        std::weak_ptr<void> alive;
        std::string address;
    };
    // nullptr when a change of the address is under way already.
    std::shared_ptr<AddressClaim> ClaimAddress(const std::string& address);

    void FinishPasswordLogIn(const std::shared_ptr<IIncommingMessage>& message,
                             const std::shared_ptr<IAccountData>& account, const std::string& accountKey,
                             const PasswordHasher::Outcome<bool>& valid);
    void FinishRegister(const std::shared_ptr<IIncommingMessage>& message, const std::string& typedName,
                        const std::string& lowerEmail, PasswordHasher::Outcome<std::string> hash);
    void FinishPasswordChange(const std::shared_ptr<IIncommingMessage>& message, const std::string& address,
                              const std::string& code, PasswordHasher::Outcome<std::string> hash);
    void SetPasswordByCode(const std::shared_ptr<IIncommingMessage>& message,
                           const std::shared_ptr<AddressClaim>& claim, const std::shared_ptr<IAccountData>& account,
                           const std::string& password);
    void ConfirmWithCode(const std::shared_ptr<IIncommingMessage>& message,
                         const std::shared_ptr<IAccountData>& account, const std::string& address);
    // Runs `next` when the address's reset code is live and its stored code is `code`;
    // otherwise answers "Invalid code provided" (a wrong code counts as a wrong attempt
    // when `countWrong`).
    void WithValidCode(const std::shared_ptr<IIncommingMessage>& message, const std::string& address,
                       const std::string& code, bool countWrong, std::function<void()> next);

    // The account store; throws when none is registered.
    static std::shared_ptr<IAuthDatabase> Database();

    // Refuses when the peer logged in meanwhile; otherwise LogInAccount.
    void FinishLogIn(const std::shared_ptr<IAccountData>& account, const std::shared_ptr<IIncommingMessage>& message);
    // Refuses with ALREADY_LOGIN after ending the other log-in when the account's user is
    // logged in; otherwise completes the log-in.
    void LogInAccount(const std::shared_ptr<IAccountData>& account, const std::shared_ptr<IIncommingMessage>& message);
    void CompleteLogIn(const std::shared_ptr<IAccountData>& account, const std::shared_ptr<IIncommingMessage>& message);
    void OnUserDisconnect(const std::shared_ptr<IPeer>& peer);

    UserMap loggedInUsers_;
    // The disconnection subscription of each logged-in peer, by peer id.
    std::unordered_map<std::int32_t, std::pair<std::weak_ptr<IPeer>, IPeer::PeerEvent::Token>> disconnectTokens_;
    // Peers with a store call or hash under way, and what waits behind it.
    std::unordered_map<const IPeer*, PeerWork> peerWork_;
    // Lower-cased e-mail addresses with a password change under way.
    std::unordered_set<std::string> changingPasswords_;
    std::shared_ptr<PasswordHasher> hasher_;
    // A stored-password text of no account: an unknown user name is checked against it,
    // so that it costs what a wrong password costs.
    std::string dummyHash_;
    std::unique_ptr<Throttle> failedByAccount_, failedByConnection_;
    RecoveryThrottle codeMails_, codeTries_;
    // By lower-cased e-mail address.
    std::unique_ptr<Throttle> resetMailsByAccount_, wrongResetsByAccount_;
    std::unique_ptr<IssuedCodes> resetCodes_, confirmationCodes_;
    // Expires when the module is destroyed: hashes that come back later are dropped.
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
