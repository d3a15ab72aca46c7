/*
 * Answers the account requests: log-in, registration, codes by mail, e-mail confirmation and
 * password change. Initialize binds the handlers; those that start store, hash or mail work pass
 * through InOrder, which queues a peer's next request while one is under way. Later wraps the
 * continuation of such work, and FinishWork then runs what waited. CompleteLogIn and
 * OnUserDisconnect keep loggedInUsers_ in step with the connected peers, while throttles and
 * issued-code records limit guesses and mails. Callbacks hold a weak reference to alive_, so one
 * that arrives after OnDestroy does nothing.
 */
#include "framework/master/accounts/AuthModule.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/base/Hex.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/crypto/SecureRandom.hpp"
#include "engine/time/SteadyClock.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/LogText.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/accounts/AccountText.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/PacketHandler.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "framework/security/Envelope.hpp"
#include "framework/security/PasswordHash.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {
namespace {

constexpr const char* kOtherUserLoggedIn = "Other user logged in";
constexpr const char* kInternalServerError = "Internal Server Error";
constexpr const char* kInvalidRegistration = "Invalid registration request";
constexpr const char* kForbiddenWord = "Forbidden word used in username";
constexpr const char* kTooManyRequests = "Too many requests";
constexpr const char* kInvalidRequest = "Invalid request";
constexpr const char* kTooManyFailedLogIns = "Too many failed log-ins, try again later";
constexpr const char* kNoSuchEmail = "No such e-mail in the system";
constexpr const char* kResetNotSent = "Couldn't send an activation code to your e-mail";
constexpr const char* kConfirmationNotSent = "Couldn't send a confirmation code to your e-mail. Please contact support";
constexpr const char* kInvalidSession = "Invalid session";
constexpr const char* kGuestsCannotConfirm = "Guests cannot confirm e-mails";
constexpr const char* kInvalidActivationCode = "Invalid activation code";
// One text for an unusable address, too many tries, an expired code and a wrong one, so the answer
// does not tell which it was.
constexpr const char* kInvalidCode = "Invalid code provided";
constexpr const char* kPasswordTooShort = "Password is too short";
// User names longer than this are looked up and counted by their first bytes only: no
// registered name comes near it, and the throttle keeps no text of any length.
constexpr std::size_t kAccountKeyBytes = 256;

// Raises a module event; a listener that throws is logged and the rest of the request
// goes on, since what the event reports has already happened.
template <class Event, class... Args>
void Raise(const char* name, const Event& event, const Args&... args) {
    LogGuarded([name] { return std::string("A listener of ") + name + " failed"; }, [&] { event.Invoke(args...); });
}

// `length` lowercase hexadecimal digits from the cryptographic source.
std::string NewCode(std::size_t length) {
    // Rounds up to whole bytes and cuts the surplus digit: a length of 5 takes 3 bytes, gives 6
    // digits and keeps 5, while a length of 6 uses its 3 bytes fully.
    const auto bytes = engine::crypto::SecureRandom::Generate((length + 1) / 2);
    if (!bytes) throw std::runtime_error("the cryptographic random source failed");
    return engine::Hex::Encode(*bytes).substr(0, length);
}

// The key of a request's address in a throttle: its op code and the address.
std::string AddressKey(std::int16_t opCode, const std::string& address) {
    return std::to_string(opCode) + "/" + address;
}

// The mail form with every {0} replaced by the code.
std::string WithCode(const std::string& form, const std::string& code) {
    std::string text;
    std::size_t from = 0;
    // Scans the form and not the growing result, so an inserted code is not searched again. With
    // "Code {0}!" the mark is at 5: "Code " and the code are appended, the search goes on at 8,
    // and the last line adds "!". A form without the mark comes back unchanged.
    for (std::size_t at; (at = form.find("{0}", from)) != std::string::npos; from = at + 3)
        text.append(form, from, at - from).append(code);
    return text.append(form, from);
}

}  // namespace

// ---- Set-up ----

void AuthModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    loggedInUsers_.clear();

    peerWork_.clear();
    // The pool belongs to the server's set-up; Hash throws when there is none, and OnDestroy lets
    // go of it.
    hasher_ = server.Hasher();

    // Must come before the throttles and code records, which are given this clock. One set
    // beforehand is kept, so they measure time by the same source.
    if (!Clock) Clock = std::make_shared<engine::SteadyClock>();
    failedByAccount_ = std::make_unique<Throttle>(Clock, FailedLogInsPerAccount);
    failedByConnection_ = std::make_unique<Throttle>(Clock, FailedLogInsPerConnection);
    // The pair is given per connection first and per address second; Take reads both halves. Mails
    // asked for and codes tried have pairs of their own, so asking for a mail does not use up a
    // try.
    codeMails_ = {std::make_unique<Throttle>(Clock, CodeMailsPerConnection),
                  std::make_unique<Throttle>(Clock, CodeMailsPerAddress)};
    codeTries_ = {std::make_unique<Throttle>(Clock, CodeTriesPerConnection),
                  std::make_unique<Throttle>(Clock, CodeTriesPerAddress)};
    resetMailsByAccount_ = std::make_unique<Throttle>(Clock, ResetMailsPerAccount);
    wrongResetsByAccount_ = std::make_unique<Throttle>(Clock, WrongResetCodesPerAccount);
    // Two records, so that using or failing a reset code does not touch a confirmation code for
    // the same address. They are built anew here: a code still in the store from before is not
    // live until another is issued.
    resetCodes_ = std::make_unique<IssuedCodes>(Clock, CodeLifetimeSeconds, MaxWrongCodeAttempts);
    confirmationCodes_ = std::make_unique<IssuedCodes>(Clock, CodeLifetimeSeconds, MaxWrongCodeAttempts);
    // The password of no account: random, and never kept.
    const auto secret = engine::crypto::SecureRandom::Generate(PasswordHash::SALT_BYTE_SIZE);
    if (!secret) throw std::runtime_error("the cryptographic random source failed");
    // Hashed in the same way as a real password, so that validating against it in HandleLogIn does
    // the work of a real check.
    dummyHash_ = PasswordHash::CreateHash(std::string(secret->begin(), secret->end()));

    // A mailer assigned beforehand is kept. Going without one is only a warning, since log-in and
    // registration do not need it; requests that send codes fail in MailerOrThrow.
    if (Mailer == nullptr) Mailer = engine::SceneManager::FindObjectOfType<zarvo::Mailer>();
    if (Mailer == nullptr) Logs::Warn("No mailer in the scene: confirmation and reset codes cannot be sent");

    server.SetHandler(InOrder(Bind<KelOpCodes::LogIn>(&AuthModule::HandleLogIn)));
    server.SetHandler(InOrder(Bind<KelOpCodes::RegisterAccount>(&AuthModule::HandleRegister)));
    server.SetHandler(InOrder(Bind<KelOpCodes::PasswordResetCodeRequest>(&AuthModule::HandlePasswordResetRequest)));
    server.SetHandler(InOrder(Bind<KelOpCodes::RequestEmailConfirmCode>(&AuthModule::HandleRequestEmailConfirmCode)));
    server.SetHandler(InOrder(Bind<KelOpCodes::ConfirmEmail>(&AuthModule::HandleEmailConfirmation)));
    // This count and the peer account query below start no store, hash or mail work. They bypass
    // InOrder and are answered even while another request of the peer is under way.
    server.SetHandler(Bind<KelOpCodes::GetLoggedInCount>(&AuthModule::HandleGetLoggedInCount));
    server.SetHandler(InOrder(Bind<KelOpCodes::PasswordChange>(&AuthModule::HandlePasswordChange)));
    server.SetHandler(Bind<KelOpCodes::GetPeerAccountInfo>(
        &AuthModule::HandleGetPeerAccountInfo, RequiredLevel{&GetPeerDataPermissionsLevel, "Unauthorized"}));

    Logs::Debug("server load csLanguageTrans");
    // Optional: without a table Translate returns the key itself. A table set beforehand is kept
    // and the scene is not searched.
    if (csLanT == nullptr) csLanT = engine::SceneManager::FindObjectOfType<ITranslationTable>();
    std::string tableText = "null";
    // The cast gives null for a missing table and also for one that is no component, so the log
    // line says "null" in both cases.
    if (auto* component = dynamic_cast<engine::Component*>(csLanT))
        tableText = component->Name() + " (" + component->TypeName() + ")";
    Logs::Debug("load csLanguageTrans OK, csLanT=" + tableText);
    if (csLanT == nullptr)
        Logs::Warn("No translation table in the scene: account refusals are answered with their keys");
}

