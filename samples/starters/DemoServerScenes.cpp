/*
 * Start panels for a master, for a master with a spawner, and for a spawner alone. Each finds its
 * parts in Awake, polls their state every frame to show or hide its buttons, and starts the
 * matching component on a click. They share the small lookup and state helpers below, which accept
 * null parts.
 */
#include "samples/starters/DemoServerScenes.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "samples/starters/StarterSteps.hpp"

namespace zarvo {
namespace {

// Keeps a part already set and searches the scene only for a null one.
template <class T>
void Find(T*& part) {
    if (!part) part = engine::SceneManager::FindObjectOfType<T>();
}
// A null master counts as not running, so the button offering to start it stays shown.
bool Runs(const MasterServerBehaviour* master) { return master && master->IsRunning(); }
bool Started(const SpawnerBehaviour* spawner) { return spawner && spawner->IsSpawnerStarted(); }

}  // namespace

// ---- DemoMasterScene ----

void DemoMasterScene::Awake() {
    Resolve(StartMasterBtn, "StartMasterBtn");
    Find(MasterServer);
    if (StartMasterBtn) Listen(StartMasterBtn->onClick, [this] { OnStartMasterClick(); });
}

void DemoMasterScene::Update() { StarterSteps::ShowOnlyWhen(StartMasterBtn, !Runs(MasterServer)); }

void DemoMasterScene::OnStartMasterClick() {
    if (MasterServer) MasterServer->StartServer();
}

// ---- DemoMasterSpawnerScene ----

void DemoMasterSpawnerScene::Awake() {
    Resolve(StartMasterBtn, "StartMasterBtn");
    Resolve(StartSpawnerBtn, "StartSpawnerBtn");
    Find(MasterServer);
    Find(Spawner);
    if (StartMasterBtn) Listen(StartMasterBtn->onClick, [this] { OnStartMasterClick(); });
    if (StartSpawnerBtn) Listen(StartSpawnerBtn->onClick, [this] { OnStartSpawnerClick(); });
}

void DemoMasterSpawnerScene::Update() {
    StarterSteps::ShowOnlyWhen(StartMasterBtn, !Runs(MasterServer));
    // The spawner is tested for null on its own because Started gives false for null, and its
    // negation alone would show the button with nothing to start. The button also goes away again
    // if the master stops before the spawner has started.
    StarterSteps::ShowOnlyWhen(StartSpawnerBtn, Runs(MasterServer) && Spawner && !Started(Spawner));
}

void DemoMasterSpawnerScene::OnStartMasterClick() {
    if (MasterServer) MasterServer->StartServer();
}

void DemoMasterSpawnerScene::OnStartSpawnerClick() {
    if (Spawner) Spawner->StartSpawner();
}

// ---- DemoSpawnerScene ----

void DemoSpawnerScene::Awake() {
    Resolve(StartSpawnerButton, "StartSpawnerButton");
    Find(Spawner);
    if (!Connection) Connection = Kel::Server().Spawners.Connection();
    if (StartSpawnerButton) Listen(StartSpawnerButton->onClick, [this] { OnStartSpawnerClick(); });
}

void DemoSpawnerScene::Update() {
    // This scene holds no master of its own to ask, so a live connection takes the place of the
    // running check.
    StarterSteps::ShowOnlyWhen(StartSpawnerButton,
                               Connection && Connection->IsConnected() && Spawner && !Started(Spawner));
}

void DemoSpawnerScene::OnStartSpawnerClick() {
    if (Spawner) Spawner->StartSpawner();
}

}  // namespace zarvo
