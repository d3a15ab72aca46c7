#pragma once
// The headless client bot (`-kelBot NAME`): plays a player's road against a running master
// and its map servers, one step at a time on the frame loop (BotRoad), and prints one line
// per step ("bot: logged in as NAME"). The road:
//   connect    the master's WebSocket (-kelMasterIp, -kelMasterPort)
//   log in     as NAME with -kelBotPassword (else the sample's default); an unknown
//              account is registered first
//   character  the account's characters (1007); a character NAME of -kelBotClass
//              (default Warrior) is created when it has none (1005)
//   enter      the world with the first character (1003)
//   map scene  as a client does after entering: the loading scene fetches the one-time map
//              access (1002) and loads the access's map scene (with its navigation), whose
//              room connector connects to the map server (over WebSocket with -kelWebgl,
//              as the game client's connection does) and presents the token (3000);
//              the scene's network manager asks for the player once the room admitted it
//   map server waits for the game connection
//   player     waits for the player object this client owns
//   arm        puts on the weapon the new character carries (skills may need one)
//   trade      with -kelBotTradeWith PARTNER only: meets the partner bot where both
//              spawned; the name that sorts first invites and offers its stack of health
//              potions, the other accepts; both lock and accept (-kelBotTrades N: N times,
//              the giver changing each time)
//   walk       a navigation command a few units away, until the player moved
//   travel home only on a map other than the start scene: back there first
//   travel     walks into the map's portal to another map: the map server disconnects the
//              client once the master granted the travel, the connector falls back to the
//              loading scene, which takes the next map's access and loads that map
//   fight      the nearest living monster: target, skill 0, until it is dead
//   loot       takes the body's gold and items
//   travel back the same through that map's portal
//   log out    leaves the map server and logs out at the master
// Exit code (ExitCode): 0 once the road was played, 1 when a step failed or timed out
// (the line "bot: stopped at STEP: REASON" names it), 2 when the process was stopped
// first. The password is never printed. Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace zarvo {

struct BotSettings {
    std::string name;
    std::string password;
    std::string className = "Warrior";
    std::string tradeWith;    // a second bot to trade with at the start; none: no trade
    std::int32_t trades = 1;  // how many times, the giver changing each time
    std::string masterIp = "127.0.0.1";
    std::int32_t masterPort = 5000;

    // The default password of the sample's bots; a setting, overridden by -kelBotPassword.
    static constexpr const char* kSamplePassword = "zarvo-bot-sample";
    // From the command line: -kelBot NAME [-kelBotPassword P] [-kelBotClass C] [-kelBotTradeWith PARTNER
    // [-kelBotTrades N]] [-kelMasterIp IP] [-kelMasterPort PORT].
    // None without -kelBot.
    static std::optional<BotSettings> FromCommandLine();
};

class ClientBot : public engine::Component {
public:
    ClientBot();
    ~ClientBot() override;

    // Makes the bot's object, kept across scene loads, and starts its road.
    static void Launch(BotSettings settings);
    // Whether a bot was launched in this process, and its exit code.
    static bool Launched();
    static int ExitCode();

    void Configure(BotSettings settings) { settings_ = std::move(settings); }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct State;
    void BuildRoad();
    BotSettings settings_;
    std::unique_ptr<State> state_;
    double closingUntil_ = 0;
    bool quitting_ = false;
};

}  // namespace zarvo