void AuthModule::OnDestroy() {
    // The handlers subscribed in CompleteLogIn capture this module's raw pointer, so they have to
    // be removed before it goes. Peers are held weakly; one that no longer exists is skipped.
    for (auto& [id, subscription] : disconnectTokens_)
        if (auto peer = subscription.first.lock()) peer->Disconnected().Unsubscribe(subscription.second);
    disconnectTokens_.clear();
    // Ends the lifetime that Later, InOrder and AddressClaim watch. Callbacks still on their way
    // from the store, the pool or the mailer find it expired and return before touching a member.
    alive_.reset();
    peerWork_.clear();
    hasher_.reset();
    ServerModuleBehaviour::OnDestroy();
}

// ---- Requests in order per peer ----

std::shared_ptr<IPacketHandler> AuthModule::InOrder(std::shared_ptr<IPacketHandler> handler) {
    // Wraps a handler so that a peer's requests take effect in the order sent. If a peer registers
    // and logs in at once, the log-in waits until the registration has been stored and answered;
    // otherwise it could look for an account that is not there yet. Requests of different peers do
    // not wait for each other.
    std::weak_ptr<void> alive = alive_;
    const std::int16_t opCode = handler->OpCode();
    return std::make_shared<PacketHandler>(opCode, [this, alive, handler](const auto& message) {
        // The bound handler refuses once the module is gone; nothing here is touched then.
        if (alive.expired()) return handler->Handle(message);
        auto it = peerWork_.find(message->Peer().get());
        // An entry is made by Later, when work really starts. A peer without one, or whose work
        // has ended, has its request handled directly.
        if (it == peerWork_.end() || !it->second.busy) return handler->Handle(message);
        // The request under way is not counted, only those behind it: with a limit of 4, the fifth
        // to arrive while one runs is refused. The refusal goes out at once, ahead of the answers
        // still to come.
        if (it->second.waiting.size() >= MaxWaitingRequests) {
            Logs::Warn("Peer " + std::to_string(message->Peer()->Id()) + " sent more account requests than may wait");
            message->Respond(kTooManyRequests, ResponseStatus::Error);
            return;
        }
        // The handler is stored with its message because one queue holds requests of different op
        // codes. It is the inner handler, so running it later does not pass through this queueing
        // again.
        it->second.waiting.emplace_back(handler, message);
    });
}

void AuthModule::RunWaiting(const std::shared_ptr<IPacketHandler>& handler,
                            const std::shared_ptr<IIncommingMessage>& message) {
    // Called from FinishWork and not from the dispatch that delivered the message, so a handler's
    // exception is caught here, and the requests behind it still get their turn.
    Guarded(message, [&] { handler->Handle(message); });
}

// Runs one step of a request and turns an exception into log lines and an internal-error answer.
// This is why the continuations below may simply throw, as on a failed store result or hash. The
// answer is sent only to a connected peer that expects one, and the reporting is guarded itself,
// so a failure while logging or responding does not replace the first.
void AuthModule::Guarded(const std::shared_ptr<IIncommingMessage>& message, const std::function<void()>& step) {
    const auto failure = engine::Catching(step);
    if (!failure) return;
    LogGuarded(
        "",
        [&] {
            Logs::Error("Error while handling a message from Client. OpCode: " + std::to_string(message->OpCode()));
            Logs::Error(failure->Text());
            if (message->Peer()->IsConnected() && message->IsExpectingResponse())
                message->Respond(kInternalServerError, ResponseStatus::Error);
        },
        engine::kBareWording);
}

// Makes the callback for asynchronous work and marks the peer busy at once. A step may call Later
// again: a password log-in goes from the store to the hash to the answer as one request, with the
// peer busy throughout. The callback has to be called in the end; until then the peer stays busy
// and its further requests wait or are refused.
template <class Result>
std::function<void(Result)> AuthModule::Later(const std::shared_ptr<IIncommingMessage>& message,
                                              std::function<void(Result)> step) {
    peerWork_[message->Peer().get()].busy = true;
    std::weak_ptr<void> alive = alive_;
    return [this, alive, message, step = std::move(step)](Result result) {
        // Tested before the first use of the captured this, which may point at a destroyed module
        // by now.
        if (alive.expired()) return;
        // Cleared before the step and not after it, so that a further Later inside the step can
        // set it again and have it stay set for FinishWork to see.
        if (auto it = peerWork_.find(message->Peer().get()); it != peerWork_.end()) it->second.busy = false;
        Guarded(message, [&] { step(std::move(result)); });
        // The step may itself have ended the module, for instance through an event listener, and
        // FinishWork works on the module's maps.
        if (alive.expired()) return;
        FinishWork(message->Peer());
    };
}

