#include "bot/ClientBot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include "bot/BotRoad.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkStartPosition.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/time/Time.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/VantricRoomConnector.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "player/Player.hpp"
#include "player/travel/TeleportPortal.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "replication/PlayerRemotes.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/Monster.hpp"
#include "world/drops/GroundDrop.hpp"
#include "world/items/EquipmentItem.hpp"
#include "zones/GameRequest.hpp"

namespace zarvo {
namespace {

using engine::net::NetworkIdentity;
namespace wire = player_wire;

bool g_launched = false;
int g_exitCode = 2;  // stopped before the road ended

// Seconds between repeated commands of a step that waits for the world to change.
constexpr double kCommandInterval = 1.0;
// How far the walk goes, and how far the player must have moved for it to count.
constexpr float kWalkDistance = 3.0f;
constexpr float kWalkMoved = 0.5f;
// How far from the player the loot step looks for drops.
constexpr float kLootRadius = 6.0f;
// How long the loot step waits for drops to show before it takes the ground as empty.
constexpr double kLootWait = 3.0;
// How long the player may walk towards one drop before it is left where it lies.
constexpr double kLootReach = 8.0;
// What the giver of a trade between two bots offers: its whole stack of it.
constexpr const char* kTradedItem = "체력 물약";
// How long a finished bot waits for its map connection to close.
constexpr double kClosingSeconds = 2.0;

void Print(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

engine::Vector2 Flat(engine::Vector3 p) { return {p.x, p.y}; }
float Distance(engine::Vector2 a, engine::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
std::string Text(engine::Vector2 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

}  // namespace

std::optional<BotSettings> BotSettings::FromCommandLine() {
    using engine::Application;
    const auto name = Application::ArgumentValue("-kelBot");
    if (!name) return std::nullopt;
    BotSettings settings;
    settings.name = *name;
    settings.password = Application::ArgumentValue("-kelBotPassword").value_or(kSamplePassword);
    if (auto className = Application::ArgumentValue("-kelBotClass")) settings.className = *className;
    if (auto partner = Application::ArgumentValue("-kelBotTradeWith")) settings.tradeWith = *partner;
    if (auto trades = Application::ArgumentValue("-kelBotTrades")) {
        std::int32_t n = 0;
        const auto [end, error] = std::from_chars(trades->data(), trades->data() + trades->size(), n);
        if (error == std::errc() && end == trades->data() + trades->size() && n >= 1)
            settings.trades = n;
        else
            Print("bot: -kelBotTrades wants a whole number of at least 1, not '" + *trades + "'; trading once");
    }
    const KelArgs& args = Kel::Args();
    if (args.MasterIp) settings.masterIp = *args.MasterIp;
    settings.masterPort = args.MasterPort;
    return settings;
}

// Everything the road touches; callbacks hold it weakly, so an answer that arrives after
// the bot is gone touches nothing.
struct ClientBot::State {
    explicit State(BotSettings s, GameClientPort& gamePort)
        : settings(std::move(s)),
          road(Print),
          master(Kel::Connection()),
          auth(master, []() -> KelSecurity& { return Kel::Security(); }),
          port(gamePort) {}

    BotSettings settings;
    BotRoad road;
    std::shared_ptr<IClientSocket> master;
    KelAuthClient auth;
    GameClientPort& port;  // the game connection the map scenes' managers drive
    bool loggedIn = false, leaving = false;
    bool answered = false;  // the running step's request was answered
    std::string character, enteredScene, fromScene;
    std::uint32_t playerId = 0, monsterId = 0;
    std::string monsterName;
    engine::Vector2 walkFrom{}, portalAt{};
    double nextCommand = 0;
    bool skipTravel = false;
    bool traded = false;              // the trade step saw its trade start
    std::int32_t potionsBefore = 0;   // at the trade's start
    std::int32_t potionsCarried = 0;  // at the log-out
    std::int64_t goldBefore = 0;
    double lootFrom = 0, lootTargetSince = 0;
    std::uint32_t lootTarget = 0;
    std::set<std::uint32_t> lootLeft;  // drops given up on

    static std::string ActiveScene() { return engine::SceneManager::ActiveSceneName(); }
    static const GameConfig& Config() { return *GameConfig::Instance(); }
    static bool IsMapScene(const std::string& scene) {
        const auto maps = Config().MapScenes();
        return std::find(maps.begin(), maps.end(), scene) != maps.end();
    }

    // The game's objects as this client has them (the active map scene's manager reads them).
    Player* FindPlayer() const { return Find<Player>(playerId); }
    Monster* FindMonster() const { return Find<Monster>(monsterId); }
    template <class T>
    T* Find(std::uint32_t netId) const {
        engine::net::ClientObjects* objects = engine::net::NetworkSides::Current().clientObjects;
        if (!objects || netId == 0) return nullptr;
        NetworkIdentity* identity = objects->Find(netId);
        return identity ? identity->GetComponent<T>() : nullptr;
    }
    // Whether the command interval passed (and restarts it).
    bool CommandDue() {
        const double now = engine::Time::RealtimeSinceStartup();
        if (now < nextCommand) return false;
        nextCommand = now + kCommandInterval;
        return true;
    }
    // The active map's portal to another map (its position is the scene's, as the map
    // server has it).
    static const TeleportPortal* PortalToAnotherMap() {
        for (const TeleportPortal* portal : engine::SceneManager::FindObjectsOfType<TeleportPortal>())
            if (!portal->map.empty() && portal->map != ActiveScene()) return portal;
        return nullptr;
    }
    // The first weapon among the slots; none when they hold none.
    static const ItemSlot* Weapon(std::span<const ItemSlot> slots) {
        for (const ItemSlot& slot : slots) {
            const auto* data = slot.amount > 0 ? dynamic_cast<const EquipmentItem*>(slot.item.data()) : nullptr;
            if (data && data->category.starts_with("Weapon")) return &slot;
        }
        return nullptr;
    }
    // The partner's player as this client has it; none while out of sight.
    Player* FindPartner() const {
        engine::net::ClientObjects* objects = engine::net::NetworkSides::Current().clientObjects;
        for (Player* player : engine::SceneManager::FindObjectsOfType<Player>()) {
            auto* identity = player->GetComponent<NetworkIdentity>();
            if (identity && objects && objects->Find(identity->NetId()) == identity &&
                player->Owner().Name() == settings.tradeWith)
                return player;
        }
        return nullptr;
    }
    // How many of the traded item the slots hold, and the first slot that holds it.
    static std::int32_t Count(const std::vector<ItemSlot>& slots, std::int32_t* first = nullptr) {
        std::int32_t count = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].amount <= 0 || slots[i].item.name() != kTradedItem) continue;
            if (first && count == 0) *first = static_cast<std::int32_t>(i);
            count += slots[i].amount;
        }
        return count;
    }
    // Picks the nearest living monster this client has; false when it sees none.
    bool PickNearestMonster(engine::Vector2 from) {
        float best = std::numeric_limits<float>::max();
        for (Monster* monster : engine::SceneManager::FindObjectsOfType<Monster>()) {
            auto* identity = monster->GetComponent<NetworkIdentity>();
            if (!identity || identity->NetId() == 0 || monster->health() <= 0) continue;
            const float d = Distance(from, Flat(monster->Owner().Position()));
            if (d < best) {
                best = d;
                monsterId = identity->NetId();
                monsterName = monster->Owner().Name();
            }
        }
        return monsterId != 0;
    }
    // The active map's start position (the origin without one).
    static engine::Vector2 StartPoint() {
        const auto& starts = engine::net::NetworkStartPosition::All();
        return starts.empty() ? engine::Vector2{} : Flat(starts.front()->Owner().Position());
    }
    // A client that fell back to the main scene lost its map and has no access to another.
    bool FellBack() const { return ActiveScene() == Config().mainScene; }

