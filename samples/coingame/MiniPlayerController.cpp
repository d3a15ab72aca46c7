/*
 * Moves the player on its owner's client, counts coins on the server side and shows name, weapon
 * and flag. The server side changes synchronised fields through the SetSync setters, which mark
 * bits in mask_; OnSerialize writes them through the field table, and OnDeserialize reads them
 * into the incoming values before applying them. A first state is stored without hooks, and
 * OnResolveReferences later brings weapon and flag into view from the stored fields. Movement runs
 * from Update through Step, while LateUpdate keeps the name label in place.
 */
#include "samples/coingame/MiniPlayerController.hpp"

#include <array>
#include <stdexcept>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/input/Input.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkStartPosition.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/random/Random.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/time/Time.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "framework/hub/QzHelper.hpp"
#include "framework/logging/Logs.hpp"
#include "samples/coingame/MiniCoin.hpp"
#include "samples/coingame/MiniGameUi.hpp"
#include "samples/kit/WorldLabel.hpp"

namespace zarvo {

// The synchronised fields in bit order. Readers keep what arrived apart; OnDeserialize
// applies it (at once for a first state, through the hooks for an update).
struct MiniPlayerSyncTable {
    using P = MiniPlayerController;
    // Each field has a writer and a reader of the same name, told apart by their parameters; the
    // two must use the same encoding.
    static void Coins(const P& p, engine::NetworkWriter& w) { WritePackedInt(w, p.Coins); }
    static void Coins(P& p, engine::NetworkReader& r) { p.incomingCoins_ = ReadPackedInt(r); }
    static void Name(const P& p, engine::NetworkWriter& w) { w.WriteText(p.Name); }
    static void Name(P& p, engine::NetworkReader& r) { p.incomingName_ = r.ReadText(); }
    static void Weapon(const P& p, engine::NetworkWriter& w) { w.WriteText(p.WeaponSpriteName); }
    static void Weapon(P& p, engine::NetworkReader& r) { p.incomingWeapon_ = r.ReadText(); }
    static void Flag(const P& p, engine::NetworkWriter& w) { w.WriteText(p.FlagColor); }
    static void Flag(P& p, engine::NetworkReader& r) { p.incomingFlag_ = r.ReadText(); }

    using F = SyncField<P>;
    // The name given twice in an entry picks the writer and then the reader, by the function
    // pointer type of each member. The order here is part of the format, so both ends need the
    // same table.
    static constexpr std::array<F, 4> kFields{{
        {"Coins", P::kCoinsBit, SyncType::Int, &Coins, &Coins},
        {"Name", P::kNameBit, SyncType::Text, &Name, &Name},
        {"WeaponSpriteName", P::kWeaponBit, SyncType::Text, &Weapon, &Weapon},
        {"FlagColor", P::kFlagBit, SyncType::Text, &Flag, &Flag},
    }};
};

// Shares the storage of mask_, which the SetSync setters mark, with the base class, so that
// DirtyMask() in OnSerialize sees those changes.
MiniPlayerController::MiniPlayerController() { BindDirtyMask(mask_.Storage()); }

MiniPlayerController::~MiniPlayerController() = default;

std::span<const SyncField<MiniPlayerController>> MiniPlayerController::SyncFields() {
    return MiniPlayerSyncTable::kFields;
}

// False only on a process that is a client and not a server; with both sides or neither it is
// true.
bool MiniPlayerController::IsServerSide() {
    const auto& sides = engine::net::NetworkSides::Current();
    return sides.IsServer() || !sides.IsClient();
}

bool MiniPlayerController::IsOwnerClient() const {
    const engine::net::NetworkIdentity* identity = Identity();
    return engine::net::NetworkSides::Current().IsClient() && identity && identity->IsOwned();
}

bool MiniPlayerController::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    if (initialState) {
        WriteSyncFirstState<MiniPlayerController>(*this, SyncFields(), writer);
        return true;
    }
    return WriteSyncUpdate<MiniPlayerController>(*this, SyncFields(), DirtyMask(), writer);
}

