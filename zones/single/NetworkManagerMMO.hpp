#pragma once
// The single-server path's network manager: one game server that logs its clients in
// itself, keeps their accounts and characters in the game database and plays them,
// without master, rooms or other map servers; and the client end that drives it from the
// login and character screens. It works through the scene's map network manager
// (GameMapNetworkManager with startOnCreation off: spawning, replication, the players'
// saves at leave and autosave), its player side (MapPlayerSide with installAtCreation
// off) and its GameClientPort. Messages: zones/single/SingleMessages.hpp.
//
// Server (StartServer; a headless process starts it at the first frame):
//   Port      networkPort (or -kelAssignedPort) on bindAddress, loopback by default: the
//             login sends a password digest that a listener could replay, so another
//             address needs -kelListenIp (or the scene's bindAddress) and logs a warning
//   Login     1000, refused with the disconnect flag (the server then closes the
//             connection itself), in this order: "account name not allowed", "outdated
//             version", "too many attempts" (LoginLimits: failures per address and per
//             account, new accounts per address), "invalid account" (wrong password,
//             banned, or an unknown name once the address may create no more), "already
//             logged in" (in the lobby or playing). The account check (a password hash
//             and SQL) runs on the database worker. A 1000 from a connection that is
//             logged in already is answered "already logged in" and changes nothing.
//             Success puts the connection into `lobby` and sends its characters (2001).
//   Select    the add-player request (1001 with the index of the last list sent):
//             "missing parameter", "AddPlayer: not in lobby", "invalid character index";
//             the character is built by the player side and the connection leaves the
//             lobby once its player is spawned
//   Create    1003: "CharacterCreate: not in lobby", "character name not allowed",
//             "character invalid class", then in one transaction "name already exists"
//             and "character limit reached" (characterLimit, this path's own); the new
//             character is stored on this map at its class's start position
//   Delete    1002: "CharacterDelete: not in lobby", "invalid character index"
//   Disconnect the map network manager saves the player (a failed save is rolled back
//             and logged, and the disconnect goes on); the connection leaves the lobby
//   Saves     every saveInterval seconds all players ("saved N player(s)")
// Refusals after login keep the connection. Every logged text from a client is escaped.
//
// Client (StartClient): connects to networkAddress, sends LoginMsg with loginAccount and
// the PBKDF2 digest of loginPassword (computed off the main loop), keeps the last list in
// charactersAvailableMsg and shows every ErrorMsg in uiPopup, then stops on a
// disconnecting one. StartHost runs the server on this machine for this client: as a
// child process of this executable on this scene and port (-batchmode), since a client in
// the server's own process would make a second copy of every object the server spawns;
// stopping the client stops that server too (SIGTERM: it saves its players and quits).
//
// Main loop only. One manager per process (Singleton).
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/net/NetworkConnection.hpp"
#include "zones/single/LoginLimits.hpp"
#include "zones/single/SingleMessages.hpp"

namespace engine::net {
class NetworkClient;
}
namespace engine::process {
class Process;
}

namespace zarvo {

class CharacterStore;
class GameClientPort;
class GameMapNetworkManager;
class MapPlayerSide;
class UIPopup;
struct CharacterData;

class NetworkManagerMMO : public engine::Component {
public:
    struct ServerInfo {
        std::string name;
        std::string ip;
    };

    // Connections logged in and without a player yet, with their account names.
    std::map<std::uint32_t, std::string> lobby;
    UIPopup* uiPopup = nullptr;  // the scene's first when unset
    std::string loginAccount;
    std::string loginPassword;
    std::vector<ServerInfo> serverList{{"Local", "127.0.0.1"}};
    std::int32_t characterLimit = 4;
    std::int32_t characterNameMaxLength = 16;
    std::int32_t accountMaxLength = 16;
    double saveInterval = 60;  // seconds
    std::optional<single::CharactersAvailableMsg> charactersAvailableMsg;
    // The server the client connects to (the server list's choice sets it) and the port.
    std::string networkAddress = "127.0.0.1";
    std::int32_t networkPort = 7777;
    // The address the server listens on.
    std::string bindAddress = "127.0.0.1";
    single::LoginLimits limits;

    NetworkManagerMMO();
    ~NetworkManagerMMO() override;
    static NetworkManagerMMO* Singleton();

    // At most maxLength UTF-16 units of [a-zA-Z0-9_], at least one.
    static bool IsAllowedAccountName(std::string_view account, std::int32_t maxLength);
    bool IsAllowedAccountName(std::string_view account) const {
        return IsAllowedAccountName(account, accountMaxLength);
    }
    // 3 to maxLength UTF-16 units of Latin letters, digits and Hangul syllables.
    static bool IsAllowedCharacterName(std::string_view name, std::int32_t maxLength);
    bool IsAllowedCharacterName(std::string_view name) const {
        return IsAllowedCharacterName(name, characterNameMaxLength);
    }
    // The digest the client sends for a password: 40 upper-case hex digits.
    static std::string PasswordDigest(std::string_view account, std::string_view password);