    // Logs in; an account the master does not know is registered once, then logged in.
    void LogIn(bool registered) {
        answered = false;
        auth.LogIn(
            settings.name, settings.password,
            [this, registered](const std::shared_ptr<const AccountInfoPacket>& account,
                               const std::optional<std::string>& error) {
                if (account) {
                    loggedIn = answered = true;
                    return Print("bot: logged in as " + settings.name);
                }
                if (registered) return road.Fail("log-in refused: " + error.value_or("(no text)"));
                Register(error.value_or("(no text)"));
            },
            master);
    }
    void Register(const std::string& refusal) {
        const StringDictionary data{
            {"username", settings.name}, {"password", settings.password}, {"email", settings.name + "@bot.invalid"}};
        auth.Register(
            data,
            [this, refusal](bool ok, const std::optional<std::string>& text) {
                if (!ok)
                    return road.Fail("log-in refused: " + refusal +
                                     "; registration refused: " + text.value_or("(no text)"));
                Print("bot: registered " + settings.name);
                LogIn(true);
            },
            master);
    }

    // The owned player of the active map scene, once it spawned.
    StepState WaitForPlayer() {
        playerId = 0;
        engine::net::ClientObjects* objects = engine::net::NetworkSides::Current().clientObjects;
        if (!objects || !IsMapScene(ActiveScene())) return StepState::Running;
        for (Player* player : engine::SceneManager::FindObjectsOfType<Player>()) {
            auto* identity = player->GetComponent<NetworkIdentity>();
            if (!identity || !identity->IsOwned() || objects->Find(identity->NetId()) != identity) continue;
            playerId = identity->NetId();
            Print("bot: player " + settings.name + " spawned at " + Text(Flat(player->Owner().Position())) + " on " +
                  ActiveScene());
            return StepState::Done;
        }
        return StepState::Running;
    }