void MiniPlayerController::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    if (initialState) {
        ReadSyncFirstState<MiniPlayerController>(*this, SyncFields(), reader);
        Coins = incomingCoins_;
        Name = incomingName_;
        WeaponSpriteName = incomingWeapon_;
        FlagColor = incomingFlag_;
        return;
    }
    // Only fields whose bit is set were read this time. The other incoming values are left from an
    // earlier read and must not be applied.
    const std::uint32_t mask = ReadSyncUpdate<MiniPlayerController>(*this, SyncFields(), reader);
    if (mask & kCoinsBit) OnCoinsChange(incomingCoins_);
    if (mask & kNameBit) Name = incomingName_;
    if (mask & kWeaponBit) OnWeaponChange(incomingWeapon_);
    if (mask & kFlagBit) OnFlagChange(incomingFlag_);
}

void MiniPlayerController::OnResolveReferences() {
    OnStartClient();
    if (IsOwnerClient()) OnStartAuthority();
}

void MiniPlayerController::Awake() {
    _characterController = Owner().GetComponent<engine::CharacterMover3D>();
    if (_characterController) _characterController->detectCollisions = false;
    MakeNameLabel();
}

void MiniPlayerController::OnStartClient() {
    SetWeapon(WeaponSpriteName);
    SetFlagColor(FlagColor);
}

void MiniPlayerController::OnStartAuthority() {
    // The facing quad takes the player colour at alpha 0.5, while the body takes it unchanged.
    if (Direction)
        Direction->GetMaterial().SetColor(engine::Material::kColor,
                                          {CurrentPlayerColor.r, CurrentPlayerColor.g, CurrentPlayerColor.b, 0.5f});
    if (Shape) Shape->GetMaterial().SetColor(engine::Material::kColor, CurrentPlayerColor);
    if (MiniGameUi::Instance) MiniGameUi::Instance->OnPlayerSpawned(*this);
}

void MiniPlayerController::MakeNameLabel() {
    _nameObject = WorldLabel::Make(NameTemplate);
    if (!_nameObject) return;
    nameLabel_ = _nameObject->GetComponentInChildren<engine::Label>();
    // In Awake the name may not have arrived yet, so a dot stands in until PlaceNameLabel finds
    // one.
    if (nameLabel_) nameLabel_->text = Name.empty() ? "." : Name;
}

void MiniPlayerController::PlaceNameLabel() {
    if (!_nameObject) return;
    // Name has no change hook, so the label is compared with it each frame; an empty name leaves
    // the text as it is.
    if (nameLabel_ && !Name.empty() && nameLabel_->text != Name) nameLabel_->text = Name;
    WorldLabel::Place(*_nameObject, (NameTransform ? *NameTransform : Owner()).Position());
}

// The label is held as a separate object and is destroyed here explicitly. Clearing the pointers
// makes a later PlaceNameLabel return at once.
void MiniPlayerController::OnDestroy() {
    if (MiniGameUi::Instance) MiniGameUi::Instance->PlayerGone(*this);
    if (_nameObject) engine::Destroy(*_nameObject);
    _nameObject = nullptr;
    nameLabel_ = nullptr;
}

void MiniPlayerController::Update() {
    if (IsOwnerClient()) Step(static_cast<float>(engine::Time::DeltaTime()));
}

void MiniPlayerController::LateUpdate() { PlaceNameLabel(); }

// Moving comes before reading the input, so a key press takes effect one call later and the very
// first step has no forward or turning speed.
void MiniPlayerController::Step(float deltaTime) {
    UpdateMovement(deltaTime);
    if (MiniGameUi::Instance && MiniGameUi::Instance->IsAutoWalk) {
        // With the default settings this is 3.5 units and 81 degrees per second, which walks the
        // player in a circle.
        _forwardSpeed = 0.7f * _forwardMaxSpeed;
        _rotationVelocity = 0.3f * _rotationMaxVelocity;
    } else {
        _forwardSpeed = engine::Input::GetAxisRaw("Vertical") * _forwardMaxSpeed;
        _rotationVelocity = engine::Input::GetAxisRaw("Horizontal") * _rotationMaxVelocity;
    }
}

