/*
 * Takes the place of the real command interface in client tests: the overrides turn their
 * arguments into a line of text through Add, and nothing is sent to a server. A test installs the
 * object as the current commands, runs client code and compares the lines, which stand in call
 * order. They pile up until Take or a clear of the list, so a test with several cases has to empty
 * it in between.
 */
#pragma once
// The player's client command table as a test sees it: each command the client steps send
// is recorded as "<name> <arguments>" (numbers in decimal, floats as %g).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "player/IPlayerCommands.hpp"

namespace zarvo::test {

class RecordingCommands final : public IPlayerCommands {
public:
    std::vector<std::string> sent;

    // The Player argument is not recorded here or in the other overrides, so a line doesn't tell
    // whose command it was.
    void CmdSwapInventoryTrash(Player&, std::int32_t i) override { Add("CmdSwapInventoryTrash", {i}); }
    void CmdSwapTrashInventory(Player&, std::int32_t i) override { Add("CmdSwapTrashInventory", {i}); }
    void CmdSwapInventoryInventory(Player&, std::int32_t a, std::int32_t b) override {
        Add("CmdSwapInventoryInventory", {a, b});
    }
    void CmdInventorySplit(Player&, std::int32_t a, std::int32_t b) override { Add("CmdInventorySplit", {a, b}); }
    void CmdInventoryMerge(Player&, std::int32_t a, std::int32_t b) override { Add("CmdInventoryMerge", {a, b}); }
    void CmdSwapInventoryEquip(Player&, std::int32_t a, std::int32_t b) override {
        Add("CmdSwapInventoryEquip", {a, b});
    }
    void CmdTradeOfferItem(Player&, std::int32_t a, std::int32_t b) override { Add("CmdTradeOfferItem", {a, b}); }
    void CmdTradeOfferItemClear(Player&, std::int32_t a) override { Add("CmdTradeOfferItemClear", {a}); }
    void CmdSetKanhwaDamage(Player&) override { Add("CmdSetKanhwaDamage", {}); }
    void CmdNavigateDestination(Player&, engine::Vector2 p, float stop) override {
        Add("CmdNavigateDestination", {p.x, p.y, stop});
    }
    void CmdNavigateVelocity(Player&, engine::Vector2 v) override { Add("CmdNavigateVelocity", {v.x, v.y}); }
    void CmdCancelAction(Player&) override { Add("CmdCancelAction", {}); }
    void CmdSetTarget(Player&, ObjectHandle target) override {
        Add("CmdSetTarget", {static_cast<double>(target.netId)});
    }
    void CmdClearTarget(Player&) override { Add("CmdClearTarget", {}); }
    void CmdUseSkill(Player&, std::int32_t i) override { Add("CmdUseSkill", {i}); }
    void CmdUseInventoryHealthPotion(Player&) override { Add("CmdUseInventoryHealthPotion", {}); }

    // The recorded commands, and a fresh start.
    std::vector<std::string> Take() { return std::exchange(sent, {}); }

private:
    // The name is taken by value, extended in place and moved into the list. Without arguments it
    // stays bare, with no trailing space.
    void Add(std::string name, std::initializer_list<double> args) {
        for (double a : args) {
            char number[32];
            // The separating space is part of the format, so 5 and 0.25 append " 5 0.25". Six
            // significant digits are kept.
            std::snprintf(number, sizeof number, " %g", a);
            name += number;
        }
        sent.push_back(std::move(name));
    }
};

}  // namespace zarvo::test