template <class R>
void AuthModule::Hash(const std::shared_ptr<IIncommingMessage>& message, std::function<R()> work,
                      std::function<void(PasswordHasher::Outcome<R>)> done) {
    // Tested before Later marks the peer busy; afterwards no callback would come to clear the
    // mark. The work handed in runs on the pool, so callers give it copies of the texts it needs
    // and no access to the module.
    if (!hasher_) throw std::logic_error("the accounts module has no worker pool");
    hasher_->Run<R>(std::move(work), Later<PasswordHasher::Outcome<R>>(message, std::move(done)));
}

// Called at the end of each continuation made by Later. It either leaves the peer to the work just
// started, drops the queue of a peer that has gone, or runs the waiting requests until one starts
// work of its own.
void AuthModule::FinishWork(const std::shared_ptr<IPeer>& peer) {
    auto it = peerWork_.find(peer.get());
    if (it == peerWork_.end() || it->second.busy) return;  // the request went on with more work
    // A peer that is gone gets no answers: what waits is dropped with it.
    if (!peer->IsConnected()) {
        peerWork_.erase(it);
        return;
    }
    // With A and B waiting, A may be answered at once and the loop takes B; if B asks the store,
    // the peer is busy and the loop stops with the entry kept. B's own continuation comes back
    // here for the rest. An empty queue removes the entry, so idle peers take no room in the map.
    for (;;) {
        it = peerWork_.find(peer.get());  // a handler may have changed the map
        if (it == peerWork_.end()) return;
        if (it->second.busy) return;  // the next one is under way; the rest waits for it
        if (it->second.waiting.empty()) {
            peerWork_.erase(it);
            return;
        }
        // Moved into locals before the pop, because the handler may change or erase the entry
        // while it runs and the request has to outlive that.
        auto [handler, message] = std::move(it->second.waiting.front());
        it->second.waiting.pop_front();
        RunWaiting(handler, message);
        if (!alive_) return;
    }
}

// ---- Helpers ----

std::string AuthModule::ToLower(std::string_view text) {
    // Folds the ASCII letters A to Z and leaves other bytes alone, so UTF-8 sequences stay intact:
    // "ÄB" becomes "Äb". Keys of the logged-in map, account throttles and e-mail records are made
    // with it, so a lookup has to fold its text in the same way.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string AuthModule::Translate(std::string_view key) const {
    return csLanT != nullptr ? csLanT->GetTransLang(key) : std::string(key);
}

std::shared_ptr<IAuthDatabase> AuthModule::Database() {
    // Looked up at each call and not kept. A missing store is an exception, which Guarded turns
    // into an internal-error answer when the call is made in a continuation.
    auto database = Kel::Server().DbAccessors.GetAccessor<IAuthDatabase>();
    if (!database) throw std::runtime_error("no account store is registered (IAuthDatabase)");
    return database;
}

// Finds a session under any ASCII casing of the name, so "Bob" and "bob" are one user; the result
// is null when nobody is logged in under it.
std::shared_ptr<IUserExtension> AuthModule::GetLoggedInUser(std::string_view username) const {
    auto it = loggedInUsers_.find(ToLower(username));
    return it != loggedInUsers_.end() ? it->second : nullptr;
}

bool AuthModule::IsUserLoggedIn(std::string_view username) const { return loggedInUsers_.contains(ToLower(username)); }

// The four Trigger methods invoke their event without the guard of Raise: an exception from a
// listener goes to the caller. The handlers in this module use Raise instead, so that a listener
// cannot break off a request.
void AuthModule::TriggerLoggedInEvent(const std::shared_ptr<IUserExtension>& user) {
    if (!LoggedIn.Empty()) LoggedIn.Invoke(user);
}
void AuthModule::TriggerLoggedOutEvent(const std::shared_ptr<IUserExtension>& user) {
    if (!LoggedOut.Empty()) LoggedOut.Invoke(user);
}
void AuthModule::TriggerRegisteredEvent(const std::shared_ptr<IPeer>& peer,
                                        const std::shared_ptr<IAccountData>& account) {
    if (!Registered.Empty()) Registered.Invoke(peer, account);
}
void AuthModule::TriggerEmailConfirmed(const std::shared_ptr<IAccountData>& account) {
    if (!EmailConfirmed.Empty()) EmailConfirmed.Invoke(account);
}

std::string AuthModule::GenerateGuestUsername() {
    // A registered account of this name may be logged in (one made before guest names were
    // reserved): such numbers are passed over, so that the logged-in map stays one entry
    // per user.
    for (;;) {
        std::string name = GuestPrefix + std::to_string(NextGuestId);
        // Advanced for a skipped number as well. With the prefix "G" and the next number 7, a
        // logged-in "g7" makes the result "G8" and leaves 9 for the next guest.
        ++NextGuestId;
        if (!IsUserLoggedIn(name)) return name;
    }
}

std::shared_ptr<IUserExtension> AuthModule::CreateUserExtension(const std::shared_ptr<IPeer>& peer) {
    return std::make_shared<UserExtension>(peer);
}

// Judges only the characters; length, forbidden names and the guest prefix are tested separately
// in HandleRegister, each with its own answer.
bool AuthModule::IsUsernameValid(const std::string& name) const {
    return !name.empty() && name.find(' ') == std::string::npos && AccountText::IsCleanText(name);
}

// A test of form, not of whether the address exists. "a@b" fails for want of a dot, which may
// stand anywhere in the text; IsEmailText adds the limits on size, characters and the single "@".
bool AuthModule::ValidateEmail(const std::string& email) const {
    return !email.empty() && email.find('@') != std::string::npos && email.find('.') != std::string::npos &&
           AccountText::IsEmailText(email);
}

// ---- Log-in ----