    // Leaves the map scene's connector nowhere to go once the game connection closes.
    static void KeepScene() {
        for (auto* connector : engine::SceneManager::FindObjectsOfType<VantricRoomConnector>())
            connector->DisconnectedScene.clear();
    }
};

ClientBot::ClientBot() = default;
ClientBot::~ClientBot() = default;

void ClientBot::Launch(BotSettings settings) {
    g_launched = true;
    engine::GameObject& object = engine::GameObject::Create("ClientBot");
    engine::SceneManager::DontDestroyOnLoad(object);
    object.AddComponent<ClientBot>().Configure(std::move(settings));
}

bool ClientBot::Launched() { return g_launched; }
int ClientBot::ExitCode() { return g_exitCode; }

void ClientBot::Start() {
    RegisterWorldRemotes();
    RegisterPlayerRemotes();
    // What a client's main scene holds: the game's configuration (kept across scene loads,
    // it registers the templates the map server spawns from) and the game connection that
    // the map scenes' network managers drive.
    std::string error;
    if (!GameConfig::Instance() && !engine::SceneReader::Instantiate("GameConfig", {}, error))
        Print("bot: no game configuration: " + error);
    engine::GameObject& client = engine::GameObject::Create("GameClient");
    engine::SceneManager::DontDestroyOnLoad(client);
    state_ = std::make_unique<State>(settings_, client.AddComponent<GameClientPort>());
    if (!GameConfig::Instance()) return state_->road.Fail("no game configuration");
    BuildRoad();
}

void ClientBot::OnDestroy() { state_.reset(); }

void ClientBot::Update() {
    if (!state_ || quitting_) return;
    State& s = *state_;
    if (s.loggedIn && !s.leaving && !s.master->IsConnected()) s.road.Fail("the master connection ended");
    if (!s.road.Finished() && s.loggedIn && s.FellBack())
        s.road.Fail("the client fell back to the main scene: no map to enter");
    s.road.Update(engine::Time::RealtimeSinceStartup());
    if (!s.road.Finished()) return;
    // A road that stopped on a map leaves it cleanly first, so that the map server frees
    // the character at once rather than after the connection's time-out.
    if (s.port.IsConnected()) {
        if (closingUntil_ == 0) {
            closingUntil_ = engine::Time::RealtimeSinceStartup() + kClosingSeconds;
            State::KeepScene();
            s.port.Stop();
        }
        if (engine::Time::RealtimeSinceStartup() < closingUntil_) return;
    }
    // The state stays until the object goes with the process: an answer that comes in the
    // last frame still finds it (and a finished road ignores it).
    quitting_ = true;
    g_exitCode = s.road.Succeeded() ? 0 : 1;
    engine::Application::RequestQuit();
}

void ClientBot::BuildRoad() {
    State& s = *state_;
    BotRoad& road = s.road;
    const std::string& name = s.settings.name;
    // A step that sends one request and is done when its answer was taken.
    const auto answered = [&s] { return s.answered ? StepState::Done : StepState::Running; };

    road.Add({"connect", 15, [&s] { s.master->Connect(s.settings.masterIp, s.settings.masterPort); },
              [&s, &road] {
                  if (s.master->IsConnected()) {
                      Print("bot: connected to master " + s.settings.masterIp + ":" +
                            std::to_string(s.settings.masterPort));
                      return StepState::Done;
                  }
                  if (!s.master->IsConnecting()) road.Fail("cannot reach the master");
                  return StepState::Running;
              }});

    road.Add({"log in", 60, [&s] { s.LogIn(false); }, answered});

    road.Add({"character", 30,
              [&s, &road, name] {
                  s.answered = false;
                  SendGameRequest<GameOpCodes::PlayerGetCharacters>(
                      *s.master, NoBody{}, [&s, &road, name](const GameAnswer<GameOpCodes::PlayerGetCharacters>& list) {
                          if (!list.body) return road.Fail("no character list: " + list.text);
                          const auto& characters = list.body->Characters;
                          if (!characters.empty()) {
                              // The account's selected character, else its first.
                              s.character = characters.front().Name;
                              for (const auto& c : characters)
                                  if (c.Name == list.body->SelectedCharacterId) s.character = c.Name;
                              s.answered = true;
                              return Print("bot: character " + s.character);
                          }
                          SendGameRequest<GameOpCodes::PlayerCreateCharacter>(
                              *s.master, CharacterCreatePacket{s.settings.className, name},
                              [&s, &road, name](const GameAnswer<GameOpCodes::PlayerCreateCharacter>& made) {
                                  if (made.status != ResponseStatus::Success)
                                      return road.Fail("character not created: " + made.text);
                                  s.character = name;
                                  s.answered = true;
                                  Print("bot: created character " + name + " (" + s.settings.className + ")");
                              });
                      });
              },
              answered});

    road.Add({"enter world", 30,
              [&s, &road] {
                  s.answered = false;
                  SendGameRequest<GameOpCodes::EnterMapRequest>(
                      *s.master, s.character, [&s, &road](const GameAnswer<GameOpCodes::EnterMapRequest>& entered) {
                          if (!entered.body) return road.Fail("entering refused: " + entered.text);
                          s.answered = true;
                          s.enteredScene = entered.body->SceneName;
                          Print("bot: entering the world on " + entered.body->SceneName);
                      });
              },
              answered});

    // As the character screen does after entering: the loading scene fetches the map
    // access (1002) and loads its map scene, whose connector connects to the map server
    // with the token; the scene's network manager asks for the player once admitted.
    road.Add({"map scene", 30,
              [&s, &road] {
                  std::string error;
                  if (!engine::SceneManager::LoadScene(State::Config().loadingScene, &error))
                      road.Fail("cannot load the loading scene: " + error);
              },
              [&s] {
                  if (!State::IsMapScene(State::ActiveScene())) return StepState::Running;
                  Print("bot: loaded map scene " + State::ActiveScene());
                  return StepState::Done;
              }});

    road.Add({"map server", 20, nullptr, [&s] {
                  if (!s.port.IsConnected()) return StepState::Running;
                  Print("bot: connected to map server " + s.port.Address() + ":" + std::to_string(s.port.Port()));
                  return StepState::Done;
              }});

    road.Add({"player", 20, nullptr, [&s] { return s.WaitForPlayer(); }});

    // Skills that need a weapon are cast only with one worn: a new character carries its
    // class's weapon in the inventory, which the bot puts on.
    road.Add({"arm", 15, [&s] { s.nextCommand = 0; },
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone"), StepState::Running;
                  if (const ItemSlot* weapon = State::Weapon(player->equipment())) {
                      Print("bot: armed with " + weapon->item.name());
                      return StepState::Done;
                  }
                  if (!s.CommandDue()) return StepState::Running;
                  const auto& inventory = player->inventory();
                  for (std::size_t i = 0; i < inventory.size(); ++i) {
                      if (!State::Weapon(std::span(&inventory[i], 1))) continue;
                      const auto* data = dynamic_cast<const EquipmentItem*>(inventory[i].item.data());
                      for (std::size_t e = 0; e < player->equipmentInfo.size(); ++e)
                          if (data->category.starts_with(player->equipmentInfo[e].requiredCategory))
                              return wire::kCmdSwapInventoryEquip.Send(*player, static_cast<std::int32_t>(i),
                                                                       static_cast<std::int32_t>(e)),
                                     StepState::Running;
                  }
                  return road.Fail("no weapon to put on"), StepState::Running;
              }});

