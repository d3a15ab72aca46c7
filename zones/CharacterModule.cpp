/*
 * Answers the requests of an account to list, create and delete its characters. Initialize
 * registers one handler per request; each handler resolves the login and hands the work to the
 * character store with a callback that sends the answer later. The callbacks own a share of the
 * message, which keeps it alive until then. A creation is checked for class and name before the
 * store is asked, while a taken name or a full account is found by the store itself.
 */
#include "zones/CharacterModule.hpp"

#include <algorithm>

#include "engine/base/Utf16.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "persistence/GameDatabaseFactory.hpp"
#include "world/content/GameConfig.hpp"
#include "zones/GameOpCodeHandler.hpp"
#include "zones/MasterServerHelpers.hpp"
#include "zones/TemplatePlayerClasses.hpp"

namespace zarvo {
namespace {

constexpr const char* kInternalError = "Internal Server Error";

// Text of blanks alone is returned as empty early, since there is no first character to cut from.
// For " ab " the first kept index is 1 and the last 2, giving length 2. Only ASCII blanks are cut;
// a wider Unicode space stays and is refused by AllowedCharacters.
std::string Trim(const std::string& text) {
    constexpr const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Latin letters, digits and the Hangul syllables U+AC00 to U+D7A3 only.
bool AllowedCharacters(const std::u16string& units) {
    // all_of is true for an empty range, so an empty name needs its own refusal; this counts when
    // the configured minimum length is 0.
    if (units.empty()) return false;
    // The test runs per UTF-16 unit. Surrogates start at U+D800, above the last Hangul syllable,
    // so a character that needs two units is refused.
    return std::all_of(units.begin(), units.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               (c >= 0xAC00 && c <= 0xD7A3);
    });
}

QzLogger& Logger() { return LogManager::GetLogger("CharacterModule"); }

// A database failure of a request: logged and answered as any failing handler.
void AnswerStoreError(IIncommingMessage& message, const StoreError& error) {
    // The cause goes to the log only; the client gets the fixed text.
    Logger().Error(std::string("character request ") + std::to_string(message.OpCode()) + " failed: " + error.what());
    message.Respond(kInternalError, ResponseStatus::Error);
}

}  // namespace

// Initialize looks this module up on the server, hence the declared dependency.
CharacterModule::CharacterModule() { AddDependency<AuthModule>(); }

void CharacterModule::Initialize(IServer& server) {
    authModule_ = server.GetModule<AuthModule>();
    // Only fills a gap: classes installed through SetPlayerClasses beforehand are kept.
    if (!classes_) classes_ = std::make_shared<TemplatePlayerClasses>();
    // The handlers capture a bare `this`. The weak pointer passed along expires together with
    // life_, and so with the module, which makes it possible to tell that `this` is gone.
    const std::weak_ptr<void> alive = life_;
    server.SetHandler(GameOpCodeHandler<GameOpCodes::PlayerGetCharacters>(
        alive, [this](const auto& message) { HandlePlayerGetCharacters(message); }));
    server.SetHandler(GameOpCodeHandler<GameOpCodes::PlayerCreateCharacter>(
        alive, [this](const auto& message, const auto& request) { HandlePlayerCreateCharacter(message, request); }));
    server.SetHandler(GameOpCodeHandler<GameOpCodes::PlayerDeleteCharacter>(
        alive, [this](const auto& message, const auto& request) { HandlePlayerDeleteCharacter(message, request); }));
}

// Resolved on first use, not in Initialize, so a store installed before the first request is used
// and the process's factory is not asked.
CharacterStore& CharacterModule::Store() {
    if (!store_) store_ = GameDatabaseFactory::ProcessCharacters();
    return *store_;
}

// The first failing check decides the text, so a forbidden name that is also too short is reported
// as forbidden. ForbiddenUsernames must equal the whole name, while ForbiddenWordsInUsernames
// match anywhere in it: with the word "gm", "mygm1" is refused here and "myGM1" is not.
std::string CharacterModule::CheckName(const std::string& name) const {
    const bool forbidden = std::find(config.ForbiddenUsernames.begin(), config.ForbiddenUsernames.end(), name) !=
                               config.ForbiddenUsernames.end() ||
                           std::any_of(config.ForbiddenWordsInUsernames.begin(), config.ForbiddenWordsInUsernames.end(),
                                       [&](const std::string& word) { return name.find(word) != std::string::npos; });
    if (forbidden) return "Forbidden word used in character name";
    // Counted in UTF-16 units because UTF-8 bytes would misjudge Hangul: four syllables are 12
    // bytes but 4 units. The length is made signed so that comparing it with the signed limits
    // involves no unsigned conversion.
    const std::u16string units = Utf16::FromUtf8(name);
    const auto length = static_cast<std::int64_t>(units.size());
    if (length < config.UsernameMinChars || length > config.UsernameMaxChars) return "Invalid character name length";
    if (!AllowedCharacters(units)) return "Invalid character name";
    return {};
}

void CharacterModule::HandlePlayerGetCharacters(const std::shared_ptr<IIncommingMessage>& message) {
    const auto user = MasterServerHelpers::CheckLogin(*message);
    if (!user) return;
    // The callback captures the message and not `this`, so the answer does not depend on the
    // module still existing.
    Store().List(user->Username(), [message](StoreResult<CharacterStore::CharacterList> result) {
        if (!result) return AnswerStoreError(*message, result.Error());
        CharactersRespondPacket answer;
        answer.SelectedCharacterId = result.Value().selected;
        for (auto& [name, className] : result.Value().characters) answer.Characters.push_back({name, className});
        RespondGame<GameOpCodes::PlayerGetCharacters>(*message, answer);
    });
}

void CharacterModule::HandlePlayerCreateCharacter(const std::shared_ptr<IIncommingMessage>& message,
                                                  const CharacterCreatePacket& request) {
    // The trimmed name is both checked and stored, so " Hero " is created as "Hero".
    const std::string name = Trim(request.CharacterName);
    const auto user = MasterServerHelpers::CheckLogin(*message, false);
    if (!user) return;
    auto character = classes_->NewCharacter(request.ClassName);
    if (!character) return message->Respond("No character data found", ResponseStatus::Error);
    if (const std::string refusal = CheckName(name); !refusal.empty())
        return message->Respond(refusal, ResponseStatus::Error);

    const GameConfig* gameConfig = GameConfig::Instance();
    character->name = name;
    // The account is taken from the login, not from the request, so a character belongs to the
    // user who is logged in.
    character->account = user->Username();
    character->className = request.ClassName;
    // Without a configuration the record keeps the position NewCharacter gave it, and the limit
    // below falls back to 4.
    if (gameConfig != nullptr) {
        character->x = gameConfig->startPosition.x;
        character->y = gameConfig->startPosition.y;
    }
    const std::int32_t limit = gameConfig != nullptr ? gameConfig->characterLimit : 4;
    // The record is moved into the store here and must not be read afterwards.
    Store().Create(std::move(*character), limit, [message](StoreResult<CharacterCreateResult> result) {
        if (!result) return AnswerStoreError(*message, result.Error());
        switch (result.Value()) {
            case CharacterCreateResult::NameTaken:
                return message->Respond("이미 존재하는 아이디 입니다", ResponseStatus::Failed);
            case CharacterCreateResult::LimitReached:
                return message->Respond("최대 생성 캐릭터 수를 넘었습니다", ResponseStatus::Failed);
            case CharacterCreateResult::Created:
                return message->Respond(ResponseStatus::Success);
        }
    });
}

void CharacterModule::HandlePlayerDeleteCharacter(const std::shared_ptr<IIncommingMessage>& message,
                                                  const CharacterDeletePacket& request) {
    const auto user = MasterServerHelpers::CheckLogin(*message, false);
    if (!user) return;
    // The request is only a reference and the callback runs later, so the name is copied into it.
    // The name is looked up as sent, without the trimming done at creation.
    Store().Delete(user->Username(), request.Name, [message, name = request.Name](StoreResult<bool> result) {
        // Two levels of outcome: the StoreResult tells whether the database work succeeded, the
        // bool inside whether there was a character to delete.
        if (!result) return AnswerStoreError(*message, result.Error());
        if (!result.Value()) return message->Respond("Character not found", ResponseStatus::Failed);
        message->Respond(name, ResponseStatus::Success);
    });
}

}  // namespace zarvo
