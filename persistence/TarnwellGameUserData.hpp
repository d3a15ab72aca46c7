/*
 * Carries one user name and character choice between callers and the game-user store, as a plain
 * value without change events. Being copyable, it also serves as the worker's private copy of a
 * record.
 */
#pragma once
// The game-user record: an account's user name and its selected character.
#include "persistence/IGameUserDatabase.hpp"

#include <string>

namespace zarvo {

class TarnwellGameUserData final : public IGameUserDatabaseSchema {
public:
    TarnwellGameUserData() = default;
    // Without a second argument the selection is the empty text, which TarnwellGameUserDb::Get
    // treats as no selection.
    explicit TarnwellGameUserData(std::string username, std::string selectedCharacter = {})
        : username_(std::move(username)), selectedCharacter_(std::move(selectedCharacter)) {}

    const std::string& Username() const override { return username_; }
    void SetUsername(std::string value) override { username_ = std::move(value); }
    const std::string& SelectedCharacter() const override { return selectedCharacter_; }
    void SetSelectedCharacter(std::string value) override { selectedCharacter_ = std::move(value); }

private:
    std::string username_;
    std::string selectedCharacter_;
};

}  // namespace zarvo