void AuthModule::HandleLogIn(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& data) {
    // Tries three ways in turn: guest, token, then name and password, and the first that applies
    // decides. A request marked as guest while guests are off falls through to the other two.
    const auto& peer = message->Peer();
    if (peer->HasExtension<IUserExtension>()) {
        message->Respond("Already logged in", ResponseStatus::Unauthorized);
        return;
    }
    const auto database = Database();

    if (data.contains("guest") && EnableGuestLogin) {
        // Goes to CompleteLogIn directly, without the check for another session in LogInAccount:
        // GenerateGuestUsername has just picked a name under which nobody is logged in.
        auto account = database->CreateAccountObject();
        account->SetUsername(GenerateGuestUsername());
        account->SetIsGuest(true);
        account->SetIsAdmin(false);
        CompleteLogIn(account, message);  // a guest's record is never stored
        return;
    }

    // A request that carries a token is decided by the token alone.
    if (auto token = data.find("token"); token != data.end()) {
        if (token->second.empty()) {  // "no token" never matches an account
            message->Respond(Translate("REGIST_ERROR"), ResponseStatus::Unauthorized);
            return;
        }
        database->GetAccountByToken(
            token->second, Later<StoreResult<IAuthDatabase::AccountPtr>>(
                               message, [this, message](StoreResult<IAuthDatabase::AccountPtr> found) {
                                   if (!message->Peer()->IsConnected()) return;  // gone meanwhile
                                   // Value() raises a failure of the store, which Guarded answers
                                   // as an internal error. An empty account is the ordinary case
                                   // of a token that matches no record, and is refused instead.
                                   const auto account = found.Value();
                                   if (!account) {
                                       message->Respond(Translate("REGIST_ERROR"), ResponseStatus::Unauthorized);
                                       return;
                                   }
                                   FinishLogIn(account, message);
                               }));
        return;
    }

    const auto username = data.find("username");
    const auto password = data.find("password");
    if (username == data.end() || password == data.end()) {
        // Neither a guest, a token nor a full pair of credentials (or a guest while guests
        // are off): answered at once, not left to the client's time-out.
        message->Respond(kInvalidRequest, ResponseStatus::Unauthorized);
        return;
    }
    // Counted by the name as given, whether or not an account holds it: the refusal tells
    // nothing about which names exist.
    const std::string accountKey = ToLower(std::string_view(username->second).substr(0, kAccountKeyBytes));
    // Two counts with different reach: many peers guessing at one name fill the account's, and one
    // peer going through many names fills its connection's. Either is enough to refuse, and a
    // request refused here costs neither a lookup nor a hash.
    if (failedByAccount_->Blocked(accountKey) || failedByConnection_->Blocked(std::to_string(peer->Id()))) {
        message->Respond(kTooManyFailedLogIns, ResponseStatus::Unauthorized);
        return;
    }
    database->GetAccount(
        username->second,
        Later<StoreResult<IAuthDatabase::AccountPtr>>(message, [this, message, accountKey, typed = password->second](
                                                                   StoreResult<IAuthDatabase::AccountPtr> found) {
            if (!message->Peer()->IsConnected()) return;  // gone meanwhile
            const auto account = found.Value();
            // A guess counts as made when its hash starts: guesses that arrive together
            // were all let through the check above while the store looked them up.
            const auto& peer = message->Peer();
            if (failedByAccount_->Blocked(accountKey) || failedByConnection_->Blocked(std::to_string(peer->Id()))) {
                message->Respond(kTooManyFailedLogIns, ResponseStatus::Unauthorized);
                return;
            }
            // Counts before the outcome is known. Of ten guesses sent together with room for five,
            // the first five lookups to finish start a hash and the others are refused by the
            // check just above. A right password takes the account's count back in
            // FinishPasswordLogIn.
            CountFailedLogIn(accountKey, peer);
            // An unknown name costs the same hash as a wrong password.
            Hash<bool>(
                message,
                [typed, stored = account ? account->Password() : dummyHash_] {
                    // Runs on a worker with its own copies of the typed password and the stored
                    // hash, so it does not depend on the account object or the module.
                    return PasswordHash::ValidatePassword(typed, stored);
                },
                [this, message, account, accountKey](PasswordHasher::Outcome<bool> valid) {
                    FinishPasswordLogIn(message, account, accountKey, valid);
                });
        }));
}

void AuthModule::CountFailedLogIn(const std::string& accountKey, const std::shared_ptr<IPeer>& peer) {
    failedByAccount_->Count(accountKey);
    failedByConnection_->Count(std::to_string(peer->Id()));
}

void AuthModule::FinishPasswordLogIn(const std::shared_ptr<IIncommingMessage>& message,
                                     const std::shared_ptr<IAccountData>& account, const std::string& accountKey,
                                     const PasswordHasher::Outcome<bool>& valid) {
    const auto& peer = message->Peer();
    // No value, as opposed to false, means that the stored hash could not be read. It is logged
    // for a real account only, since the dummy hash belongs to nobody; the client gets the same
    // refusal as for a wrong password.
    if (account && !valid.value) {
        Logs::Error("The stored password of account '" + account->Username() + "' is malformed: " + valid.error);
    }
    // Requires the account as well as the match, so an unknown name fails whatever the comparison
    // with the dummy hash gave.
    const bool right = account && valid.value.value_or(false);
    // The guess was counted when its hash started, even when its peer left meanwhile.
    if (!peer->IsConnected()) return;  // gone while the hash ran: nobody to answer
    if (!right) {
        message->Respond(Translate("REGIST_ERROR"), ResponseStatus::Unauthorized);
        return;
    }
    // Clears the account's count, including the guess just made; the connection's count stays as
    // it is.
    failedByAccount_->Forget(accountKey);
    FinishLogIn(account, message);
}

void AuthModule::FinishLogIn(const std::shared_ptr<IAccountData>& account,
                             const std::shared_ptr<IIncommingMessage>& message) {
    // HandleLogIn asked this before the store and hash work began. It is asked again because the
    // peer may have been given a user meanwhile, and a peer holds one user at a time.
    if (message->Peer()->HasExtension<IUserExtension>()) {
        message->Respond("Already logged in", ResponseStatus::Unauthorized);
        return;
    }
    // Another peer may have logged this account in while the store or the hash worked.
    LogInAccount(account, message);
}

void AuthModule::LogInAccount(const std::shared_ptr<IAccountData>& account,
                              const std::shared_ptr<IIncommingMessage>& message) {
    // A session under the same name in another ASCII casing counts as this account. Guests do not
    // come through here.
    if (auto other = GetLoggedInUser(account->Username())) {
        // One log-in per account: the first one ends, this one is refused; the client may
        // log in again once the first peer is gone.
        if (auto otherPeer = other->Peer()) otherPeer->Disconnect(kOtherUserLoggedIn);
        message->Respond(Translate("ALREADY_LOGIN"), ResponseStatus::Unauthorized);
        return;
    }
    CompleteLogIn(account, message);
}

