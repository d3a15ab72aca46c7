// A person buying in the item mall through the real processes: the master with its
// spawner and both map servers, the real client in a window driven by a UI script, and the
// local store beside the client holding its signing key in the client's data folder; the
// map servers hold only the store's public key, a deployment setting. A bought stack is
// granted by the map server against the signed receipt, is in the inventory again after
// the map server was killed and started anew, and the same receipt handed in once more (a
// client whose confirmation was lost, started again) changes nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/crypto/Base64.hpp"
#include "engine/store/LocalStore.hpp"
#include "engine/store/StoreKeys.hpp"
#include "tests/system/PlayWorldFixture.hpp"

namespace systemtest {
namespace {

constexpr const char* kAccount = "shopper7";
constexpr const char* kPassword = "secret99";
constexpr const char* kCharacter = "장사꾼";
constexpr const char* kStone = "강화석";

// From the character list into the Village (its map server may be starting again).
const std::string kSelectAndEnter = R"(
until @SelectionContent/SelectButton 120
click @SelectionContent/SelectButton
until @LoadingText 30
until "Village" 90
move 20 700
frames 10
)";

// From the title through the log-in into the Village.
std::string Enter() {
    return LogInAndEnter(kAccount, kPassword) + "move 20 700\nframes 10\n";
}

// The stones in the inventory, then out through the quit confirmation.
const std::string kLookAndQuit = R"(
click @inventoryShortcut
until @InventoryPanel 5
until @InventoryContent shows "20" 20
frames 2
shot SHOT
click @InventoryPanelClose
until not @InventoryPanel 5
click @QuitButton
until "게임을 종료하시겠습니까?" 5
click @DialogOk
wait 30
)";

std::string LookAndQuit(const std::string& shot) {
    std::string script = kLookAndQuit;
    script.replace(script.find("SHOT"), 4, shot);
    return script;
}

// The first run: the mall's stone pack bought and its popup shown; the map server is
// killed under the player (the test does it once the grant is in the database), the
// client comes back through the character list, and the stones are in the inventory.
std::string FirstRun() {
    return Enter() + R"(
click @itemMallShortcut
until @ItemMallPanel 5
frames 2
shot mall
click @MallProduct5
until @PopupPanel 30
frames 2
shot bought
click @PopupClose
click @ItemMallPanelClose
until not @ItemMallPanel 5
)" + kSelectAndEnter + LookAndQuit("after-restart");
}

class MallPlaySystemTest : public PlayWorldTest {
protected:
    void SetUp() override {
        PlayWorldTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Create({kAccount, kCharacter}, kPassword);
    }
    // The store's key pair, as the stand-in writes it at its first start in the client's
    // data folder; the servers get the public key as their setting.
    void BeforeServersStart() override {
        std::string error;
        ASSERT_TRUE(engine::store::StoreKeys::LoadOrCreatePrivate(ClientData(), error)) << error;
        const auto key = engine::store::StoreKeys::LoadPublic(nullptr, ClientData(), error);
        ASSERT_TRUE(key) << error;
        ::setenv(engine::store::StoreKeys::EnvironmentVariable, engine::crypto::Base64::Encode(*key).c_str(), 1);
    }
    void AfterServersStarted() override { ::unsetenv(engine::store::StoreKeys::EnvironmentVariable); }
    std::filesystem::path ClientData() const { return root_ / "client-data"; }
    std::string Stones() const {
        return Query(std::string("SELECT COALESCE(SUM(amount), 0) FROM character_inventory WHERE character = '") +
                     kCharacter + "' AND name = '" + kStone + "'");
    }
    // The store's purchases as the client's data folder keeps them.
    nlohmann::json Purchases() const {
        std::ifstream in(ClientData() / engine::store::LocalStore::PurchasesFileName);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }
    pid_t MapServerOf(const std::string& scene) const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream cmdlineFile(entry.path() / "cmdline");
            const std::string cmdline((std::istreambuf_iterator<char>(cmdlineFile)), {});
            if (cmdline.find(std::string("-kelLoadScene") + '\0' + scene + '\0') != std::string::npos &&
                cmdline.find(std::to_string(masterPort_)) != std::string::npos)
                return static_cast<pid_t>(std::stoi(name));
        }
        return 0;
    }
    // Waits until `sql` answers `want` (up to a minute).
    bool Until(const std::string& sql, const std::string& want) const {
        for (int i = 0; i < 600; ++i) {
            if (Query(sql) == want) return true;
            ::usleep(100 * 1000);
        }
        return false;
    }
};