void MiniPlayerController::UpdateMovement(float deltaTime) {
    engine::GameObject& o = Owner();
    const engine::Vector3 step = o.Forward() * (_forwardSpeed * deltaTime);
    // The reset comes before the growth below, so a grounded mover is still pushed down a little
    // each frame.
    if (_characterController && _characterController->IsGrounded()) _fallVelocity = 0;
    // The maximum also serves as the acceleration, so full fall speed is reached after one second.
    // With 20 and a frame of 0.02 s, the first step from rest gives 0.4 and moves the player down
    // by 0.008.
    _fallVelocity = std::min(_fallVelocity + _fallVelocityMax * deltaTime, _fallVelocityMax);
    const engine::Vector3 move = step - engine::Vector3{0, _fallVelocity * deltaTime, 0};
    if (_characterController)
        _characterController->Move(move);
    else
        o.SetPosition(o.Position() + move);
    // The turn is multiplied on the left, so it goes about the world's up axis. At 270 degrees per
    // second a frame of 0.02 s turns 5.4 degrees.
    o.SetRotation(engine::Quaternion::AngleAxis(_rotationVelocity * deltaTime, {0, 1, 0}) * o.Rotation());
    if (o.Position().y < _yDeathValue) MoveToRandomSpawnPoint();
}

void MiniPlayerController::MoveToRandomSpawnPoint() {
    engine::net::NetworkStartPosition* start = engine::net::NetworkStartPosition::Next(
        engine::net::PlayerSpawnMethod::Random,
        [](std::size_t count) { return static_cast<std::size_t>(engine::Random::Shared().Range(0, static_cast<int>(count))); });
    if (!start) {
        Logs::Warn("No start positions in the scene: the player stays where it is");
        return;
    }
    const engine::Vector3 at = start->Owner().Position();
    if (_characterController)
        _characterController->Teleport(at);
    else
        Owner().SetPosition(at);
    // Without this the player would arrive still falling at the speed it had gathered, up to
    // _fallVelocityMax.
    _fallVelocity = 0;
}

void MiniPlayerController::SetWeapon(const std::string& spriteName) {
    // Comes before the Weapon check, so the name is synchronised even when there is no quad to
    // show it on.
    if (IsServerSide()) SetSyncWeaponSpriteName(spriteName);
    if (!Weapon) return;
    // Cleared first, so a name that is not on the sheet leaves no sprite instead of the previous
    // one.
    Weapon->sprite = nullptr;
    for (const engine::SpriteRef& sprite : engine::SpriteLibrary::Load(kWeaponSheet)) {
        if (sprite->name == spriteName) {
            Weapon->sprite = sprite;
            break;
        }
    }
}

void MiniPlayerController::SetFlagColor(const std::string& hex) {
    if (!Flag) return;
    // The parent is switched so that everything under it goes along with the flag; a flag without
    // a parent is switched itself.
    engine::GameObject* holder = Flag->Owner().Parent() ? Flag->Owner().Parent() : &Flag->Owner();
    if (hex.empty()) {
        holder->SetActive(false);
        return;
    }
    try {
        // Converted before the holder is shown, since a bad text throws here and ends in the
        // handler that hides the flag.
        const engine::Color color = QzHelper::HexToColor(hex);
        holder->SetActive(true);
        Flag->GetMaterial().SetColor(engine::Material::kColor, color);
    } catch (const std::invalid_argument&) {
        Logs::Warn("Flag colour '" + hex + "' is not six hexadecimal digits; the flag is hidden");
        holder->SetActive(false);
    }
}

// Stores the value and raises CoinsChanged on the owner's client only; other clients ignore coin
// updates.
void MiniPlayerController::OnCoinsChange(std::int32_t coins) {
    if (!IsOwnerClient()) return;
    Coins = coins;
    CoinsChanged.Invoke();
}

void MiniPlayerController::OnWeaponChange(const std::string& spriteName) {
    // Stored here because SetWeapon sets the field on the server side only; on a plain client it
    // just changes the sprite.
    WeaponSpriteName = spriteName;
    SetWeapon(spriteName);
}

void MiniPlayerController::OnFlagChange(const std::string& hex) {
    FlagColor = hex;
    SetFlagColor(hex);
}

void MiniPlayerController::OnTriggerEnter(engine::Collider3D& other) {
    if (!IsServerSide()) return;
    if (!other.Owner().GetComponent<MiniCoin>()) return;
    // The count is set before the event because handlers read Coins: going from 4 to 5, the
    // handler from BindCoins must find 5.
    SetSyncCoins(Coins + 1);
    CoinsChanged.Invoke();
}

}  // namespace zarvo