void AuthModule::CompleteLogIn(const std::shared_ptr<IAccountData>& account,
                               const std::shared_ptr<IIncommingMessage>& message) {
    const std::shared_ptr<IPeer> peer = message->Peer();
    // A peer that is gone already would never report its disconnection to us and would
    // keep the account logged in for good.
    if (!peer->IsConnected()) return;

    // The order matters: the extension is attached, then loaded with the account, and only then
    // can the name and the info packet be read from it. The packet is built before the listeners
    // run, so what a LoggedIn listener changes in the account does not show in this answer.
    auto user = CreateUserExtension(peer);
    peer->AddExtension<IUserExtension>(user);
    user->Load(account);
    const AccountInfoPacket info = user->CreateInfoPacket();

    // The handler captures this module's raw pointer, so its token is kept for OnUserDisconnect or
    // OnDestroy to unsubscribe with. It is subscribed before the map entry is made, so that an
    // entry has a way to be removed.
    const auto token = peer->Disconnected().Subscribe([this](std::shared_ptr<IPeer> gone) { OnUserDisconnect(gone); });
    disconnectTokens_[peer->Id()] = {peer, token};
    // Keyed by the folded name, as GetLoggedInUser expects. LogInAccount and the guest name
    // generator have made sure that the key is free; otherwise the assignment would push out
    // another session.
    loggedInUsers_[ToLower(user->Username())] = user;
    Logs::Info("User " + LogText::Escape(user->Username(), 64) + " logged in (peer " + std::to_string(peer->Id()) +
               ")");
    Raise("LoggedIn", LoggedIn, user);  // listeners run before the client has its answer

    message->Respond(info, ResponseStatus::Success);
}

void AuthModule::OnUserDisconnect(const std::shared_ptr<IPeer>& peer) {
    auto user = peer->GetExtension<IUserExtension>();
    if (!user) return;
    const std::string key = ToLower(user->Username());
    // Erases the entry only when it holds this very user. Should the name by now belong to another
    // session, that session stays logged in.
    if (auto it = loggedInUsers_.find(key); it != loggedInUsers_.end() && it->second == user) loggedInUsers_.erase(it);
    if (auto it = disconnectTokens_.find(peer->Id()); it != disconnectTokens_.end()) {
        peer->Disconnected().Unsubscribe(it->second.second);
        disconnectTokens_.erase(it);
    }
    Logs::Info("User " + LogText::Escape(user->Username(), 64) + " logged out (peer " + std::to_string(peer->Id()) +
               ")");
    // Raised after the entry has been removed, so a listener that asks IsUserLoggedIn sees the
    // state after the log-out.
    Raise("LoggedOut", LoggedOut, user);
}

// ---- Registration ----

void AuthModule::HandleRegister(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& data) {
    // The tests run from the cheapest to the dearest, and the first that fails gives the answer;
    // the password is hashed only when all have passed. The lower-case name serves the tests while
    // the typed one is stored, and the address is stored in lower case, the form that later
    // lookups use.
    const auto username = data.find("username");
    const auto password = data.find("password");
    const auto email = data.find("email");
    if (username == data.end() || password == data.end() || email == data.end()) {
        message->Respond(kInvalidRegistration, ResponseStatus::Error);
        return;
    }
    const std::string& typedName = username->second;
    const std::string lowerName = ToLower(typedName);
    const std::string lowerEmail = ToLower(email->second);

    // A guest may register (and stays logged in as the guest); a registered user may not.
    if (auto user = message->Peer()->GetExtension<IUserExtension>()) {
        const auto& account = user->AccountData();
        if (account && !account->IsGuest()) {
            message->Respond(kInvalidRegistration, ResponseStatus::Error);
            return;
        }
    }
    if (!IsUsernameValid(lowerName)) {
        message->Respond(Translate("ID_ERROR3"), ResponseStatus::Error);
        return;
    }
    const auto& forbidden = Config.ForbiddenUsernames;
    // Two lists with different reach: a forbidden name must equal the whole name, whereas a
    // forbidden word may stand anywhere in it. With "admin" in the first list alone, "admin" is
    // refused and "admin2" passes; in the second list it refuses both.
    const bool forbiddenName = std::find(forbidden.begin(), forbidden.end(), lowerName) != forbidden.end();
    const bool forbiddenWord =
        std::any_of(Config.ForbiddenWordsInUsernames.begin(), Config.ForbiddenWordsInUsernames.end(),
                    [&](const std::string& word) { return lowerName.find(word) != std::string::npos; });
    // Guest names are handed out at guest log-in; none can be registered.
    const std::string guestPrefix = ToLower(GuestPrefix);
    // The test for an empty prefix is needed because every text starts with the empty one. With
    // the prefix "Guest", the name "guestbook" is refused too, whether or not a number follows.
    const bool guestName = !guestPrefix.empty() && lowerName.starts_with(guestPrefix);
    if (forbiddenName || forbiddenWord || guestName) {
        message->Respond(kForbiddenWord, ResponseStatus::Error);
        return;
    }
    // Counted in UTF-16 units, not bytes. A negative limit is raised to 0 before the cast, since
    // -1 as an unsigned size would be the largest value and, as a minimum, refuse every name.
    const std::size_t length = AccountText::TextUnits(lowerName);
    if (length < static_cast<std::size_t>(std::max(0, Config.UsernameMinChars)) ||
        length > static_cast<std::size_t>(std::max(0, Config.UsernameMaxChars))) {
        message->Respond(Translate("ID_ERROR2"), ResponseStatus::Error);
        return;
    }
    if (!ValidateEmail(lowerEmail)) {
        message->Respond(Translate("EMAIL_ERROR2"), ResponseStatus::Error);
        return;
    }
    // The rule a new password set with a reset code meets.
    if (AccountText::TextUnits(password->second) < static_cast<std::size_t>(std::max(0, Config.PasswordMinChars))) {
        message->Respond(kPasswordTooShort, ResponseStatus::Error);
        return;
    }

    Database();  // no store: refused now rather than after the hash
    // The worker gets a copy of the password, and the continuation takes the texts it needs,
    // because the data dictionary belongs to the call that ends here.
    Hash<std::string>(
        message, [typed = password->second] { return PasswordHash::CreateHash(typed); },
        [this, message, typedName, lowerEmail](PasswordHasher::Outcome<std::string> hash) {
            FinishRegister(message, typedName, lowerEmail, std::move(hash));
        });
}