    // With -kelBotTradeWith PARTNER: the two bots meet where they spawned and trade; the
    // one whose name sorts first invites and gives its stack of the traded item, the
    // other accepts and gives nothing. With -kelBotTrades N they trade N times, the giver
    // changing at each round, so the item goes back and forth.
    for (std::int32_t round = 0; !s.settings.tradeWith.empty() && round < s.settings.trades; ++round) {
        const bool giver = (s.settings.name < s.settings.tradeWith) == (round % 2 == 0);
        road.Add({"trade", 60,
                  [&s] {
                      s.nextCommand = 0;
                      s.traded = false;
                      if (Player* player = s.FindPlayer()) s.potionsBefore = State::Count(player->inventory());
                  },
                  [&s, &road, giver] {
                      Player* player = s.FindPlayer();
                      if (!player) return road.Fail("the player is gone"), StepState::Running;
                      const bool trading = player->state() == "TRADING";
                      if (s.traded && !trading) {
                          const std::int32_t now = State::Count(player->inventory());
                          if (giver ? now >= s.potionsBefore : now <= s.potionsBefore)
                              return road.Fail("the trade ended without an exchange"), StepState::Running;
                          Print("bot: traded with " + s.settings.tradeWith + ": " + kTradedItem + " " +
                                std::to_string(s.potionsBefore) + " -> " + std::to_string(now));
                          return StepState::Done;
                      }
                      Player* partner = s.FindPartner();
                      if (!partner || !s.CommandDue()) return StepState::Running;
                      auto* partnerId = partner->GetComponent<NetworkIdentity>();
                      if (!trading) {
                          wire::kCmdSetTarget.Send(*player, ObjectHandle{partnerId->NetId()});
                          if (giver && partner->tradeRequestFrom() != s.settings.name)
                              wire::kCmdTradeRequestSend.Send(*player);
                          if (!giver && player->tradeRequestFrom() == s.settings.tradeWith)
                              wire::kCmdTradeRequestAccept.Send(*player);
                          return StepState::Running;
                      }
                      // In the trade: the giver offers its stack first, then each locks and,
                      // once the partner locked too, accepts (the second accept exchanges).
                      std::int32_t slot = -1;
                      if (giver && !s.traded && State::Count(player->inventory(), &slot) > 0) {
                          wire::kCmdTradeOfferItem.Send(*player, slot, 0);
                      } else if (player->tradeStatus() == TradeStatus::Free) {
                          wire::kCmdTradeOfferLock.Send(*player);
                      } else if (partner->tradeStatus() != TradeStatus::Free) {
                          wire::kCmdTradeOfferAccept.Send(*player);
                      }
                      s.traded = true;
                      return StepState::Running;
                  }});
    }