    // Server: sends an ErrorMsg; with `disconnect` the connection is closed after it.
    void ClientSendPopup(engine::net::NetworkConnection& connection, const std::string& text, bool disconnect);
    bool AccountLoggedIn(const std::string& account) const;
    // The names of the spawnable player classes, in configuration order.
    std::vector<std::string> GetPlayerClasses() const;
    std::optional<engine::Vector3> GetStartPositionFor(const std::string& className) const;
    void SavePlayers();
    void Quit();

    // The character store in use: the scene's player side's unless one is given.
    void UseStore(std::shared_ptr<CharacterStore> store) { store_ = std::move(store); }

    void StartServer();
    void StopServer();
    void StartClient();
    void StartHost();
    void StopClient();
    bool IsServerActive() const;
    bool IsClientActive() const;
    // The client is active and has not sent its login yet.
    bool IsConnecting() const { return IsClientActive() && !clientReady_; }
    // The client is connected and has sent its login.
    bool IsClientConnected() const { return IsClientActive() && clientReady_; }
    bool IsNetworkActive() const { return IsServerActive() || IsClientActive(); }
    bool HasLocalPlayer() const;

    // Client: the character screens' requests.
    void SendSelect(std::int32_t index);
    void SendDelete(std::int32_t index);
    void SendCreate(const std::string& name, std::int32_t classIndex);

    // The hook groups' samples (methods named with these prefixes run in turn).
    void OnServerLogin_Example(single::LoginMsg&) {}
    void OnClientCharactersAvailable_Example(single::CharactersAvailableMsg&) {}
    void OnServerCharacterCreate_Example(single::CharacterCreateMsg&, CharacterData&) {}
    void OnServerCharacterDelete_Example(single::CharacterDeleteMsg&) {}
    void OnStart_Example() {}
    void OnStartServer_Example() {}
    void OnStopServer_Example() {}
    void OnClientConnect_Example(engine::net::NetworkConnection&) {}
    void OnServerAddPlayer_Example(std::string&, engine::GameObject&, engine::net::NetworkConnection&,
                                   single::CharacterSelectMsg&) {}
    void OnServerDisconnect_Example(engine::net::NetworkConnection&) {}
    void OnClientDisconnect_Example(engine::net::NetworkConnection&) {}
    static void RegisterHooks();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    GameMapNetworkManager* Map() const;
    GameClientPort* Port() const;
    CharacterStore* Store() const;
    std::int32_t ListenPort() const;

    void OnServerLogin(engine::net::NetworkConnection& connection, std::span<const std::uint8_t> payload);
    void OnAccountChecked(std::uint32_t connection, const single::LoginMsg& login, std::string address, int check);
    void OnServerAddPlayer(engine::net::NetworkConnection& connection, std::span<const std::uint8_t> payload);
    void OnServerCharacterCreate(engine::net::NetworkConnection& connection, std::span<const std::uint8_t> payload);
    void OnServerCharacterDelete(engine::net::NetworkConnection& connection, std::span<const std::uint8_t> payload);
    void OnServerDisconnect(engine::net::NetworkConnection& connection);
    void OnPlayerAdded(std::uint32_t connection, engine::GameObject& player);
    void SendCharacters(std::uint32_t connection);
    // The name at `index` of the list last sent to the connection, or none.
    std::optional<std::string> CharacterAt(std::uint32_t connection, std::int32_t index) const;

    void OnClientConnect(engine::net::NetworkConnection& connection);
    void SendLogin();
    void OnClientCharactersAvailable(std::span<const std::uint8_t> payload);
    void OnClientReceivePopup(std::span<const std::uint8_t> payload);
    void OnClientDisconnect(engine::net::NetworkConnection& connection);
    void ShowPopup(const std::string& text);
    void Send(std::uint16_t type, const std::vector<std::uint8_t>& payload);

    // The lists last sent, by connection: what the indexes of 1001 and 1002 name.
    std::map<std::uint32_t, std::vector<std::string>> shown_;
    std::set<std::uint32_t> checking_;  // logins whose account check runs
    std::set<std::uint32_t> adding_;    // select requests whose player is being built
    std::map<std::uint32_t, single::CharacterSelectMsg> selects_;
    void StopHostServer();

    std::shared_ptr<CharacterStore> store_;
    std::unique_ptr<engine::process::Process> hostServer_;
    std::vector<std::unique_ptr<engine::process::Process>> endingServers_;
    std::optional<std::future<std::string>> digest_;
    bool loginPending_ = false;
    bool clientReady_ = false;
    bool clientStarted_ = false;
    bool stopping_ = false;
    double nextSave_ = 0;
    std::uint64_t disconnectedToken_ = 0, addedToken_ = 0, connectedToken_ = 0, clientGoneToken_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