void AuthModule::FinishRegister(const std::shared_ptr<IIncommingMessage>& message, const std::string& typedName,
                                const std::string& lowerEmail, PasswordHasher::Outcome<std::string> hash) {
    if (!message->Peer()->IsConnected()) return;  // nobody to answer; nothing is stored
    // A failed hash has no value; raising it here ends the request with an internal error before
    // an account object is made.
    if (!hash.value) throw SecurityError(hash.error);
    const auto database = Database();
    auto account = database->CreateAccountObject();
    account->SetUsername(typedName);
    account->SetEmail(lowerEmail);
    account->SetPassword(std::move(*hash.value));
    // A taken name or address is found by the insert itself, after the hash.
    database->InsertNewAccount(
        account, Later<StoreResult<>>(message, [this, message, account](StoreResult<> inserted) {
            // Read once, ahead of both outcomes, because only the answer depends on it: an insert
            // that succeeded is kept and reported to the listeners either way.
            const bool connected = message->Peer()->IsConnected();
            if (!inserted) {
                Logs::Error(inserted.Error());
                if (!connected) return;
                // Only a taken name or address is a duplicate: any other failure of the store
                // is reported as the failure it is.
                const bool taken = inserted.Error().Kind() == StoreError::ErrorKind::UniqueViolation;
                message->Respond(taken ? Translate("ALREADY_REGISTER") : kInternalServerError, ResponseStatus::Error);
                return;
            }
            // The account is stored: its listeners hear of it even when the peer left meanwhile.
            Raise("Registered", Registered, message->Peer(), account);
            // Registering does not log the peer in; no user extension is attached here, and the
            // client sends a log-in as a request of its own.
            if (connected) message->Respond(ResponseStatus::Success);
        }));
}

// ---- Recovery: codes by mail, e-mail confirmation, password change ----

zarvo::Mailer& AuthModule::MailerOrThrow() const {
    if (Mailer == nullptr) throw std::runtime_error("the scene has no mailer: codes cannot be sent");
    return *Mailer;
}

void AuthModule::SendMailLater(const std::shared_ptr<IIncommingMessage>& message, const std::string& to,
                               const std::string& subject, const std::string& body,
                               std::function<void(std::optional<std::string>)> step) {
    // Fetched before Later, so that a missing mailer throws while the peer is not yet marked busy
    // by this mail. The step receives the error text, or nothing when the mail was sent.
    zarvo::Mailer& mailer = MailerOrThrow();
    auto done = Later<std::optional<std::string>>(message, std::move(step));
    if (const auto failure = engine::Catching([&] { mailer.SendMail(to, subject, body, done); })) {
        // The mailer refused at once (the base mailer): nothing is under way for the peer.
        if (auto it = peerWork_.find(message->Peer().get()); it != peerWork_.end()) it->second.busy = false;
        // Raised again as an ordinary error, so that the Guarded step around this call logs it and
        // answers the client; the step passed in is not run.
        throw std::runtime_error(failure->Text());
    }
}

// Takes one use from both limits or from neither. If the address is blocked, the connection's
// count stays unchanged, so a refused request uses up nothing. For op code 12 and peer 7 the keys
// are "12/7" and "12/" followed by the address.
bool AuthModule::Take(RecoveryThrottle& throttle, const std::shared_ptr<IIncommingMessage>& message,
                      const std::string& address) {
    const std::string byPeer = std::to_string(message->OpCode()) + "/" + std::to_string(message->Peer()->Id());
    const std::string byAddress = AddressKey(message->OpCode(), address);
    if (throttle.byConnection->Blocked(byPeer) || throttle.byAddress->Blocked(byAddress)) return false;
    throttle.byConnection->Count(byPeer);
    throttle.byAddress->Count(byAddress);
    return true;
}

// On null the request has already been answered, so the caller just returns. A peer that is not
// logged in and a guest get different texts.
std::shared_ptr<IAccountData> AuthModule::RecoveringAccount(const std::shared_ptr<IIncommingMessage>& message) {
    const auto user = message->Peer()->GetExtension<IUserExtension>();
    auto account = user ? user->AccountData() : nullptr;
    if (!account) {
        message->Respond(kInvalidSession, ResponseStatus::Unauthorized);
        return nullptr;
    }
    if (account->IsGuest()) {
        message->Respond(kGuestsCannotConfirm, ResponseStatus::Unauthorized);
        return nullptr;
    }
    return account;
}

void AuthModule::HandlePasswordResetRequest(const std::shared_ptr<IIncommingMessage>& message,
                                            const std::string& email) {
    const std::string address = ToLower(email);
    if (!AccountText::IsEmailText(address)) {  // no account can have it; nothing to count it by
        message->Respond(kNoSuchEmail, ResponseStatus::Unauthorized);
        return;
    }
    // An address with too many wrong reset codes gets no new code either, or a fresh one would
    // open another round of guesses.
    if (wrongResetsByAccount_->Blocked(address)) {
        message->Respond(kResetLockedText, ResponseStatus::Unauthorized);
        return;
    }
    // Take stands second so that it is not called, and counts nothing, when the account's own
    // limit is reached. In turn the account's count below grows only if Take let the request
    // through, so the counts move together.
    if (resetMailsByAccount_->Blocked(address) || !Take(codeMails_, message, address)) {
        message->Respond(kResetNotSent, ResponseStatus::Default);
        return;
    }
    resetMailsByAccount_->Count(address);
    // Throws now when there is no mailer, before a code has been made and saved that nobody could
    // receive.
    MailerOrThrow();
    Database()->GetAccountByEmail(
        address,
        Later<StoreResult<IAuthDatabase::AccountPtr>>(
            message, [this, message](StoreResult<IAuthDatabase::AccountPtr> found) {
                const auto account = found.Value();
                if (!message->Peer()->IsConnected()) return;  // gone meanwhile: no code is made
                if (!account) {
                    message->Respond(kNoSuchEmail, ResponseStatus::Unauthorized);
                    return;
                }
                const std::string code = NewCode(kResetCodeLength);
                Database()->SavePasswordResetCode(
                    account, code, Later<StoreResult<>>(message, [this, message, account, code](StoreResult<> saved) {
                        // Called for its exception: if the save failed, the code must not be
                        // marked as issued below, since the store would have nothing to compare it
                        // with.
                        saved.Value();
                        const std::string address = ToLower(account->Email());
                        // The code now exists in two places: the store holds what to compare with,
                        // and this record holds whether it is still live. WithValidCode demands
                        // both.
                        resetCodes_->Issue(address);
                        // A new code brings a fresh allowance of tries for the address, so tries
                        // spent on the previous one do not block it. The key carries the op code
                        // of PasswordChange, where they were counted. The connection's tries and
                        // the wrong codes counted by account stay.
                        codeTries_.byAddress->Forget(AddressKey(KelOpCodes::PasswordChange, address));
                        // The code stays valid when the mail fails; the requester hears of it.
                        SendMailLater(message, account->Email(), "Password Reset Code",
                                      WithCode(PasswordResetCode, code), [message](std::optional<std::string> error) {
                                          if (!message->Peer()->IsConnected()) return;
                                          if (error)
                                              message->Respond(kResetNotSent, ResponseStatus::Default);
                                          else
                                              message->Respond(ResponseStatus::Success);
                                      });
                    }));
            }));
}

