#include "bot/ClientBot.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "bot/BotRoad.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetStreams.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/time/Time.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/rooms/GameAccessMessage.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "player/Player.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "replication/PlayerRemotes.hpp"
#include "world/creatures/Monster.hpp"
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
// How long a finished bot waits for its map connection to close.
constexpr double kClosingSeconds = 2.0;

// The add-player request on the game port: the local player's controller id, then the
// account's name (the map server takes the account its room confirmed instead).
constexpr std::uint16_t kAddPlayerType = static_cast<std::uint16_t>(CharacterSelectMsg::MsgId);
struct AddPlayerRequest {
    std::int32_t playerControllerId = 0;
    CharacterSelectMsg message;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(playerControllerId);
        s.Record(message);
    }
};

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

// "X,Y" as a point; none for anything else.
std::optional<engine::Vector2> ParsePoint(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    try {
        std::size_t usedX = 0, usedY = 0;
        const float x = std::stof(text.substr(0, comma), &usedX);
        const float y = std::stof(text.substr(comma + 1), &usedY);
        if (usedX != comma || usedY != text.size() - comma - 1 || !std::isfinite(x) || !std::isfinite(y))
            return std::nullopt;
        return engine::Vector2{x, y};
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
    const KelArgs& args = Kel::Args();
    if (args.MasterIp) settings.masterIp = *args.MasterIp;
    settings.masterPort = args.MasterPort;
    for (const char* flag : {"-kelBotPortal", "-kelBotReturnPortal"}) {
        const auto value = Application::ArgumentValue(flag);
        if (!value) continue;
        const auto point = ParsePoint(*value);
        if (!point) {
            Print(std::string("bot: ignored ") + flag + ": not X,Y");
            continue;
        }
        (std::string_view(flag) == "-kelBotPortal" ? settings.portal : settings.returnPortal) = point;
    }
    return settings;
}

// Everything the road touches; callbacks hold it weakly, so an answer that arrives after
// the bot is gone touches nothing.
struct ClientBot::State {
    explicit State(BotSettings s)
        : settings(std::move(s)),
          road(Print),
          master(std::make_shared<ClientSocketWs>()),
          auth(master, []() -> KelSecurity& { return Kel::Security(); }) {}
    ~State() { CloseGame(); }

    BotSettings settings;
    BotRoad road;
    std::shared_ptr<ClientSocketWs> master;
    KelAuthClient auth;
    bool loggedIn = false, leaving = false;
    bool answered = false;  // the running step's request was answered
    std::string character;
    std::optional<RoomAccessPacket> access;
    std::unique_ptr<engine::net::NetworkClient> game;
    std::unique_ptr<engine::net::ClientObjects> objects;
    bool gameUp = false, gameDown = false, askedForPlayer = false;
    std::uint32_t playerId = 0, monsterId = 0;
    std::string monsterName;
    engine::Vector2 walkFrom{};
    double nextCommand = 0;
    int travelPhase = 0;  // 0 walking to the portal, 1 asked for the access, 2 connecting

    // The game's objects as this client has them.
    Player* FindPlayer() const { return Find<Player>(playerId); }
    Monster* FindMonster() const { return Find<Monster>(monsterId); }
    template <class T>
    T* Find(std::uint32_t netId) const {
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

    void CloseGame() {
        auto& sides = engine::net::NetworkSides::Current();
        if (sides.client == game.get()) sides.client = nullptr;
        if (sides.clientObjects == objects.get()) sides.clientObjects = nullptr;
        objects.reset();
        if (game) game->Disconnect();
        game.reset();
        playerId = 0;
        monsterId = 0;
    }

    // A fresh connection to the access's game port; the token follows once it is up.
    void ConnectGame(const RoomAccessPacket& to) {
        CloseGame();
        access = to;
        gameUp = gameDown = askedForPlayer = false;
        game = std::make_unique<engine::net::NetworkClient>();
        objects = std::make_unique<engine::net::ClientObjects>(*game, [this](const std::string& assetId) {
            // The first spawn shows that the room admitted this connection: now the player
            // may be asked for. Objects of the map scene itself ("scene:NAME") live in a
            // scene the bot does not load; they are not made.
            if (!askedForPlayer) {
                askedForPlayer = true;
                game->Connection()->Send(kAddPlayerType, engine::NetWrite(AddPlayerRequest{0, {settings.name}}));
            }
            if (assetId.starts_with("scene:")) return static_cast<engine::GameObject*>(nullptr);
            std::string error;
            engine::GameObject* made = engine::SceneReader::Instantiate(assetId, {}, error);
            if (!made) Print("bot: cannot make a spawned object of " + assetId + ": " + error);
            return made;
        });
        engine::net::ListenForRemotes(nullptr, nullptr, game.get(), objects.get());
        ListenForWorldLists(*game, *objects);
        auto& sides = engine::net::NetworkSides::Current();
        sides.client = game.get();
        sides.clientObjects = objects.get();
        game->Connected.Subscribe([this](engine::net::NetworkConnection& connection) {
            // Ready first: the map server holds it until its room admitted the token.
            gameUp = true;
            game->SetReady();
            connection.Send(GameAccessMessage::Type, GameAccessMessage::Payload(access->Token));
        });
        game->Disconnected.Subscribe([this](engine::net::NetworkConnection&) { gameDown = true; });
        if (!game->Connect(to.RoomIp, static_cast<std::uint16_t>(to.RoomPort)))
            road.Fail("cannot connect to " + to.RoomIp + ":" + std::to_string(to.RoomPort));
    }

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

    // The owned player, once it spawned.
    StepState WaitForPlayer() {
        if (gameDown) return road.Fail("the map server ended the connection"), StepState::Running;
        for (Player* player : engine::SceneManager::FindObjectsOfType<Player>()) {
            auto* identity = player->GetComponent<NetworkIdentity>();
            if (!identity || !identity->IsOwned() || !objects || objects->Find(identity->NetId()) != identity) continue;
            playerId = identity->NetId();
            Print("bot: player " + settings.name + " spawned at " + Text(Flat(player->Owner().Position())) + " on " +
                  access->SceneName);
            return StepState::Done;
        }
        return StepState::Running;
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
    state_ = std::make_unique<State>(settings_);
    BuildRoad();
}

void ClientBot::OnDestroy() { state_.reset(); }

void ClientBot::Update() {
    if (!state_ || quitting_) return;
    State& s = *state_;
    if (s.game) {
        s.game->Update();
        if (s.objects) s.objects->ResolveSpawned();
    }
    if (s.loggedIn && !s.leaving && !s.master->IsConnected()) s.road.Fail("the master connection ended");
    s.road.Update(engine::Time::RealtimeSinceStartup());
    if (!s.road.Finished()) return;
    // A road that stopped on a map leaves it cleanly first, so that the map server frees
    // the character at once rather than after the connection's time-out.
    if (s.game && s.game->IsConnected()) {
        if (closingUntil_ == 0) {
            closingUntil_ = engine::Time::RealtimeSinceStartup() + kClosingSeconds;
            s.game->Disconnect();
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

    // The access of 1003 and 1002 is one and the same; the client fetches it as its loading
    // scene does, which also takes it off the master.
    road.Add({"enter world", 30,
              [&s, &road] {
                  s.answered = false;
                  SendGameRequest<GameOpCodes::EnterMapRequest>(
                      *s.master, s.character, [&s, &road](const GameAnswer<GameOpCodes::EnterMapRequest>& entered) {
                          if (!entered.body) return road.Fail("entering refused: " + entered.text);
                          s.answered = true;
                          Print("bot: entering the world on " + entered.body->SceneName);
                      });
              },
              answered});

    road.Add({"map access", 15,
              [&s, &road] {
                  s.answered = false;
                  SendGameRequest<GameOpCodes::GetCurrentMapAccess>(
                      *s.master, NoBody{}, [&s, &road](const GameAnswer<GameOpCodes::GetCurrentMapAccess>& got) {
                          if (!got.body) return road.Fail("no map access: " + got.text);
                          s.access = *got.body;
                          s.answered = true;
                          Print("bot: map access for " + got.body->SceneName + " at " + got.body->RoomIp + ":" +
                                std::to_string(got.body->RoomPort));
                      });
              },
              answered});

    road.Add({"map server", 20, [&s] { s.ConnectGame(*s.access); },
              [&s, &road] {
                  if (s.gameDown) road.Fail("the map server refused the connection");
                  if (!s.gameUp) return StepState::Running;
                  Print("bot: connected to map server " + s.access->RoomIp + ":" + std::to_string(s.access->RoomPort));
                  return StepState::Done;
              }});

    road.Add({"player", 20, nullptr, [&s] { return s.WaitForPlayer(); }});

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

    road.Add({"fight", 60,
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone");
                  const engine::Vector2 at = Flat(player->Owner().Position());
                  float best = std::numeric_limits<float>::max();
                  for (Monster* monster : engine::SceneManager::FindObjectsOfType<Monster>()) {
                      auto* identity = monster->GetComponent<NetworkIdentity>();
                      if (!identity || identity->NetId() == 0 || monster->health() <= 0) continue;
                      const float d = Distance(at, Flat(monster->Owner().Position()));
                      if (d < best) {
                          best = d;
                          s.monsterId = identity->NetId();
                          s.monsterName = monster->Owner().Name();
                      }
                  }
                  if (s.monsterId == 0) return road.Fail("no monster in sight");
                  s.nextCommand = 0;
                  Print("bot: fighting " + s.monsterName);
              },
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone"), StepState::Running;
                  Monster* monster = s.FindMonster();
                  if (!monster || monster->health() <= 0) {
                      Print("bot: defeated " + s.monsterName);
                      return StepState::Done;
                  }
                  if (s.CommandDue()) {
                      wire::kCmdSetTarget.Send(*player, ObjectHandle{s.monsterId});
                      wire::kCmdNavigateDestination.Send(*player, Flat(monster->Owner().Position()), 1.0f);
                      wire::kCmdUseSkill.Send(*player, 0);
                  }
                  return StepState::Running;
              }});

    road.Add({"loot", 30, [&s] { s.nextCommand = 0; },
              [&s, &road] {
                  Player* player = s.FindPlayer();
                  if (!player) return road.Fail("the player is gone"), StepState::Running;
                  Monster* monster = s.FindMonster();
                  if (!monster || !monster->HasLoot()) {
                      Print("bot: picked up the loot, gold " + std::to_string(player->gold()));
                      return StepState::Done;
                  }
                  if (s.CommandDue()) {
                      wire::kCmdNavigateDestination.Send(*player, Flat(monster->Owner().Position()), 1.0f);
                      if (monster->gold() > 0) wire::kCmdTakeLootGold.Send(*player);
                      const auto& slots = monster->inventory();
                      for (std::size_t i = 0; i < slots.size(); ++i)
                          if (slots[i].amount > 0) wire::kCmdTakeLootItem.Send(*player, static_cast<std::int32_t>(i));
                  }
                  return StepState::Running;
              }});

    // Into the portal and, from the next map, back: the map server ends the connection once
    // the master granted the travel, and the next map's access waits at the master.
    for (const auto& [stepName, portal] :
         {std::pair{"travel", s.settings.portal}, std::pair{"travel back", s.settings.returnPortal}}) {
        const std::string step = stepName;
        road.Add({step, 60,
                  [&s, step, portal] {
                      s.travelPhase = portal ? 0 : -1;
                      s.nextCommand = 0;
                      if (!portal)
                          Print("bot: " + step + " skipped: no portal given (-kelBotPortal / -kelBotReturnPortal X,Y)");
                  },
                  [&s, &road, portal] {
                      switch (s.travelPhase) {
                          case -1:
                              return StepState::Done;
                          case 0: {
                              if (s.gameDown) {
                                  s.travelPhase = 1;
                                  SendGameRequest<GameOpCodes::GetCurrentMapAccess>(
                                      *s.master, NoBody{},
                                      [&s, &road](const GameAnswer<GameOpCodes::GetCurrentMapAccess>& got) {
                                          if (!got.body) return road.Fail("no access to the next map: " + got.text);
                                          Print("bot: map access for " + got.body->SceneName + " at " +
                                                got.body->RoomIp + ":" + std::to_string(got.body->RoomPort));
                                          s.travelPhase = 2;
                                          s.ConnectGame(*got.body);
                                      });
                                  return StepState::Running;
                              }
                              Player* player = s.FindPlayer();
                              if (player && s.CommandDue()) wire::kCmdNavigateDestination.Send(*player, *portal, 0.1f);
                              return StepState::Running;
                          }
                          case 2: {
                              if (s.gameDown)
                                  return road.Fail("the next map server ended the connection"), StepState::Running;
                              if (!s.gameUp || s.WaitForPlayer() != StepState::Done) return StepState::Running;
                              Print("bot: travelled to " + s.access->SceneName);
                              return StepState::Done;
                          }
                          default:
                              return StepState::Running;
                      }
                  }});
    }

    // The map server sees the connection end (and saves the character) before the master
    // sees the log-out.
    road.Add({"log out", 15,
              [&s] {
                  s.leaving = true;
                  if (s.game) s.game->Disconnect();
              },
              [&s] {
                  if (s.game && s.game->IsConnected()) return StepState::Running;
                  s.CloseGame();
                  s.auth.LogOut(s.master);
                  s.master->Disconnect();
                  Print("bot: logged out");
                  return StepState::Done;
              }});
}

}  // namespace zarvo
