/*
 * Turns stored characters into live player objects and writes them back through the store.
 * Creation takes up to two asynchronous steps, the account's selected name and then that
 * character's row, and ends by recording the object's id in live_. The duplicate check, the mass
 * saves and the offline release all go by that record. The creation callbacks use this object, so
 * they test alive_ first; the save callbacks hold only names and the caller's function and may
 * outlive it.
 */
#include "zones/MapPlayers.hpp"

#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "world/creatures/CreatureAgent.hpp"
#include "zones/CharacterBinding.hpp"

namespace zarvo {

MapPlayers::MapPlayers(std::shared_ptr<CharacterStore> store, std::string scene)
    : store_(std::move(store)), scene_(std::move(scene)) {}

MapPlayers::~MapPlayers() = default;

void MapPlayers::CreatePlayer(const std::string& account, std::uint32_t, std::int32_t, Created done) {
    // A chosen name is used up here, so the account's next creation goes by its stored selection
    // again. The name is copied first because erasing the entry destroys it.
    if (const auto chosen = chosen_.find(account); chosen != chosen_.end()) {
        const std::string name = chosen->second;
        chosen_.erase(chosen);
        return LoadAndBuild(account, name, std::move(done));
    }
    std::weak_ptr<char> alive = alive_;
    store_->List(account, [this, alive, account, done](StoreResult<CharacterStore::CharacterList> list) {
        // Once alive_ has expired, `this` must not be touched. The caller is still answered,
        // through its own copied function.
        if (alive.expired()) return done(nullptr, kLoadFailed);
        if (!list.IsOk()) {
            Logs::Error("Cannot read the characters of " + account + ": " + list.Error().what());
            return done(nullptr, kLoadFailed);
        }
        const std::string selected = list.Value().selected;
        if (selected.empty()) {
            Logs::Warn("Account " + account + " has no selected character");
            return done(nullptr, kNoCharacter);
        }
        LoadAndBuild(account, selected, done);
    });
}

void MapPlayers::LoadAndBuild(const std::string& account, const std::string& name, Created done) {
    std::weak_ptr<char> alive = alive_;
    store_->Load(name, [this, alive, account, name, done](StoreResult<std::optional<CharacterData>> r) {
        if (alive.expired()) return done(nullptr, kLoadFailed);
        if (!r.IsOk()) {
            Logs::Error("Cannot load the character " + name + ": " + r.Error().what());
            return done(nullptr, kLoadFailed);
        }
        OnLoaded(account, std::move(r.Value()), done);
    });
}

void MapPlayers::OnLoaded(const std::string& account, std::optional<CharacterData> data, const Created& done) {
    // The name alone proves nothing about ownership, so the row's account is compared with the
    // asking one. A missing row and a foreign one get the same answer.
    if (!data || data->account != account) {
        Logs::Warn("Account " + account + " has no such character to play");
        return done(nullptr, kNoCharacter);
    }
    if (data->map != scene_) {
        Logs::Warn("The character " + data->name + " is on map '" + data->map + "', not on '" + scene_ + "'");
        return done(nullptr, kOnAnotherMap);
    }
    // Tested after the load, not when it was asked for: if two loads of one character overlap, the
    // first answer records it and the second is refused here. An entry whose object is gone does
    // not count as live.
    if (Live(data->name)) {
        Logs::Warn("The character " + data->name + " is already playing on this map");
        return done(nullptr, kAlreadyPlaying);
    }
    engine::GameObject* object = CharacterBinding::LoadPlayer(*data);
    // Only a built object is recorded; the assignment also replaces a stale id left under the same
    // name.
    if (object) live_[data->name] = object->InstanceId();
    // An empty reason goes with a built object, kLoadFailed with a null one.
    done(object, object ? std::string_view() : kLoadFailed);
}

void MapPlayers::SavePlayer(engine::GameObject& object, bool online) { Save(object, online, {}); }

void MapPlayers::Save(engine::GameObject& object, bool online, Saved done) {
    Player* player = object.GetComponent<Player>();
    if (!player) {
        if (done) done(false);
        return;
    }
    // Saving offline frees the name, but only while the entry still holds this object's id, so an
    // older object cannot release a newer one of the same name.
    if (!online) {
        const auto it = live_.find(object.Name());
        if (it != live_.end() && it->second == object.InstanceId()) live_.erase(it);
    }
    // Copied for the callback, since the object may be destroyed before the store answers.
    const std::string name = object.Name();
    store_->Save(CharacterBinding::Snapshot(*player), online, [name, done](StoreResult<bool> r) {
        if (!r.IsOk())
            Logs::Error("Saving " + name + " failed: " + r.Error().what());
        else if (!r.Value())
            Logs::Warn("Saving " + name + " failed: the character was deleted");
        // True needs both a working store and a row that was still there; a deleted character
        // counts as not saved.
        if (done) done(r.IsOk() && r.Value());
    });
}

void MapPlayers::SaveAll() {
    std::vector<CharacterData> characters;
    characters.reserve(live_.size());
    // Entries whose object has gone are passed over, so the batch may be smaller than live_.
    for (const auto& [name, id] : live_)
        if (Player* player = LiveObject(id)) characters.push_back(CharacterBinding::Snapshot(*player));
    SaveMany(std::move(characters));
}

void MapPlayers::SaveGroup(std::span<engine::GameObject* const> objects) {
    std::vector<CharacterData> characters;
    characters.reserve(objects.size());
    for (engine::GameObject* object : objects) {
        // A null pointer is treated like an unknown name, and both are skipped by the next test.
        const auto it = object ? live_.find(object->Name()) : live_.end();
        if (it == live_.end() || it->second != object->InstanceId()) continue;
        if (Player* player = LiveObject(it->second)) characters.push_back(CharacterBinding::Snapshot(*player));
    }
    SaveMany(std::move(characters));
}

void MapPlayers::SaveMany(std::vector<CharacterData> characters) {
    if (characters.empty()) return;
    store_->SaveMany(std::move(characters), true, [](StoreResult<std::vector<std::string>> r) {
        if (!r.IsOk()) return Logs::Error(std::string("Saving every player failed: ") + r.Error().what());
        // The answer lists the characters that were not saved; a failure of the whole batch is
        // logged once above instead.
        for (const std::string& name : r.Value()) Logs::Error("Saving " + name + " failed");
    });
}

void MapPlayers::SaveTraded(Player& a, Player& b) {
    // Both snapshots are taken together and handed over in one call, so that a traded item is not
    // stored as moved on one side only.
    std::vector<CharacterData> pair{CharacterBinding::Snapshot(a), CharacterBinding::Snapshot(b)};
    const std::string names = a.Owner().Name() + " and " + b.Owner().Name();
    store_->SaveTogether(std::move(pair), true, [names](StoreResult<bool> r) {
        if (!r.IsOk()) return Logs::Error("Saving the trade of " + names + " failed: " + r.Error().what());
        Logs::Info("saved the trade of " + names);
    });
}

void MapPlayers::Warp(engine::GameObject& object, engine::Vector2 position) {
    Player* player = object.GetComponent<Player>();
    if (!player) return;
    if (CreatureAgent* agent = player->agent())
        agent->Warp(position);
    else
        object.SetPosition({position.x, position.y, object.Position().z});
}

void MapPlayers::SaveTravel(engine::GameObject& object, const std::string& map, engine::Vector2 position,
                            Saved done) {
    // The travel fields must be set before Save, which takes its snapshot at once. An object
    // without a Player skips this, and Save answers false for it.
    if (Player* player = object.GetComponent<Player>()) {
        player->isTeleporting = true;
        player->teleportingMap = map;
        player->teleportingPosition = {position.x, position.y, object.Position().z};
    }
    Save(object, true, std::move(done));
}

void MapPlayers::CancelTravel(engine::GameObject& object) {
    Player* player = object.GetComponent<Player>();
    // Without a travel under way there is nothing to undo, so no save is spent.
    if (!player || !player->isTeleporting) return;
    // Cleared before the save so that the new snapshot no longer carries the travel target.
    player->isTeleporting = false;
    Save(object, true, {});
}

Player* MapPlayers::Live(const std::string& name) const {
    const auto it = live_.find(name);
    return it == live_.end() ? nullptr : LiveObject(it->second);
}

Player* MapPlayers::LiveObject(std::uint64_t id) {
    // Looking the id up each time gives null for a vanished object, and the test below also rules
    // out one already marked destroyed.
    auto* player = dynamic_cast<Player*>(Entity::FindByInstanceId(id));
    return player && !player->Owner().IsDestroyed() ? player : nullptr;
}

}  // namespace zarvo
