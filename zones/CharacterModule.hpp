#pragma once
// The master module that lists, creates and deletes the characters of a logged-in account
// (1007, 1005, 1006 of GameOpCodes). Every request is checked with
// MasterServerHelpers::CheckLogin first; guests keep no characters and are refused
// creation and deletion. The database work runs on the database worker (CharacterStore),
// so the answers come on a later main-loop step; a database failure is logged and answered
// Error "Internal Server Error".
//
// Creation refusals, in this order:
//   Error   "No character data found"                 no player class of that name
//   Error   "Forbidden word used in character name"   a forbidden name or word (letter case kept)
//   Error   "Invalid character name length"           outside [UsernameMinChars, UsernameMaxChars]
//                                                      16-bit text units, after trimming blanks
//   Error   "Invalid character name"                  other than Latin letters, digits and Hangul
//   Failed  "이미 존재하는 아이디 입니다"               the name exists (letter case ignored, deleted ones too)
//   Failed  "최대 생성 캐릭터 수를 넘었습니다"          the account has characterLimit live characters
// The check of the name and the save of the new character run in one transaction, so two
// creations of one name cannot both succeed. Main loop only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "persistence/CharacterStore.hpp"
#include "zones/GameMessages.hpp"
#include "zones/IPlayerClasses.hpp"

namespace zarvo {

class AuthModule;

class CharacterModule : public ServerModuleBehaviour {
public:
    // Despite their names these govern character names.
    struct CharacterModuleConfig {
        std::vector<std::string> ForbiddenUsernames;
        std::vector<std::string> ForbiddenWordsInUsernames;
        std::int32_t UsernameMaxChars = 12;
        std::int32_t UsernameMinChars = 3;
    };

    CharacterModule();

    CharacterModuleConfig config;

    void Initialize(IServer& server) override;

    // The store and the classes in use; by default the process's database factory's store
    // and the configuration's class templates.
    void SetCharacterStore(std::shared_ptr<CharacterStore> store) { store_ = std::move(store); }
    void SetPlayerClasses(std::shared_ptr<IPlayerClasses> classes) { classes_ = std::move(classes); }

    // The refusal text of a trimmed character name, or empty when the name may be used
    // (the forbidden words, the length and the characters; not its existence).
    std::string CheckName(const std::string& name) const;

protected:
    virtual void HandlePlayerGetCharacters(const std::shared_ptr<IIncommingMessage>& message);
    virtual void HandlePlayerCreateCharacter(const std::shared_ptr<IIncommingMessage>& message,
                                             const CharacterCreatePacket& request);
    virtual void HandlePlayerDeleteCharacter(const std::shared_ptr<IIncommingMessage>& message,
                                             const CharacterDeletePacket& request);

private:
    CharacterStore& Store();

    AuthModule* authModule_ = nullptr;
    std::shared_ptr<CharacterStore> store_;
    std::shared_ptr<IPlayerClasses> classes_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);  // the handlers' and answers' guard
};

}  // namespace zarvo