    road.Add({"walk", 20,
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone");
                  s.walkFrom = Flat(player->Owner().Position());
                  s.nextCommand = 0;
              },
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone"), StepState::Running;
                  const engine::Vector2 at = Flat(player->Owner().Position());
                  if (Distance(at, s.walkFrom) >= kWalkMoved) {
                      Print("bot: walked from " + Text(s.walkFrom) + " to " + Text(at));
                      return StepState::Done;
                  }
                  if (s.CommandDue())
                      wire::kCmdNavigateDestination.Send(
                          *player, engine::Vector2{s.walkFrom.x + kWalkDistance, s.walkFrom.y}, 0.1f);
                  return StepState::Running;
              }});

    // Into the map's portal to another map, and from there back: the map server ends the
    // connection once the master granted the travel, the map scene's connector falls back
    // to the loading scene, which takes the next map's access and loads that map.
    // `home`: only away from the configuration's start scene (a character saved on
    // another map goes home first, so that the road's travel leads to the monsters).
    const auto travel = [&s, &road](const std::string& step, bool home = false) {
        return BotStep{step, 60,
                       [&s, &road, step, home] {
                           s.fromScene = State::ActiveScene();
                           s.nextCommand = 0;
                           s.skipTravel = home && s.fromScene == State::Config().startScene;
                           if (s.skipTravel) return;
                           const TeleportPortal* portal = s.PortalToAnotherMap();
                           if (!portal) return road.Fail("no portal to another map on " + s.fromScene);
                           s.portalAt = Flat(portal->Owner().Position());
                           Print("bot: " + step + " through the portal at " + Text(s.portalAt) + " to " + portal->map);
                       },
                       [&s, step] {
                           if (s.skipTravel) return StepState::Done;
                           const std::string scene = State::ActiveScene();
                           if (scene == s.fromScene) {
                               Player* player = s.FindPlayer();
                               if (player && s.CommandDue())
                                   wire::kCmdNavigateDestination.Send(*player, s.portalAt, 0.1f);
                               return StepState::Running;
                           }
                           if (!State::IsMapScene(scene) || s.WaitForPlayer() != StepState::Done)
                               return StepState::Running;
                           Print("bot: travelled to " + scene);
                           return StepState::Done;
                       }};
    };

    road.Add(travel("travel home", true));
    road.Add(travel("travel"));

    // The nearest living monster this client sees; until one comes into sight, the
    // player walks towards the map's start position, where the map's creatures roam.
    road.Add({"fight", 60,
              [&s] {
                  s.monsterId = 0;
                  s.nextCommand = 0;
              },
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone"), StepState::Running;
                  if (s.monsterId == 0) {
                      if (!s.PickNearestMonster(Flat(player->Owner().Position()))) {
                          if (s.CommandDue()) wire::kCmdNavigateDestination.Send(*player, s.StartPoint(), 1.0f);
                          return StepState::Running;
                      }
                      s.nextCommand = 0;
                      Print("bot: fighting " + s.monsterName);
                  }
                  Monster* monster = s.FindMonster();
                  if (!monster || monster->health() <= 0) {
                      Print("bot: defeated " + s.monsterName);
                      return StepState::Done;
                  }
                  if (s.CommandDue()) {
                      // Closer while out of the first skill's reach; a new destination
                      // would cancel the cast, so in reach only the skill is asked for.
                      const float reach = player->skills().empty() ? 1.0f : player->skills()[0].castRange();
                      const engine::Vector2 at = Flat(monster->Owner().Position());
                      wire::kCmdSetTarget.Send(*player, ObjectHandle{s.monsterId});
                      if (Distance(Flat(player->Owner().Position()), at) > reach)
                          wire::kCmdNavigateDestination.Send(*player, at, reach * 0.5f);
                      wire::kCmdUseSkill.Send(*player, 0);
                  }
                  return StepState::Running;
              }});

    // What the monster dropped lies on the ground next to it; the player picks a drop up
    // by walking onto it once it is pickable.
    road.Add({"loot", 30,
              [&s] {
                  s.nextCommand = 0;
                  s.lootFrom = engine::Time::RealtimeSinceStartup();
                  if (Player* player = s.FindPlayer()) s.goldBefore = player->gold();
              },
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone"), StepState::Running;
                  const engine::Vector2 at = Flat(player->Owner().Position());
                  const GroundDrop* nearest = nullptr;
                  float best = kLootRadius;
                  for (const GroundDrop* drop : engine::SceneManager::FindObjectsOfType<GroundDrop>()) {
                      auto* identity = drop->GetComponent<NetworkIdentity>();
                      if (!identity || identity->NetId() == 0 || drop->Owner().IsDestroyed() ||
                          s.lootLeft.contains(identity->NetId()))
                          continue;
                      const float d = Distance(at, Flat(drop->Owner().Position()));
                      if (d <= best) best = d, nearest = drop;
                  }
                  if (!nearest) {
                      // The drops spawn with the death; they reach this client a little later.
                      if (engine::Time::RealtimeSinceStartup() - s.lootFrom < kLootWait) return StepState::Running;
                      Print("bot: picked up the loot, gold " + std::to_string(s.goldBefore) + " -> " +
                            std::to_string(player->gold()));
                      return StepState::Done;
                  }
                  // A drop that stays out of reach (beyond the navigation mesh, say) is left.
                  const double now = engine::Time::RealtimeSinceStartup();
                  const std::uint32_t id = nearest->GetComponent<NetworkIdentity>()->NetId();
                  if (id != s.lootTarget) s.lootTarget = id, s.lootTargetSince = now;
                  if (now - s.lootTargetSince > kLootReach) s.lootLeft.insert(id);
                  if (s.CommandDue())
                      wire::kCmdNavigateDestination.Send(*player, Flat(nearest->Owner().Position()), 0.0f);
                  return StepState::Running;
              }});

    road.Add(travel("travel back"));

    // The map server sees the connection end (and saves the character) before the master
    // sees the log-out; the map scene is kept (its connector would fall back to the
    // loading scene).
    road.Add({"log out", 15,
              [&s] {
                  s.leaving = true;
                  if (Player* player = s.FindPlayer()) s.potionsCarried = State::Count(player->inventory());
                  State::KeepScene();
                  s.port.Stop();
              },
              [&s] {
                  if (s.port.IsConnected()) return StepState::Running;
                  s.auth.LogOut(s.master);
                  s.master->Disconnect();
                  Print("bot: logged out carrying " + std::to_string(s.potionsCarried) + " " + kTradedItem);
                  return StepState::Done;
              }});
}

}  // namespace zarvo
