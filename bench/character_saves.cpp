// The autosave's database cost: one group save (one transaction, a savepoint per character)
// of N characters with a full inventory, equipment, skills, buffs and quests, written to a
// real file in write-ahead-log mode; and one character's load. This work runs on the
// database worker, so it is the time a save takes off the main loop, not a frame's.
//
// Run (Release build):
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZARVO_BENCH=ON
//   cmake --build build-release -j6 --target bench_character_saves && ./build-release/bench/bench_character_saves
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persistence/Database.hpp"

namespace {

using zarvo::CharacterData;
using zarvo::Database;

CharacterData Character(int index) {
    CharacterData c;
    c.name = "Bench" + std::to_string(index);
    c.account = "account" + std::to_string(index);
    c.className = "Warrior";
    c.level = 30;
    c.gold = 123456789;
    for (int slot = 0; slot < 30; slot += 2) {
        zarvo::CharacterItem item;
        item.slot = slot;
        item.name = "체력 물약";
        item.amount = 5;
        c.inventory.push_back(item);
    }
    for (int slot = 0; slot < 10; ++slot) {
        zarvo::CharacterItem item;
        item.slot = slot;
        item.name = "전사의 장검";
        item.amount = 1;
        item.kanghwa = 5;
        c.equipment.push_back(item);
    }
    for (int s = 0; s < 8; ++s) c.skills.push_back({"Skill" + std::to_string(s), 3, 0.5f, 2.0f});
    c.buffs = {{"Blessing", 2, 30.0f}, {"Shield", 1, 12.0f}};
    c.quests = {{"Slime Hunt", 4, false}, {"Wolf Hunt", 10, true}};
    c.map = "Field";
    return c;
}

// A fresh folder for the file, removed once the benchmarks ran.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-bench-XXXXXX").string();
        return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path(".");
    }();
    return folder;
}

std::filesystem::path File() { return Folder() / "Database.sqlite"; }

void GroupSave(benchmark::State& state) {
    Database::OpenAt(File());
    std::vector<CharacterData> characters;
    for (int i = 0; i < state.range(0); ++i) characters.push_back(Character(i));
    for (auto _ : state) benchmark::DoNotOptimize(Database::CharacterSaveMany(characters, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GroupSave)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    Database::OpenAt(File());
    Database::CharacterSave(Character(0), false);
    for (auto _ : state) benchmark::DoNotOptimize(Database::CharacterLoad("Bench0"));
}
BENCHMARK(Load)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::ResetForTests();  // closes the file
    std::error_code ec;
    if (Folder() != ".") std::filesystem::remove_all(Folder(), ec);
    return 0;
}
