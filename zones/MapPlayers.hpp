#pragma once
// The player side of a map server: characters loaded from and saved to the game database
// through the CharacterStore (the database worker; answers on the main loop).
//
//   Create      the account's selected character is loaded and built (CharacterBinding::
//               LoadPlayer), or the one chosen for the account with Choose (once). Refused, logged, with no player: the account has no selected
//               character, the stored row is of another account or gone, its saved map is not
//               this map's scene, or the character is already live on this map server.
//   Save        the character's snapshot (its active pet written back into its item first,
//               the travel target while a travel is granted) is saved whole; a failed save
//               is logged ("Saving <name> failed: ..."). Saving offline releases the character,
//               so it may be added again.
//   Save all    every live character in one SaveMany, online; a group: those of them.
//   Trade       the two partners of a completed trade in one transaction, online.
//   Warp        the player's navigation agent warps (placed directly without one).
//   Travel      the player records the target map and position and is saved with them at
//               once (the answer says whether the save committed); every later save stores
//               them too, until the travel is cancelled (then the player is saved here again).
//
// Main loop only. The built objects belong to the network manager, which saves each one
// offline before destroying it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "persistence/CharacterStore.hpp"
#include "player/ITradeSaves.hpp"
#include "zones/mapserver/IMapPlayers.hpp"

namespace zarvo {

class Player;

class MapPlayers final : public IMapPlayers, public ITradeSaves {
public:
    // `scene`: the map scene this server runs, which a loaded character must be stored on.
    MapPlayers(std::shared_ptr<CharacterStore> store, std::string scene);
    ~MapPlayers() override;

    void CreatePlayer(const std::string& account, std::uint32_t connection, std::int32_t playerControllerId,
                      Created done) override;
    void SavePlayer(engine::GameObject& player, bool online) override;
    void SaveAll() override;
    void SaveGroup(std::span<engine::GameObject* const> players) override;
    void Warp(engine::GameObject& player, engine::Vector2 position) override;
    void SaveTravel(engine::GameObject& player, const std::string& map, engine::Vector2 position,
                    Saved done) override;
    void CancelTravel(engine::GameObject& player) override;
    // Both snapshots in one SaveTogether, online ("saved the trade of <a> and <b>").
    void SaveTraded(Player& a, Player& b) override;

    // The next CreatePlayer of the account builds this character of the account instead of
    // its selected one (the single-server path picks by index; it keeps no selection).
    void Choose(const std::string& account, const std::string& character) { chosen_[account] = character; }

    // The live character of that name on this server, or none.
    Player* Live(const std::string& name) const;

private:
    void Save(engine::GameObject& player, bool online, Saved done);
    void LoadAndBuild(const std::string& account, const std::string& name, Created done);
    void OnLoaded(const std::string& account, std::optional<CharacterData> data, const Created& done);
    void SaveMany(std::vector<CharacterData> characters);
    // The player of a live character's object id, unless the object went.
    static Player* LiveObject(std::uint64_t id);

    std::shared_ptr<CharacterStore> store_;
    std::string scene_;
    // The live characters' object ids by name: an object destroyed without a save is
    // found no more, instead of being reached through a stale pointer.
    std::map<std::string, std::uint64_t> live_;
    std::map<std::string, std::string> chosen_;
    // Answers of the store that arrive after this object went are dropped.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