TEST_F(MallPlaySystemTest, ABoughtStackIsGrantedOnceAndOutlivesAMapServerRestart) {
    {
        WindowClient client(FirstRun(), ClientArgs(), ClientData());
        // The grant is in the database with its transaction and the client has the map
        // server's answer (its popup follows): the Village's server is killed. Killed before
        // the answer, the client would only learn of the grant at its next start.
        ASSERT_TRUE(Until("SELECT Count(*) FROM store_grants", "1")) << master_->Output() << client.Output();
        EXPECT_EQ(Stones(), "20") << "saved with the grant";
        ASSERT_TRUE(client.Process().WaitForOutput("of zarvo_kanghwa_20 granted: confirmed")) << client.Output();
        const pid_t village = MapServerOf("Village");
        ASSERT_GT(village, 0);
        ASSERT_EQ(::kill(village, SIGKILL), 0);
        ASSERT_EQ(Finish(client.Process()), 0) << client.Output();
        EXPECT_EQ(ErrorLines(client.Output()), "") << client.Output();

        const std::string mall = client.Shown("mall");
        EXPECT_TRUE(Shows(mall, "InGameHUD/ItemMall/ItemMallPanel/MallProduct5\tbutton\ton")) << mall;
        EXPECT_TRUE(Shows(mall, "InGameHUD/ItemMall/ItemMallPanel/MallProduct5/MallProduct5Caption\tlabel\t강화석 20개"))
            << mall;
        const std::string bought = client.Shown("bought");
        EXPECT_NE(bought.find("PopupMessage\tlabel\t구매가 완료되었습니다."), std::string::npos) << bought;
        const std::string after = client.Shown("after-restart");
        EXPECT_NE(after.find("\tlabel\t20\n"), std::string::npos) << after;
        EXPECT_NE(client.Output().find("Purchasing product asychronously: 'zarvo_kanghwa_20'"), std::string::npos);
    }
    EXPECT_TRUE(master_->WaitForOutput("Village map server ended; spawning it again")) << master_->Output();
    EXPECT_TRUE(master_->WaitForOutput("of 장사꾼: zarvo_kanghwa_20 granted")) << master_->Output();
    nlohmann::json purchases = Purchases();
    ASSERT_TRUE(purchases.is_object()) << "the store keeps its purchases in the client's data folder";
    ASSERT_EQ(purchases["purchases"].size(), 1u);
    EXPECT_FALSE(purchases["purchases"][0]["pending"].get<bool>()) << "confirmed once granted";

    // The map server has seen the client go (its save released the character).
    ASSERT_TRUE(Until(std::string("SELECT online FROM characters WHERE name = '") + kCharacter + "'", ""));
    // The confirmation lost: the purchase is pending again when the client starts anew, so
    // its receipt goes to the map server a second time.
    purchases["purchases"][0]["pending"] = true;
    std::ofstream(ClientData() / engine::store::LocalStore::PurchasesFileName) << purchases.dump();
    {
        WindowClient again(Enter() + "wait 3\n" + LookAndQuit("second-run"), ClientArgs(), ClientData());
        ASSERT_EQ(Finish(again.Process()), 0) << again.Output();
        EXPECT_NE(again.Output().find("granted before: confirmed"), std::string::npos) << again.Output();
    }
    EXPECT_TRUE(master_->WaitForOutput("of 장사꾼 refused: a replayed receipt, granted before")) << master_->Output();
    EXPECT_FALSE(std::filesystem::exists(root_ / "data" / engine::store::StoreKeys::PrivateFileName))
        << "no server holds the store's signing key";
    EXPECT_EQ(Query("SELECT Count(*) FROM store_grants"), "1");
    EXPECT_EQ(Stones(), "20") << "the second grant of the receipt changed nothing";
    EXPECT_FALSE(Purchases()["purchases"][0]["pending"].get<bool>());
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
    EXPECT_EQ(Stones(), "20");
}

}  // namespace
}  // namespace systemtest