// Unlike a password reset, this needs a logged-in account, so the address comes from the session
// and not from the request.
void AuthModule::HandleRequestEmailConfirmCode(const std::shared_ptr<IIncommingMessage>& message) {
    const auto account = RecoveringAccount(message);
    if (!account) return;
    const std::string address = ToLower(account->Email());
    if (!Take(codeMails_, message, address)) {
        message->Respond(kConfirmationNotSent, ResponseStatus::Default);
        return;
    }
    // Tested before the code is saved, so that a scene without a mailer does not replace an
    // earlier code with one that cannot be sent.
    MailerOrThrow();
    const std::string code = NewCode(kConfirmationCodeLength);
    Database()->SaveEmailConfirmationCode(
        address, code, Later<StoreResult<>>(message, [this, message, account, address, code](StoreResult<> saved) {
            saved.Value();
            // Follows the successful save. From here the code is live for its lifetime, even if
            // the mail below fails.
            confirmationCodes_->Issue(address);
            SendMailLater(message, account->Email(), "E-mail confirmation", WithCode(ActivationForm, code),
                          [message](std::optional<std::string> error) {
                              if (!message->Peer()->IsConnected()) return;
                              if (error)
                                  message->Respond(kConfirmationNotSent, ResponseStatus::Default);
                              else
                                  message->Respond(ResponseStatus::Success);
                          });
        }));
}

void AuthModule::HandleEmailConfirmation(const std::shared_ptr<IIncommingMessage>& message, const std::string& code) {
    const auto account = RecoveringAccount(message);
    if (!account) return;
    // Asking again is answered as a success and spends no try, so a client that missed the first
    // answer can repeat the request.
    if (account->IsEmailConfirmed()) {
        message->Respond("Your email is already confirmed", ResponseStatus::Success);
        return;
    }
    const std::string address = ToLower(account->Email());
    // Spares the store a query when no code can match: one that has expired, was used up or was
    // not issued since Initialize.
    if (!confirmationCodes_->IsLive(address)) {
        message->Respond(kInvalidActivationCode, ResponseStatus::Error);
        return;
    }
    Database()->GetEmailConfirmationCode(
        address, Later<StoreResult<std::optional<std::string>>>(
                     message, [this, message, account, address, code](StoreResult<std::optional<std::string>> found) {
                         // Liveness is asked a second time below, because the code may have
                         // expired or been used up while the store was answering.
                         const auto& stored = found.Value();
                         // Compared exactly (by the store: it may keep only a digest); an
                         // upper-case form of the code is another code.
                         const bool right =
                             confirmationCodes_->IsLive(address) && Database()->ConfirmationCodeMatches(stored, code);
                         if (!right) confirmationCodes_->Wrong(address);  // counts even when the peer left
                         if (!message->Peer()->IsConnected()) return;
                         if (!right) {
                             message->Respond(kInvalidActivationCode, ResponseStatus::Error);
                             return;
                         }
                         ConfirmWithCode(message, account, address);
                     }));
}

void AuthModule::ConfirmWithCode(const std::shared_ptr<IIncommingMessage>& message,
                                 const std::shared_ptr<IAccountData>& account, const std::string& address) {
    // The store writes the record it is given, so the flag is set before the update and taken back
    // if that fails.
    account->SetIsEmailConfirmed(true);
    const auto done = [this, message, account, address](StoreResult<> updated) {
        if (!updated) account->SetIsEmailConfirmed(false);  // the logged-in record says what is stored
        // Raises a failed update after the flag has been reset. The lines below are then not
        // reached: the code stays usable for another try, and no listener hears of a confirmation
        // that was not stored.
        updated.Value();
        confirmationCodes_->Use(address);
        if (message->Peer()->IsConnected()) message->Respond(ResponseStatus::Success);
        Raise("EmailConfirmed", EmailConfirmed, account);
    };
    Database()->UpdateAccount(account, Later<StoreResult<>>(message, done));
}

void AuthModule::HandlePasswordChange(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& data) {
    // Needs no log-in: the address and the code from the mail stand in for the old password.
    const auto code = data.find("code");
    const auto password = data.find("password");
    const auto email = data.find("email");
    if (code == data.end() || password == data.end() || email == data.end()) {
        message->Respond(kInvalidRequest, ResponseStatus::Unauthorized);
        return;
    }
    const std::string address = ToLower(email->second);
    // The address is checked for form before it serves as a throttle key; malformed text falls to
    // the next test and gets the general refusal.
    if (AccountText::IsEmailText(address) && wrongResetsByAccount_->Blocked(address)) {
        message->Respond(kResetLockedText, ResponseStatus::Unauthorized);
        return;
    }
    // Each well-formed request that passes takes a try here, whether or not its code turns out
    // right. A password that is too short, tested next, therefore uses up a try as well, but does
    // not count as a wrong code.
    if (!AccountText::IsEmailText(address) || !Take(codeTries_, message, address)) {
        message->Respond(kInvalidCode, ResponseStatus::Unauthorized);
        return;
    }
    if (AccountText::TextUnits(password->second) < static_cast<std::size_t>(std::max(0, Config.PasswordMinChars))) {
        message->Respond(kPasswordTooShort, ResponseStatus::Unauthorized);
        return;
    }
    // The code is checked before the password is hashed, so a wrong guess does not cost a hash.
    // FinishPasswordChange checks it again, since the hash takes time.
    WithValidCode(message, address, code->second, true,
                  [this, message, address, code = code->second, typed = password->second] {
                      Hash<std::string>(
                          message, [typed] { return PasswordHash::CreateHash(typed); },
                          [this, message, address, code](PasswordHasher::Outcome<std::string> hash) {
                              FinishPasswordChange(message, address, code, std::move(hash));
                          });
                  });
}

