/*
 * Runs a game server that handles its own accounts and characters, and the client that talks to
 * it. On the server, a connection passes through per-connection tables: checking_ while its
 * account is checked, lobby once it is accepted, adding_ while its player is built, and then out
 * of all of them. Database work goes to the store's worker, and its callbacks look the connection
 * up again by id because it may have gone in the meantime. On the client, StartClient starts the
 * password digest and the connection side by side, and SendLogin sends the login once both are
 * ready. StopServer and StopClient undo what the matching start registered.
 */
#include "zones/single/NetworkManagerMMO.hpp"

#include <csignal>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/app/Application.hpp"
#include "engine/base/Paths.hpp"
#include "engine/base/Utf16.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/process/Process.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogText.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "persistence/CharacterStore.hpp"
#include "player/Player.hpp"
#include "replication/NetworkStartPositionForClass.hpp"
#include "ui/kit/UIPopup.hpp"
#include "world/Utils.hpp"
#include "world/content/GameConfig.hpp"
#include "zones/MapPlayerSide.hpp"
#include "zones/MapPlayers.hpp"
#include "zones/TemplatePlayerClasses.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"

namespace zarvo {
namespace {

using engine::net::NetworkConnection;
using namespace single;

// The one manager that Singleton returns. Awake sets it, while OnDestroy and the destructor clear
// it only if it still points at themselves, so an old manager that goes late cannot wipe out a
// newer one.
NetworkManagerMMO*& Current() {
    static NetworkManagerMMO* manager = nullptr;
    return manager;
}

// The fixed part of the client's password salt; the account name follows it.
constexpr std::string_view kSaltPrefix = "go_quirm_58_vend";

// A client's text as it may enter a log line.
std::string Quoted(std::string_view text) { return LogText::Escape(text, 64); }

std::string ConnectionText(const NetworkConnection& connection) {
    return "connection(" + std::to_string(connection.Id()) + ", " + connection.Address() + ")";
}

// Makes the key under which account names are compared and counted, so "Bob" and "bob" are one
// account here. The lambda takes unsigned char because std::tolower is undefined for negative
// values, which a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Runs a hook group; a failing hook is logged and the work goes on.
template <class... A>
void Hooks(NetworkManagerMMO* manager, std::string_view prefix, A&&... args) {
    try {
        Utils::InvokeMany(manager, prefix, std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Logs::Error(std::string(prefix) + " hook failed: " + e.what());
    }
}

}  // namespace

NetworkManagerMMO::NetworkManagerMMO() = default;

NetworkManagerMMO::~NetworkManagerMMO() {
    if (Current() == this) Current() = nullptr;
}

NetworkManagerMMO* NetworkManagerMMO::Singleton() { return Current(); }

void NetworkManagerMMO::RegisterHooks() {
    // Hooks passes only a name prefix, so a method takes part in a group by being registered here
    // under a name that begins with that prefix. "OnStart_" and "OnStartServer_" stay separate
    // groups because of the underscore.
    engine::MethodRegistry::Register<NetworkManagerMMO>()
        .Method("OnServerLogin_Example", &NetworkManagerMMO::OnServerLogin_Example)
        .Method("OnClientCharactersAvailable_Example", &NetworkManagerMMO::OnClientCharactersAvailable_Example)
        .Method("OnServerCharacterCreate_Example", &NetworkManagerMMO::OnServerCharacterCreate_Example)
        .Method("OnServerCharacterDelete_Example", &NetworkManagerMMO::OnServerCharacterDelete_Example)
        .Method("OnStart_Example", &NetworkManagerMMO::OnStart_Example)
        .Method("OnStartServer_Example", &NetworkManagerMMO::OnStartServer_Example)
        .Method("OnStopServer_Example", &NetworkManagerMMO::OnStopServer_Example)
        .Method("OnClientConnect_Example", &NetworkManagerMMO::OnClientConnect_Example)
        .Method("OnServerAddPlayer_Example", &NetworkManagerMMO::OnServerAddPlayer_Example)
        .Method("OnServerDisconnect_Example", &NetworkManagerMMO::OnServerDisconnect_Example)
        .Method("OnClientDisconnect_Example", &NetworkManagerMMO::OnClientDisconnect_Example);
}

// ---- Rules ----

bool NetworkManagerMMO::IsAllowedAccountName(std::string_view account, std::int32_t maxLength) {
    // The size is widened to a signed 64-bit value so that a negative maxLength refuses every name
    // instead of turning into a huge unsigned limit. With a limit of 16, a name of 16 characters
    // passes and one of 17 fails.
    if (account.empty() || static_cast<std::int64_t>(account.size()) > maxLength) return false;
    return std::all_of(account.begin(), account.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

bool NetworkManagerMMO::IsAllowedCharacterName(std::string_view name, std::int32_t maxLength) {
    // Length is counted in UTF-16 units, not bytes. Two Hangul syllables take six bytes in UTF-8
    // but are only two units, so they fail the minimum of three, while three syllables pass.
    const std::u16string units = Utf16::FromUtf8(std::string(name));
    const auto length = static_cast<std::int64_t>(units.size());
    if (length < 3 || length > maxLength) return false;
    return std::all_of(units.begin(), units.end(), [](char16_t c) {
        // Unlike account names, character names may not hold an underscore. The Hangul range ends
        // below the surrogates, so a character that needs two UTF-16 units is refused as well.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               (c >= 0xAC00 && c <= 0xD7A3);
    });
}

std::string NetworkManagerMMO::PasswordDigest(std::string_view account, std::string_view password) {
    // The account name is part of the salt, so two accounts with the same password get different
    // digests. It goes in exactly as typed: "Bob" and "bob" give different digests although the
    // login tables treat them as one name.
    return Utils::PBKDF2Hash(password, std::string(kSaltPrefix) + std::string(account));
}

// ---- Parts of the scene ----

GameMapNetworkManager* NetworkManagerMMO::Map() const { return GameMapNetworkManager::Singleton(); }

GameClientPort* NetworkManagerMMO::Port() const { return engine::SceneManager::FindObjectOfType<GameClientPort>(); }

CharacterStore* NetworkManagerMMO::Store() const {
    // A store given through UseStore wins over the player side's. The result is a borrowed pointer
    // and is null when there is neither, so each caller tests it before queuing work.
    if (store_) return store_.get();
    auto* side = engine::SceneManager::FindObjectOfType<MapPlayerSide>();
    return side != nullptr ? side->Store().get() : nullptr;
}

std::int32_t NetworkManagerMMO::ListenPort() const {
    return Kel::Args().AssignedPort > 0 ? Kel::Args().AssignedPort : networkPort;
}

bool NetworkManagerMMO::IsServerActive() const {
    GameMapNetworkManager* map = Map();
    return map != nullptr && map->Server() != nullptr && map->Server()->IsActive();
}

bool NetworkManagerMMO::IsClientActive() const {
    GameClientPort* port = Port();
    // Both tests are needed: clientStarted_ says that this manager has its handlers registered,
    // and the port says that the connection is alive. When the port stops by itself the first
    // stays true until StopClient runs, which is why StopClient tests clientStarted_ and not this
    // method.
    return clientStarted_ && port != nullptr && port->IsActive();
}

bool NetworkManagerMMO::HasLocalPlayer() const { return Player::FindLocal() != nullptr; }

// ---- Life ----

void NetworkManagerMMO::Awake() {
    Current() = this;
    if (uiPopup == nullptr) uiPopup = engine::SceneManager::FindObjectOfType<UIPopup>(true);
    if (Kel::Args().AssignedPort > 0) networkPort = Kel::Args().AssignedPort;
}

void NetworkManagerMMO::Start() {
    // Awake has already taken over the assigned port, so the server listens on the right one. The
    // OnStart_ hooks run after this attempt, whether or not it succeeded.
    if (Utils::IsHeadless() && !IsServerActive()) {
        Logs::Info("headless mode detected, starting dedicated server");
        StartServer();
    }
    Hooks(this, "OnStart_");
}

void NetworkManagerMMO::Update() {
    // Unscaled time keeps autosaves going when game time is slowed or paused, and a saveInterval
    // of zero or less turns them off. The next save is counted from now, not from the missed time:
    // with 60 seconds and a frame at 130.2, it is due at 190.2, so a long stall leads to one save
    // and not a burst.
    if (IsServerActive() && saveInterval > 0 && engine::Time::UnscaledTime() >= nextSave_) {
        nextSave_ = engine::Time::UnscaledTime() + saveInterval;
        SavePlayers();
    }
    // The connection can be up before the digest is done. OnClientConnect tries once, and this
    // retries every frame until SendLogin clears loginPending_.
    if (digest_ && loginPending_ && clientReady_ == false) SendLogin();
    // TryWait gives a value once the child has exited, so each stopped host server is collected
    // here without the main loop waiting for it.
    std::erase_if(endingServers_, [](const auto& process) { return process->TryWait().has_value(); });
}

void NetworkManagerMMO::OnApplicationQuit() {
    // Only the client is stopped at this point. A running server is stopped later, by OnDestroy.
    if (IsClientActive()) {
        StopClient();
        Logs::Info("OnApplicationQuit: stopped client");
    }
}

void NetworkManagerMMO::OnDestroy() {
    // Both calls are harmless when nothing runs: StopClient returns unless a client was started,
    // and StopServer returns if the map has no server object. StopClient also ends the child
    // process of a hosted game.
    StopClient();
    StopServer();
    if (Current() == this) Current() = nullptr;
}

void NetworkManagerMMO::Quit() { engine::Application::RequestQuit(); }

// ---- Server ----

void NetworkManagerMMO::StartServer() {
    GameMapNetworkManager* map = Map();
    if (map == nullptr) return Logs::Error("The single server needs the scene's map network manager");
    if (IsServerActive()) return;
    if (auto* side = engine::SceneManager::FindObjectOfType<MapPlayerSide>()) side->Install();
    map->StartServer();
    engine::net::NetworkServer* server = map->Server();
    // An address on the command line overrides bindAddress. If the option is present but has no
    // value, bindAddress is used after all.
    const bool explicitAddress = Kel::Args().IsProvided(KelArgNames::ListenIp);
    const std::string address =
        explicitAddress ? Kel::Args().ExtractValue(KelArgNames::ListenIp).value_or(bindAddress) : bindAddress;
    if (address != "127.0.0.1" && address != "::1" && address != "localhost")
        Logs::Warn("The single server listens on " + address +
                   ", beyond this machine: its login sends a password digest that a listener can replay");
    // The map has to be started first because it supplies the server object. If listening fails,
    // the map is stopped again and the method returns before any handler or subscription of this
    // manager exists, so there is nothing more to undo.
    const auto listened = server->Listen(static_cast<std::uint16_t>(ListenPort()), address);
    if (!listened) {
        Logs::Error("The single server cannot listen on " + address + ":" + std::to_string(ListenPort()) + ": " +
                    listened.error);
        map->StopServer();
        return;
    }
    auto& handlers = server->Handlers();
    handlers.Register(LoginMsg::MsgId, [this](NetworkConnection& c, std::span<const std::uint8_t> p) {
        OnServerLogin(c, p);
    });
    handlers.Register(CharacterCreateMsg::MsgId, [this](NetworkConnection& c, std::span<const std::uint8_t> p) {
        OnServerCharacterCreate(c, p);
    });
    handlers.Register(CharacterDeleteMsg::MsgId, [this](NetworkConnection& c, std::span<const std::uint8_t> p) {
        OnServerCharacterDelete(c, p);
    });
    // This path's add-player request names a character by index; it replaces the map's own.
    handlers.Register(AddPlayerRequest::MsgId, [this](NetworkConnection& c, std::span<const std::uint8_t> p) {
        OnServerAddPlayer(c, p);
    });
    // The tokens are kept because StopServer needs them to unsubscribe. Both callbacks capture
    // this, so they must not outlive the manager.
    disconnectedToken_ = server->Disconnected.Subscribe([this](NetworkConnection& c) { OnServerDisconnect(c); });
    addedToken_ = map->PlayerAdded.Subscribe(
        [this](std::uint32_t connection, engine::GameObject& player) { OnPlayerAdded(connection, player); });
    // A process that also runs a client keeps its own frame rate. Otherwise the loop is matched to
    // the fixed step: 0.02 seconds gives 50 frames per second, and rounding absorbs the small
    // error of the division.
    if (!clientStarted_) {
        const int rate = static_cast<int>(std::lround(1.0 / engine::Time::FixedDeltaTime()));
        engine::Application::SetTargetFrameRate(rate);
        Logs::Info("server tick rate set to: " + std::to_string(rate) +
                   " (1 / Edit->Project Settings->Time->Fixed Time Step)");
    }
    // The first autosave comes a full interval after the start, not on the first frame.
    nextSave_ = engine::Time::UnscaledTime() + saveInterval;
    Logs::Info("Single server listening on " + address + ":" + std::to_string(server->Port()));
    Hooks(this, "OnStartServer_");
}

void NetworkManagerMMO::StopServer() {
    GameMapNetworkManager* map = Map();
    if (map == nullptr || map->Server() == nullptr) return;
    Logs::Info("OnStopServer");
    // Unsubscribing comes before the map stops, so connections closed by the stop do not call back
    // into this manager. The tables are emptied afterwards, and with checking_ empty, an account
    // check still on the worker finds no entry and ends without effect.
    map->Server()->Disconnected.Unsubscribe(disconnectedToken_);
    map->PlayerAdded.Unsubscribe(addedToken_);
    map->StopServer();
    lobby.clear();
    shown_.clear();
    checking_.clear();
    adding_.clear();
    selects_.clear();
    Hooks(this, "OnStopServer_");
}

void NetworkManagerMMO::ClientSendPopup(NetworkConnection& connection, const std::string& text, bool disconnect) {
    SendMessage(connection, ErrorMsg{text, disconnect});
    // The refusal goes ahead of the close on the reliable channel.
    if (disconnect) connection.Disconnect();
}

bool NetworkManagerMMO::AccountLoggedIn(const std::string& account) const {
    // An account is in use from the moment it enters the lobby. While its player is being built it
    // is still in the lobby, and later it is found among the online players. The comparison
    // ignores case, so "bob" is refused while "Bob" is in.
    const std::string key = Lower(account);
    for (const auto& [connection, name] : lobby)
        if (Lower(name) == key) return true;
    for (const auto& [name, player] : Player::onlinePlayers())
        if (player != nullptr && Lower(player->account) == key) return true;
    return false;
}

std::vector<std::string> NetworkManagerMMO::GetPlayerClasses() const {
    const GameConfig* config = GameConfig::Instance();
    // Without a configuration the list is empty, and then every class index in a create request is
    // out of range and refused.
    return config != nullptr ? config->GetPlayerClasses() : std::vector<std::string>{};
}

std::optional<engine::Vector3> NetworkManagerMMO::GetStartPositionFor(const std::string& className) const {
    // Start points of a class are taken in turn, so repeated calls can give different positions.
    // With no start point for the class the result is empty and the caller keeps the position it
    // has.
    if (auto* start = NetworkStartPositionForClass::For(className, engine::net::PlayerSpawnMethod::RoundRobin))
        return start->Owner().Position();
    return std::nullopt;
}

void NetworkManagerMMO::SavePlayers() {
    GameMapNetworkManager* map = Map();
    if (map == nullptr || !IsServerActive()) return;
    // Players are counted first so that an empty server neither saves nor logs. The number logged
    // is the count of players online before the save, not a result reported by it.
    std::size_t count = 0;
    for (const auto& [name, player] : Player::onlinePlayers())
        if (player != nullptr) ++count;
    if (count == 0) return;
    map->SaveCharacters();
    Logs::Info("saved " + std::to_string(count) + " player(s)");
}

void NetworkManagerMMO::OnServerLogin(NetworkConnection& connection, std::span<const std::uint8_t> payload) {
    Logs::Info("OnServerLogin " + ConnectionText(connection));
    const auto login = ReadMessage<LoginMsg>(payload);
    if (!login) {
        Logs::Warn("A malformed login from " + ConnectionText(connection));
        return ClientSendPopup(connection, "missing parameter", true);
    }
    const std::uint32_t id = connection.Id();
    // These are the three stages after a first login: the account check is running, the connection
    // is in the lobby, or it has a player. The last needs its own test because OnPlayerAdded
    // removes the lobby entry. The connection is kept, so a repeated message does not end a
    // session in progress.
    if (lobby.count(id) != 0 || checking_.count(id) != 0 || (Map() && Map()->PlayerObject(id) != nullptr)) {
        Logs::Warn("A second login from " + ConnectionText(connection) + ": " + Quoted(login->account));
        return ClientSendPopup(connection, "already logged in", false);
    }
    // The order matters for the log as well: past this test the account name holds only letters,
    // digits and underscores, so later lines print it without Quoted. The version has had no such
    // test and is still quoted.
    if (!IsAllowedAccountName(login->account)) {
        Logs::Info("account name not allowed: " + Quoted(login->account));
        return ClientSendPopup(connection, "account name not allowed", true);
    }
    if (login->version != engine::Application::Version()) {
        Logs::Info("version mismatch: " + login->account + " expected:" + engine::Application::Version() +
                   " received: " + Quoted(login->version));
        return ClientSendPopup(connection, "outdated version", true);
    }
    const double now = engine::Time::UnscaledTime();
    const std::string address = connection.Address();
    // Failures are counted under the lower-case name, so changing the case of letters does not
    // begin a new count. This comes before the store is used, so a blocked client costs no
    // password hash.
    if (limits.Blocked(address, Lower(login->account), now)) {
        Logs::Warn("too many failed logins: " + login->account + " from " + address);
        return ClientSendPopup(connection, "too many attempts", true);
    }
    CharacterStore* store = Store();
    if (store == nullptr) {
        Logs::Error("The single server has no character store");
        return ClientSendPopup(connection, "invalid account", true);
    }
    // The mark is set before the work is queued, so a second login from this connection is refused
    // while the first is pending. OnAccountChecked takes it away, as does a disconnect or a server
    // stop.
    checking_.insert(id);
    const bool mayCreate = limits.MayCreate(address, now);
    std::weak_ptr<char> alive = alive_;
    // The worker function gets copies of the strings and never touches the manager, so limits is
    // read here, beforehand. The result function does use this, so it first tests the weak
    // pointer, which expires when the manager is destroyed. The login is copied because the local
    // one is gone by then.
    store->Worker()->Run<int>(
        [account = login->account, password = login->password, mayCreate] {
            return static_cast<int>(Database::CheckAccount(account, password, mayCreate));
        },
        [this, alive, id, login = *login, address](StoreResult<int> result) {
            if (alive.expired()) return;
            if (!result) {
                Logs::Error("The account check of " + login.account + " failed: " + result.Error().what());
                // A check that failed with an error is handled like a wrong password: the client
                // reads "invalid account", is disconnected, and the attempt counts as a failure.
                return OnAccountChecked(id, login, address, static_cast<int>(Database::AccountCheck::Invalid));
            }
            OnAccountChecked(id, login, address, result.Value());
        });
}

void NetworkManagerMMO::OnAccountChecked(std::uint32_t id, const LoginMsg& login, std::string address, int check) {
    if (checking_.erase(id) == 0) return;  // the connection went, or the server stopped
    GameMapNetworkManager* map = Map();
    NetworkConnection* connection = map && map->Server() ? map->Server()->Find(id) : nullptr;
    const double now = engine::Time::UnscaledTime();
    const auto result = static_cast<Database::AccountCheck>(check);
    // A new account counts toward its address's allowance and then goes on like a correct
    // password, so the first login with an unused name both creates the account and enters the
    // lobby.
    if (result == Database::AccountCheck::Created) limits.Created(address, now);
    if (connection == nullptr) return;
    if (result == Database::AccountCheck::Invalid) {
        limits.Failed(address, Lower(login.account), now);
        Logs::Info("invalid account or password for: " + login.account);
        return ClientSendPopup(*connection, "invalid account", true);
    }
    // This comes after the password check, so only a client with the right password learns that
    // the account is in use. The test and the lobby entry below happen in one call, so when two
    // connections log in to one account at once, the first to finish gets in and the second is
    // refused.
    if (AccountLoggedIn(login.account)) {
        Logs::Info("account already logged in: " + login.account);
        return ClientSendPopup(*connection, "already logged in", true);
    }
    Logs::Info("login successful: " + login.account);
    // The entry must exist before SendCharacters, which takes the account from it and does nothing
    // without one.
    lobby[id] = login.account;
    SendCharacters(id);
    // Hooks take a LoginMsg they may change, and the parameter is const. They share this copy, so
    // a change reaches later hooks and nothing else.
    LoginMsg message = login;
    Hooks(this, "OnServerLogin_", message);
}

void NetworkManagerMMO::SendCharacters(std::uint32_t id) {
    CharacterStore* store = Store();
    const auto entry = lobby.find(id);
    if (store == nullptr || entry == lobby.end()) return;
    std::weak_ptr<char> alive = alive_;
    using List = std::vector<std::pair<std::string, std::string>>;
    // The query runs on the worker with a copy of the account name. This same path serves the
    // first list after login and the refreshed list after a create or delete.
    store->Worker()->Run<List>([account = entry->second] { return Database::CharactersAndClassForAccount(account); },
                               [this, alive, id, account = entry->second](StoreResult<List> result) {
                                   if (alive.expired()) return;
                                   // While the query ran, the client may have left or its player
                                   // may have been spawned. The list is used only if this id is
                                   // still in the lobby under the same account.
                                   const auto now = lobby.find(id);
                                   if (now == lobby.end() || now->second != account) return;
                                   GameMapNetworkManager* map = Map();
                                   NetworkConnection* connection = map && map->Server() ? map->Server()->Find(id)
                                                                                        : nullptr;
                                   if (connection == nullptr) return;
                                   if (!result) {
                                       Logs::Error("Cannot read the characters of " + account + ": " +
                                                   result.Error().what());
                                       return ClientSendPopup(*connection, "characters not available", false);
                                   }
                                   CharactersAvailableMsg message;
                                   std::vector<std::string> names;
                                   for (const auto& [name, className] : result.Value()) {
                                       message.characters.push_back({name, className});
                                       names.push_back(name);
                                   }
                                   // The remembered names are replaced together with the sending
                                   // of the list, so an index from the client refers to the list
                                   // it was sent. If {A, B} was sent, index 1 is B; after A is
                                   // deleted and the new list goes out, B is index 0. A failed
                                   // query leaves the earlier list in force.
                                   shown_[id] = std::move(names);
                                   SendMessage(*connection, message);
                               });
}

std::optional<std::string> NetworkManagerMMO::CharacterAt(std::uint32_t id, std::int32_t index) const {
    const auto list = shown_.find(id);
    // The negative test comes before the cast, since -1 as an unsigned size would be a huge
    // number. A connection that has not been sent a list has no valid index.
    if (list == shown_.end() || index < 0 || static_cast<std::size_t>(index) >= list->second.size())
        return std::nullopt;
    return list->second[static_cast<std::size_t>(index)];
}

void NetworkManagerMMO::OnServerAddPlayer(NetworkConnection& connection, std::span<const std::uint8_t> payload) {
    Logs::Debug("OnServerAddPlayer extra");
    const auto request = ReadMessage<AddPlayerRequest>(payload);
    if (!request) {
        Logs::Info("missing extraMessageReader");
        return ClientSendPopup(connection, "missing parameter", false);
    }
    const std::uint32_t id = connection.Id();
    const auto entry = lobby.find(id);
    // The connection stays in the lobby while its player is built, so adding_ is what stops a
    // second select during that time. Create and delete requests use the same test.
    if (entry == lobby.end() || adding_.count(id) != 0) {
        Logs::Info("AddPlayer: not in lobby" + ConnectionText(connection));
        return ClientSendPopup(connection, "AddPlayer: not in lobby", false);
    }
    // This is a copy because OnPlayerAdded erases the lobby entry, and the name is still needed
    // for the log line at the end.
    const std::string account = entry->second;
    const auto name = CharacterAt(id, request->select.index);
    if (!name) {
        Logs::Info("invalid character index: " + account + " " + std::to_string(request->select.index));
        return ClientSendPopup(connection, "invalid character index", false);
    }
    Logs::Info(account + " selected player " + *name);
    auto* side = engine::SceneManager::FindObjectOfType<MapPlayerSide>();
    if (side == nullptr || side->Players() == nullptr || Map() == nullptr) {
        Logs::Error("The single server has no player side");
        return ClientSendPopup(connection, "character could not be loaded", false);
    }
    // The player side is told which character to use before the map is asked for a player, since
    // AddPlayer itself receives only the account.
    side->Players()->Choose(account, *name);
    // Both entries are written before AddPlayer so that OnPlayerAdded finds them even if the
    // player is added during that call. If AddPlayer refuses, they are taken back and the client
    // can choose again from the lobby.
    adding_.insert(id);
    selects_[id] = request->select;
    if (!Map()->AddPlayer(id, account, request->playerControllerId)) {
        adding_.erase(id);
        selects_.erase(id);
        return ClientSendPopup(connection, "character could not be loaded", false);
    }
    Logs::Info(account + "CharacterLoad OK");
}

void NetworkManagerMMO::OnPlayerAdded(std::uint32_t id, engine::GameObject& player) {
    // Only players requested through OnServerAddPlayer are handled. For any other, or if the
    // request was dropped by a disconnect, there is no entry and nothing is done.
    if (adding_.erase(id) == 0) return;
    const auto entry = lobby.find(id);
    std::string account = entry != lobby.end() ? entry->second : std::string();
    Logs::Info(account + "AddPlayerForConnection OK");
    GameMapNetworkManager* map = Map();
    NetworkConnection* connection = map && map->Server() ? map->Server()->Find(id) : nullptr;
    CharacterSelectMsg select = selects_[id];
    selects_.erase(id);
    // The hooks run while the connection is still in the lobby. The account and the selection are
    // local copies, so hooks may change them without touching the tables. Leaving the lobby
    // afterwards ends this connection's right to select, create or delete.
    if (connection != nullptr) Hooks(this, "OnServerAddPlayer_", account, player, *connection, select);
    lobby.erase(id);
    shown_.erase(id);
}

void NetworkManagerMMO::OnServerCharacterCreate(NetworkConnection& connection, std::span<const std::uint8_t> payload) {
    Logs::Info("OnServerCharacterCreate " + ConnectionText(connection));
    const std::uint32_t id = connection.Id();
    const auto entry = lobby.find(id);
    auto create = ReadMessage<CharacterCreateMsg>(payload);
    if (entry == lobby.end() || adding_.count(id) != 0) {
        Logs::Info("CharacterCreate: not in lobby");
        return ClientSendPopup(connection, "CharacterCreate: not in lobby", false);
    }
    if (!create) return ClientSendPopup(connection, "missing parameter", false);
    if (!IsAllowedCharacterName(create->name)) {
        Logs::Info("character name not allowed: " + Quoted(create->name));
        return ClientSendPopup(connection, "character name not allowed", false);
    }
    const std::vector<std::string> classes = GetPlayerClasses();
    std::optional<CharacterData> character;
    // The index picks a name from the configured classes: with three classes, 0 to 2 are valid and
    // 3 is refused. A class for which no template character can be made gets the same answer as a
    // bad index.
    if (create->classIndex >= 0 && static_cast<std::size_t>(create->classIndex) < classes.size())
        character = TemplatePlayerClasses().NewCharacter(classes[static_cast<std::size_t>(create->classIndex)]);
    if (!character) {
        Logs::Info("character invalid class: " + std::to_string(create->classIndex));
        return ClientSendPopup(connection, "character invalid class", false);
    }
    CharacterStore* store = Store();
    if (store == nullptr) return ClientSendPopup(connection, "character could not be saved", false);
    Logs::Info("creating character: " + create->name + " " + std::to_string(create->classIndex));
    // The template's values are kept except for these fields. The account comes from the lobby
    // entry, since the request carries only a name and a class index.
    character->name = create->name;
    character->account = entry->second;
    character->map = engine::SceneManager::ActiveSceneName();
    // Only x and y are taken from the start point. Without one, the template's own coordinates
    // stay.
    if (const auto start = GetStartPositionFor(character->className)) {
        character->x = start->x;
        character->y = start->y;
    }
    // The hooks run before the character is stored, so what they change in it is saved. The name
    // was checked above, and a hook that alters it does so after that check.
    Hooks(this, "OnServerCharacterCreate_", *create, *character);
    std::weak_ptr<char> alive = alive_;
    store->Create(std::move(*character), characterLimit,
                  [this, alive, id, name = create->name](StoreResult<CharacterCreateResult> result) {
                      if (alive.expired()) return;
                      GameMapNetworkManager* map = Map();
                      NetworkConnection* to = map && map->Server() ? map->Server()->Find(id) : nullptr;
                      if (to == nullptr) return;
                      if (!result) {
                          Logs::Error("Creating the character " + name + " failed: " + result.Error().what());
                          return ClientSendPopup(*to, "character could not be saved", false);
                      }
                      if (result.Value() == CharacterCreateResult::NameTaken) {
                          Logs::Info("character name already exists: " + name);
                          return ClientSendPopup(*to, "name already exists", false);
                      }
                      if (result.Value() == CharacterCreateResult::LimitReached) {
                          Logs::Info("character limit reached: " + name);
                          return ClientSendPopup(*to, "character limit reached", false);
                      }
                      // The new list also refreshes the remembered names, which makes the new
                      // character selectable. The refusals above leave the old list and its
                      // indexes as they were.
                      SendCharacters(id);
                  });
}

void NetworkManagerMMO::OnServerCharacterDelete(NetworkConnection& connection, std::span<const std::uint8_t> payload) {
    Logs::Info("OnServerCharacterDelete " + ConnectionText(connection));
    const std::uint32_t id = connection.Id();
    const auto entry = lobby.find(id);
    if (entry == lobby.end() || adding_.count(id) != 0) {
        Logs::Info("CharacterDelete: not in lobby: " + ConnectionText(connection));
        return ClientSendPopup(connection, "CharacterDelete: not in lobby", false);
    }
    auto request = ReadMessage<CharacterDeleteMsg>(payload);
    // The index is turned into a name at once, so the deletion works on that name even if a newer
    // list is sent before the worker gets to it.
    const auto name = request ? CharacterAt(id, request->index) : std::nullopt;
    if (!name) {
        Logs::Info("invalid character index: " + entry->second + " " +
                   (request ? std::to_string(request->index) : std::string("?")));
        return ClientSendPopup(connection, "invalid character index", false);
    }
    CharacterStore* store = Store();
    if (store == nullptr) return ClientSendPopup(connection, "character could not be deleted", false);
    Logs::Info("delete character: " + *name);
    std::weak_ptr<char> alive = alive_;
    store->Delete(entry->second, *name, [this, alive, id, name = *name, request = *request](StoreResult<bool> result) mutable {
        if (alive.expired()) return;
        if (!result) Logs::Error("Deleting the character " + name + " failed: " + result.Error().what());
        // Hooks run only if a character was really deleted. The list is sent in every case, so the
        // client's screen matches the database again after a failure too. The lambda is mutable
        // because the hooks take the request by non-const reference.
        if (result && result.Value()) Hooks(this, "OnServerCharacterDelete_", request);
        SendCharacters(id);
    });
}

void NetworkManagerMMO::OnServerDisconnect(NetworkConnection& connection) {
    Logs::Info("OnServerDisconnect " + ConnectionText(connection));
    // The hooks come first so that they can still find the account in the lobby. After that every
    // table drops the id, which also makes a pending account check for it end without effect.
    Hooks(this, "OnServerDisconnect_", connection);
    const std::uint32_t id = connection.Id();
    lobby.erase(id);
    shown_.erase(id);
    checking_.erase(id);
    adding_.erase(id);
    selects_.erase(id);
}

// ---- Client ----

void NetworkManagerMMO::StartHost() {
    // One host server at a time: hostServer_ is set from the start of the child until
    // StopHostServer, so a second call does nothing even if the client is not active yet.
    if (IsNetworkActive() || hostServer_) return;
    auto started = engine::process::Process::Start(
        engine::Paths::ExecutablePath(),
        {"-batchmode", "-kelLoadScene", engine::SceneManager::ActiveSceneName(), "-kelAssignedPort",
         std::to_string(networkPort)});
    if (!started.Ok()) {
        Logs::Error("The host cannot start its server: " + started.message);
        return ShowPopup("The server could not be started.");
    }
    hostServer_ = std::make_unique<engine::process::Process>(std::move(started.process));
    Logs::Info("host: started its server, process " + std::to_string(hostServer_->Pid()));
    networkAddress = "127.0.0.1";
    StartClient();  // the connection attempts last until the server listens
}

void NetworkManagerMMO::StopHostServer() {
    if (!hostServer_) return;
    // It saves its players and quits; its exit is collected by a later frame.
    if (!hostServer_->TryWait()) hostServer_->Kill(SIGTERM);
    endingServers_.push_back(std::move(hostServer_));
}

void NetworkManagerMMO::StartClient() {
    GameClientPort* port = Port();
    GameMapNetworkManager* map = Map();
    if (port == nullptr || map == nullptr) return Logs::Error("The single-server client needs a game client port");
    if (IsClientActive()) return;
    engine::net::NetworkClient& client = port->Client();
    // If the port died without StopClient, the handlers and subscriptions of the earlier start are
    // still in place. Registering them again would make each event arrive twice, and the old
    // tokens would be lost.
    if (!clientStarted_) {
        client.Handlers().Register(CharactersAvailableMsg::MsgId,
                                   [this](NetworkConnection&, std::span<const std::uint8_t> p) {
                                       OnClientCharactersAvailable(p);
                                   });
        client.Handlers().Register(ErrorMsg::MsgId,
                                   [this](NetworkConnection&, std::span<const std::uint8_t> p) {
                                       OnClientReceivePopup(p);
                                   });
        connectedToken_ = client.Connected.Subscribe([this](NetworkConnection& c) { OnClientConnect(c); });
        clientGoneToken_ = client.Disconnected.Subscribe([this](NetworkConnection& c) { OnClientDisconnect(c); });
    }
    clientStarted_ = true;
    clientReady_ = false;
    loginPending_ = false;
    stopping_ = false;
    charactersAvailableMsg.reset();
    // The digest takes a while (10000 rounds): it is made on a thread of its own while
    // the connection is made.
    digest_ = std::async(std::launch::async, [account = loginAccount, password = loginPassword] {
        return PasswordDigest(account, password);
    });
    // The map's client side is set up before connecting, so it is in place when the first message
    // arrives. If the connection cannot even be attempted, StopClient removes everything
    // registered above.
    map->StartClient(client);
    port->Connect(networkAddress, networkPort);
    if (!port->IsActive()) StopClient();
}

void NetworkManagerMMO::StopClient() {
    if (!clientStarted_) return;
    GameClientPort* port = Port();
    GameMapNetworkManager* map = Map();
    // Set before the port is stopped, so that a disconnect raised by the stop is taken as intended
    // and OnClientDisconnect shows no "Disconnected." popup. StartClient clears it again.
    stopping_ = true;
    if (map != nullptr) map->StopClient();
    if (port != nullptr) {
        port->Stop();
        engine::net::NetworkClient& client = port->Client();
        client.Handlers().Unregister(CharactersAvailableMsg::MsgId);
        client.Handlers().Unregister(ErrorMsg::MsgId);
        client.Connected.Unsubscribe(connectedToken_);
        client.Disconnected.Unsubscribe(clientGoneToken_);
    }
    clientStarted_ = false;
    clientReady_ = false;
    loginPending_ = false;
    // Destroying a future made by std::async waits for its thread, so stopping during the digest
    // holds the main loop until the digest is finished.
    digest_.reset();
    StopHostServer();
}

void NetworkManagerMMO::OnClientConnect(NetworkConnection& connection) {
    Logs::Info("OnClientConnect");
    // The flag is set first because SendLogin does nothing without it. If the digest is not ready,
    // the login goes out from a later Update, so the hooks below may run before it is sent.
    loginPending_ = true;
    SendLogin();
    Hooks(this, "OnClientConnect_", connection);
}

void NetworkManagerMMO::SendLogin() {
    // Waiting zero seconds only asks whether the digest is ready; calling get without this test
    // would block the main loop. A future gives its value once, so it is dropped right after, and
    // that also stops Update from trying again.
    if (!loginPending_ || !digest_ ||
        digest_->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const std::string digest = digest_->get();
    digest_.reset();
    loginPending_ = false;
    Send(LoginMsg::MsgId, engine::NetWrite(LoginMsg{loginAccount, digest, engine::Application::Version()}));
    Logs::Info("login message was sent");
    // This records that the login was sent, not that it was accepted. IsConnecting turns false and
    // IsClientConnected true here; acceptance shows as a character list arriving.
    clientReady_ = true;
}

void NetworkManagerMMO::OnClientCharactersAvailable(std::span<const std::uint8_t> payload) {
    auto message = ReadMessage<CharactersAvailableMsg>(payload);
    if (!message) return Logs::Warn("A malformed character list from the server");
    // Hooks are given the stored message itself, so their changes are what later readers of
    // charactersAvailableMsg see. A malformed message leaves the previous list untouched.
    charactersAvailableMsg = *message;
    Logs::Info("characters available:" + std::to_string(message->characters.size()));
    Hooks(this, "OnClientCharactersAvailable_", *charactersAvailableMsg);
}

void NetworkManagerMMO::OnClientReceivePopup(std::span<const std::uint8_t> payload) {
    const auto message = ReadMessage<ErrorMsg>(payload);
    if (!message) return Logs::Warn("A malformed error message from the server");
    Logs::Info("OnClientReceivePopup: " + Quoted(message->text));
    ShowPopup(message->text);
    if (message->causesDisconnect)
        if (GameClientPort* port = Port()) port->Stop();  // the host's server stops with the client
}

void NetworkManagerMMO::OnClientDisconnect(NetworkConnection& connection) {
    Logs::Info("OnClientDisconnect");
    // The popup appears only for a connection lost from outside. StopClient then clears the client
    // state, so the hooks below find IsClientActive false and the digest gone.
    if (!stopping_) ShowPopup("Disconnected.");
    StopClient();
    Hooks(this, "OnClientDisconnect_", connection);
}

void NetworkManagerMMO::ShowPopup(const std::string& text) {
    if (uiPopup != nullptr) uiPopup->Show(text);
}

void NetworkManagerMMO::Send(std::uint16_t type, const std::vector<std::uint8_t>& payload) {
    GameClientPort* port = Port();
    // A message without a live connection is dropped silently, so callers need no check of their
    // own, but they also get no sign that nothing was sent.
    if (port == nullptr || port->Client().Connection() == nullptr) return;
    port->Client().Connection()->Send(type, payload);
}

void NetworkManagerMMO::SendSelect(std::int32_t index) {
    // The index counts in the last list received, which the server keeps as shown_ for this
    // connection. The leading 0 is the player controller id that the server passes on to
    // AddPlayer.
    Send(AddPlayerRequest::MsgId, engine::NetWrite(AddPlayerRequest{0, CharacterSelectMsg{index}}));
}

void NetworkManagerMMO::SendDelete(std::int32_t index) {
    Send(CharacterDeleteMsg::MsgId, engine::NetWrite(CharacterDeleteMsg{index}));
}

void NetworkManagerMMO::SendCreate(const std::string& name, std::int32_t classIndex) {
    // The server looks classIndex up in its own GetPlayerClasses, so the client's list of classes
    // must have the same order. The name is checked by the server, not here.
    Send(CharacterCreateMsg::MsgId, engine::NetWrite(CharacterCreateMsg{name, classIndex}));
}

}  // namespace zarvo
