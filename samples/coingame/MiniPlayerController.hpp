#pragma once
// The coin game's player object: a figure with a character mover that walks and turns,
// falls under its own gravity, shows its name on a label, a weapon sprite, and a flag of
// an optional colour, and counts the coins it touched.
//
// Synchronised state (the multiplayer layer's component part; a table of four fields in
// this order and bit): Coins (packed int, 0x1, hook OnCoinsChange), Name (text, 0x2, no
// hook), WeaponSpriteName (text, 0x4, hook OnWeaponChange), FlagColor (text, 0x8, hook
// OnFlagChange). The first state carries all four, no mask; an update carries the packed
// mask and the fields whose bits are set. A client takes a first state as it stands and
// runs the hooks for an update's fields (the hooks store the values).
//
// Sides: movement runs on the owner's client only (Step each frame: UpdateMovement with
// the previous frame's speeds, then the new speeds from auto-walk or the "Vertical" and
// "Horizontal" axes); the coin game's network transform carries the place to the server.
// Coin contacts count on the server only. When it starts on a client (its references
// resolved) it shows its weapon and flag; on the owner's client it also takes the player
// colour and hands itself to MiniGameUi.
//
// Scene fields: the settings below and the parts (MeshRenderers and objects of its own
// template). Without a canvas in the scene there is no name label. Main loop only.
#include <cstdint>
#include <span>
#include <string>

#include "engine/base/Color.hpp"
#include "engine/base/Event.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/physics3d/ITriggerListener3D.hpp"
#include "world/sync/SyncFields.hpp"

namespace engine {
class CharacterMover3D;
class GameObject;
class Label;
class MeshRenderer;
}  // namespace engine

namespace zarvo {

class MiniPlayerController : public engine::net::NetworkBehaviour, public engine::ITriggerListener3D {
public:
    static constexpr std::uint32_t kCoinsBit = 0x1, kNameBit = 0x2, kWeaponBit = 0x4, kFlagBit = 0x8;
    // The sprite sheet of the weapons.
    static constexpr const char* kWeaponSheet = "Textures/tut_game";

    // Settings.
    float _yDeathValue = -20.0f;
    float _rotationMaxVelocity = 270.0f;  // degrees per second
    float _fallVelocityMax = 20.0f;
    float _forwardMaxSpeed = 5.0f;
    engine::Color CurrentPlayerColor{0.2f, 0.8f, 0.2f, 1};
    engine::MeshRenderer* Direction = nullptr;  // a textured quad showing the facing
    engine::MeshRenderer* Shape = nullptr;      // the body
    engine::MeshRenderer* Weapon = nullptr;     // a textured quad
    engine::MeshRenderer* Flag = nullptr;       // its parent object carries the flag
    std::string NameTemplate;                   // object template of the label (a Label)
    engine::GameObject* NameTransform = nullptr;

    // Synchronised fields; the server changes them through the setters.
    std::int32_t Coins = 0;
    std::string Name;
    std::string WeaponSpriteName;
    std::string FlagColor;
    void SetSyncCoins(std::int32_t coins) { SetSyncValue(mask_, Coins, coins, kCoinsBit); }
    void SetSyncName(std::string name) { SetSyncValue(mask_, Name, std::move(name), kNameBit); }
    void SetSyncWeaponSpriteName(std::string name) { SetSyncValue(mask_, WeaponSpriteName, std::move(name), kWeaponBit); }
    void SetSyncFlagColor(std::string hex) { SetSyncValue(mask_, FlagColor, std::move(hex), kFlagBit); }

    engine::Event<> CoinsChanged;

    MiniPlayerController();
    ~MiniPlayerController() override;

    static std::span<const SyncField<MiniPlayerController>> SyncFields();

    // Server: sets WeaponSpriteName; every side: shows the first sprite of that name of the
    // weapon sheet (none when there is none).
    void SetWeapon(const std::string& spriteName);
    // Empty: hides the flag's parent; else shows it in the colour of the six hexadecimal
    // digits (a text that is not one hides it, with a warning).
    void SetFlagColor(const std::string& hex);
    void Setup(const std::string& username) { SetSyncName(username); }
    // Moves to a start position picked at random; without any it stays, with a warning.
    void MoveToRandomSpawnPoint();

    void OnCoinsChange(std::int32_t coins);
    void OnWeaponChange(const std::string& spriteName);
    void OnFlagChange(const std::string& hex);

    // One frame of the owner's movement: UpdateMovement with the last speeds, then the
    // speeds for the next frame.
    void Step(float deltaTime);
    void UpdateMovement(float deltaTime);
    float ForwardSpeed() const { return _forwardSpeed; }
    float RotationVelocity() const { return _rotationVelocity; }
    float FallVelocity() const { return _fallVelocity; }
    engine::Label* NameLabel() const { return nameLabel_; }

    // Whether this process moves the object: the owner's client.
    bool IsOwnerClient() const;
    // The server (or a process without a network side, which acts as one) counts coins.
    static bool IsServerSide();

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;
    // The object starts on a client.
    void OnResolveReferences() override;

    void OnTriggerEnter(engine::Collider3D& other) override;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend struct MiniPlayerSyncTable;
    void OnStartClient();
    void OnStartAuthority();
    void MakeNameLabel();
    void PlaceNameLabel();

    SyncMask mask_;
    engine::CharacterMover3D* _characterController = nullptr;
    float _fallVelocity = 0;
    float _forwardSpeed = 0;
    float _rotationVelocity = 0;
    engine::GameObject* _nameObject = nullptr;
    engine::Label* nameLabel_ = nullptr;
    // What the last state read carried, before it is applied.
    std::int32_t incomingCoins_ = 0;
    std::string incomingName_, incomingWeapon_, incomingFlag_;
};

}  // namespace zarvo