void AuthModule::WithValidCode(const std::shared_ptr<IIncommingMessage>& message, const std::string& address,
                               const std::string& code, bool countWrong, std::function<void()> next) {
    // Runs next only for a live, matching code while the peer is connected; otherwise it answers
    // the request itself, and the caller has nothing left to do.
    if (!resetCodes_->IsLive(address)) {  // expired, used up by wrong tries, or never issued by this run
        message->Respond(kInvalidCode, ResponseStatus::Unauthorized);
        return;
    }
    Database()->GetPasswordResetData(
        address, Later<StoreResult<std::shared_ptr<IPasswordResetData>>>(
                     message, [this, message, address, code, countWrong,
                               next = std::move(next)](StoreResult<std::shared_ptr<IPasswordResetData>> found) {
                         const auto reset = found.Value();
                         // Three things must hold: the store has a record, the code is still live
                         // after the wait for the store, and the text matches.
                         const bool right = reset && resetCodes_->IsLive(address) && reset->Matches(code);
                         // The second check of a change passes countWrong as false: its code was
                         // right a moment ago, so a miss now means that it was used or expired,
                         // not guessed. Liveness is read before Wrong is called, because Wrong may
                         // be what ends the code, and the account's count would then miss this
                         // guess.
                         if (!right && countWrong) {  // counts even when the peer left
                             // Against a live code only: a guess at no code cannot hit.
                             if (resetCodes_->IsLive(address)) wrongResetsByAccount_->Count(address);
                             resetCodes_->Wrong(address);
                         }
                         if (!message->Peer()->IsConnected()) return;  // nothing changes; the code stays usable
                         if (!right) {
                             message->Respond(kInvalidCode, ResponseStatus::Unauthorized);
                             return;
                         }
                         next();
                     }));
}

// Gives the address back when the last callback holding the claim is gone, whether the change
// succeeded, was refused or threw. With the module destroyed, the reference to it must not be used
// and there is no set left to clean.
AuthModule::AddressClaim::~AddressClaim() {
    if (!alive.expired()) module.changingPasswords_.erase(address);
}

std::shared_ptr<AuthModule::AddressClaim> AuthModule::ClaimAddress(const std::string& address) {
    // The insert reports false for an address already in the set, so null means that another
    // change of it is between checking the code and writing the account.
    if (!changingPasswords_.insert(address).second) return nullptr;
    return std::make_shared<AddressClaim>(*this, alive_, address);
}

void AuthModule::FinishPasswordChange(const std::shared_ptr<IIncommingMessage>& message, const std::string& address,
                                      const std::string& code, PasswordHasher::Outcome<std::string> hash) {
    if (!message->Peer()->IsConnected()) return;  // nothing changes; the code stays usable
    if (!hash.value) throw SecurityError(hash.error);
    // From here until the account is written, no other change of this address may use
    // the code: the store answers later, so checking and clearing it are apart in time.
    auto claim = ClaimAddress(address);
    // If two requests with the same right code both pass the first check and hash, the first to
    // arrive here takes the claim and the second is refused. If the second arrives only after the
    // first has finished, the claim is free again but the check below finds the code used.
    if (!claim) {
        message->Respond("Invalid code provided", ResponseStatus::Unauthorized);
        return;
    }
    // Another request may have used the code while the hash ran.
    WithValidCode(message, address, code, false, [this, message, address, claim, password = std::move(*hash.value)] {
        Database()->GetAccountByEmail(
            address,
            Later<StoreResult<IAuthDatabase::AccountPtr>>(
                message, [this, message, claim, password](StoreResult<IAuthDatabase::AccountPtr> found) {
                    // The continuation carries the claim along, so the address stays reserved
                    // while the store looks for the account.
                    const auto account = found.Value();
                    if (!account)
                        throw std::runtime_error("a password-reset record names an e-mail address that no account has");
                    SetPasswordByCode(message, claim, account, password);
                }));
    });
}

void AuthModule::SetPasswordByCode(const std::shared_ptr<IIncommingMessage>& message,
                                   const std::shared_ptr<AddressClaim>& claim,
                                   const std::shared_ptr<IAccountData>& account, const std::string& password) {
    // A code works once: it is cleared before the password changes.
    Database()->SavePasswordResetCode(
        account, std::nullopt,
        Later<StoreResult<>>(message, [this, message, claim, account, password](StoreResult<> cleared) {
            // A failed clearing stops here with the password unchanged. If instead the update
            // further down fails, the code is already spent and the user has to ask for a new one.
            cleared.Value();
            // Ends the code in the live record as well, so that a later request is refused without
            // asking the store.
            resetCodes_->Use(claim->address);
            account->SetPassword(password);
            // Whoever held the account's log-in token must log in with the new password.
            account->SetToken({});
            // Captures the claim although it does not read it: holding it keeps the address
            // reserved until the account has been written.
            const auto written = [this, message, claim, account](StoreResult<> updated) {
                updated.Value();
                // A session of the account keeps its record and may write it again later: it
                // must not bring the old password or token back.
                if (const auto user = GetLoggedInUser(account->Username()))
                    if (const auto& held = user->AccountData(); held && held != account) {
                        // The record from the store and the one held by the session are separate
                        // objects here, so the new hash and the empty token are copied over. When
                        // both are the same object, the condition above skips this.
                        held->SetPassword(account->Password());
                        held->SetToken({});
                    }
                if (message->Peer()->IsConnected()) message->Respond(ResponseStatus::Success);
            };
            Database()->UpdateAccount(account, Later<StoreResult<>>(message, written));
        }));
}

// ---- Counts and peer accounts ----

void AuthModule::HandleGetLoggedInCount(const std::shared_ptr<IIncommingMessage>& message) {
    // Guests are included, since they enter the map through CompleteLogIn like other users. The
    // cast gives the count the 32-bit type in which it is sent.
    message->Respond(static_cast<std::int32_t>(loggedInUsers_.size()), ResponseStatus::Success);
}

void AuthModule::HandleGetPeerAccountInfo(const std::shared_ptr<IIncommingMessage>& message,
                                          const std::int32_t& peerId) {
    // An unknown peer and a connected peer without a log-in get different statuses, Error and
    // Failed, so the caller can tell them apart.
    const auto peer = Server()->GetPeer(peerId);
    if (!peer) {
        message->Respond("Peer with a given ID is not in the game", ResponseStatus::Error);
        return;
    }
    const auto user = peer->GetExtension<IUserExtension>();
    if (!user) {
        message->Respond("Peer has not been authenticated", ResponseStatus::Failed);
        return;
    }
    PeerAccountInfoPacket info;
    info.PeerId = peerId;
    info.Username = user->Username();
    // Without an account record the answer still succeeds, with the peer's id and name and an
    // empty set of properties.
    if (const auto& account = user->AccountData()) {
        const auto& properties = account->Properties();
        info.Properties = StringDictionary(properties.begin(), properties.end());
    }
    message->Respond(info, ResponseStatus::Success);
}

}  // namespace zarvo
