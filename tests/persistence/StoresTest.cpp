/*
 * Checks what callers of the account and game-user stores may rely on: each request is answered
 * once, after the call has returned, in the order asked, with failures delivered as results. A
 * test submits a batch of requests, calls Pump, and only then reads the Captured objects that its
 * callbacks filled. Both stores share one worker, so a request to one sees what an earlier request
 * to the other wrote. Stopping that worker finishes what is queued and turns later requests into
 * error answers.
 */
#include "framework/hub/KelDbAccessorFactory.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "persistence/TarnwellAccountData.hpp"
#include "persistence/TarnwellAuthDb.hpp"
#include "persistence/TarnwellDbFactory.hpp"
#include "persistence/TarnwellGameUserDb.hpp"
#include "tests/persistence/DatabaseFixture.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

namespace zarvo::test {
namespace {

// The stores on a real worker thread and file; what the worker hands to the main loop
// waits in a queue of the test's own until Pump runs it, as a frame would.
class StoresTest : public DatabaseFixture {
protected:
    // Waits for the worker to finish what was submitted, then runs the handed-over
    // callbacks on this thread; returns how many ran.
    int Pump() {
        // Waiting comes first: once the worker is idle, the answers to all earlier requests are in
        // the queue, and the swap below takes them together.
        worker->WaitIdle();
        std::deque<std::function<void()>> ready;
        {
            // The lock covers only the swap. The callbacks run without it, so one that leads to
            // another hand-over does not block on this mutex; what it adds waits for the next
            // Pump.
            std::lock_guard lock(mutex_);
            ready.swap(mainLoop_);
        }
        for (auto& action : ready) action();
        return static_cast<int>(ready.size());
    }

    // Builds the record only. Nothing reaches the database until a test passes it to
    // InsertNewAccount, and some tests never do.
    IAuthDatabase::AccountPtr NewAccount(const std::string& name, const std::string& email) {
        auto account = auth.CreateAccountObject();
        account->SetUsername(name);
        account->SetPassword("1000:c2FsdA==:aGFzaA==");
        account->SetEmail(email);
        return account;
    }

    // Handing over only queues the action under the lock and runs nothing, which is why no
    // callback can run before a test calls Pump.
    std::shared_ptr<DatabaseWorker> worker = std::make_shared<DatabaseWorker>([this](std::function<void()> action) {
        std::lock_guard lock(mutex_);
        mainLoop_.push_back(std::move(action));
    });
    // Declared after the worker, which must exist before the stores are built on it.
    TarnwellAuthDb auth{worker};
    TarnwellGameUserDb users{worker};

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> mainLoop_;
};

// A callback that records how often it ran, the last result it got, and its place
// among all answers.
template <class T>
struct Captured {
    int calls = 0;
    std::optional<StoreResult<T>> result;
    // The callback keeps a pointer to this object, so the object must stay alive and in place
    // until Pump has run the answer; copying or moving it in between would leave the answer going
    // to the old address.
    std::function<void(StoreResult<T>)> Callback(std::vector<std::string>* order = nullptr, std::string name = {}) {
        return [this, order, name](StoreResult<T> r) {
            ++calls;
            // A later answer replaces an earlier one, so a repeated answer shows in the count and
            // not in the result.
            result.emplace(std::move(r));
            if (order) order->push_back(name);
        };
    }
    // Gives a default value when no answer has come, so a null from here does not prove that the
    // store answered null. Tests that expect null can check the call count as well.
    T Value() { return result ? result->Value() : T{}; }
};

TEST_F(StoresTest, AuthStoreAnswersEachCallbackOnceLaterAndInOrder) {
    std::vector<std::string> order;
    const auto main = std::this_thread::get_id();
    std::thread::id ranOn;
    // A task of the test's own notes which thread the worker runs on. The id is read only after
    // Pump has waited for the worker, so the two threads do not touch it at once.
    worker->Run<void>([&] { ranOn = std::this_thread::get_id(); }, {});

    Captured<void> inserted, tokened;
    Captured<IAuthDatabase::AccountPtr> byName, byToken, byEmail, missing;
    auto account = NewAccount("하늘", "sky@b.c");
    auth.InsertNewAccount(account, inserted.Callback(&order, "insert"));
    account->SetPassword("changed after the call");  // the store writes the fields as they were
    // Asked between the insert and the token write, so it must see the row with the first password
    // and without the token, whatever is submitted afterwards.
    auth.GetAccount("하늘", byName.Callback(&order, "name"));
    auth.InsertToken(account, "tok", tokened.Callback(&order, "token"));
    auth.GetAccountByToken("tok", byToken.Callback(&order, "by token"));
    auth.GetAccountByEmail("sky@b.c", byEmail.Callback(&order, "by e-mail"));
    auth.GetAccountByToken("", missing.Callback(&order, "no token"));
    EXPECT_TRUE(order.empty());  // never before the call returns

    Pump();
    EXPECT_NE(ranOn, main);
    // The order is that of the calls, also across reads and writes; a store that answered reads
    // early would fail here.
    EXPECT_EQ(order, (std::vector<std::string>{"insert", "name", "token", "by token", "by e-mail", "no token"}));
    EXPECT_EQ(inserted.calls + tokened.calls, 2);
    EXPECT_TRUE(inserted.result->IsOk() && tokened.result->IsOk());
    ASSERT_NE(byName.Value(), nullptr);
    EXPECT_EQ(byName.Value()->Password(), "1000:c2FsdA==:aGFzaA==");
    EXPECT_EQ(byName.Value()->Token(), "");  // read before the token was written
    // Both lookups were asked after the token write, so unlike the lookup by name they must carry
    // "tok".
    for (auto* found : {&byToken, &byEmail}) {
        EXPECT_EQ(found->calls, 1);
        ASSERT_NE(found->Value(), nullptr);
        EXPECT_EQ(found->Value()->Username(), "하늘");
        EXPECT_EQ(found->Value()->Token(), "tok");
    }
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.Value(), nullptr);
    EXPECT_EQ(Pump(), 0);  // each exactly once
}

TEST_F(StoresTest, FailuresReachTheCallbackWithTheirKind) {
    using Kind = StoreError::ErrorKind;
    // A complete IAccountData of a type the store did not create. Passing it must lead to an error
    // answer, not to an exception out of the call.
    struct Other : IAccountData {
        std::string text;
        PropertyMap properties;
        ChangeEvent change;
        const std::string& Username() const override { return text; }
        void SetUsername(std::string) override {}
        const std::string& Password() const override { return text; }
        void SetPassword(std::string) override {}
        const std::string& Email() const override { return text; }
        void SetEmail(std::string) override {}
        const std::string& Token() const override { return text; }
        void SetToken(std::string) override {}
        bool IsAdmin() const override { return false; }
        void SetIsAdmin(bool) override {}
        bool IsGuest() const override { return false; }
        void SetIsGuest(bool) override {}
        bool IsEmailConfirmed() const override { return false; }
        void SetIsEmailConfirmed(bool) override {}
        const PropertyMap& Properties() const override { return properties; }
        void SetProperties(PropertyMap) override {}
        ChangeEvent& OnChange() override { return change; }
        void MarkAsDirty() override {}
    };
    Captured<void> first, taken, foreign, none, broken;
    auth.InsertNewAccount(NewAccount("Bob", "bob@b.c"), first.Callback());
    // The e-mail differs from the first account's, so only the name can collide: "BOB" counts as
    // taken once "Bob" exists.
    auth.InsertNewAccount(NewAccount("BOB", "other@b.c"), taken.Callback());
    auth.InsertNewAccount(std::make_shared<Other>(), foreign.Callback());
    auth.UpdateAccount(nullptr, none.Callback());
    // The statement names a table that does not exist, so it throws inside the task. The worker
    // has to catch that and pass it on as the result.
    worker->Run<void>([] { Database::ExecuteNonQuery("INSERT INTO nowhere VALUES (1)"); }, broken.Callback());
    Pump();
    EXPECT_TRUE(first.result->IsOk());
    // Only the taken name has a kind of its own, which lets a caller tell it from the other
    // failures.
    const std::pair<Captured<void>*, Kind> cases[] = {
        {&taken, Kind::UniqueViolation}, {&foreign, Kind::Other}, {&none, Kind::Other}, {&broken, Kind::Other}};
    for (const auto& [captured, kind] : cases) {
        EXPECT_EQ(captured->calls, 1);
        ASSERT_FALSE(captured->result->IsOk());
        EXPECT_EQ(captured->result->Error().Kind(), kind) << captured->result->Error().what();
    }
    // Just the first insert left a row; the refused ones wrote nothing.
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts"), 1);
}

TEST_F(StoresTest, StopRunsWhatWasSubmittedAndRefusesWhatComesAfter) {
    constexpr int kAccounts = 50;
    // Sized before the loop because each callback points at its element. Growing the vector while
    // answers are outstanding would move the elements and leave those pointers dangling.
    std::vector<Captured<void>> done(kAccounts);
    for (int i = 0; i < kAccounts; ++i) {
        auth.InsertNewAccount(NewAccount("user" + std::to_string(i), std::to_string(i) + "@b.c"), done[i].Callback());
    }
    worker->Stop();  // at once: the queue is drained, not dropped
    // Counted before any Pump: the rows are written by the time Stop returns, while the 50 answers
    // still wait in the queue.
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts"), kAccounts);

    Captured<IAuthDatabase::AccountPtr> late;
    auth.GetAccount("user0", late.Callback());
    // The refused request is answered through the same queue, so one Pump runs 50 + 1 = 51
    // callbacks. It also shows that waiting on a stopped worker returns.
    EXPECT_EQ(Pump(), kAccounts + 1);
    for (auto& answer : done) EXPECT_TRUE(answer.calls == 1 && answer.result->IsOk());
    EXPECT_EQ(late.calls, 1);
    ASSERT_FALSE(late.result->IsOk());
    EXPECT_EQ(late.result->Error().Kind(), StoreError::ErrorKind::Other);
}

TEST_F(StoresTest, ResetDataIsAlwaysARecordAndAClearedCodeIsNone) {
    auto account = NewAccount("a", "a@b.c");
    Captured<std::shared_ptr<IPasswordResetData>> before, after;
    // Asked before any code is saved: the answer is still a record, with the address filled in and
    // no code, so a caller need not treat null as "no code".
    auth.GetPasswordResetData("a@b.c", before.Callback());
    auth.SavePasswordResetCode(account, "1234", nullptr);
    // Saving nullopt clears the code saved just before. The lookup after it must report no code
    // rather than "1234".
    auth.SavePasswordResetCode(account, std::nullopt, nullptr);
    auth.GetPasswordResetData("a@b.c", after.Callback());
    Captured<std::optional<std::string>> code;
    // This test never inserts the account, so the confirmation code is kept and found by the
    // address alone.
    auth.SaveEmailConfirmationCode("a@b.c", "5678", nullptr);
    auth.GetEmailConfirmationCode("a@b.c", code.Callback());
    Pump();

    ASSERT_NE(before.Value(), nullptr);
    EXPECT_EQ(before.Value()->Email(), "a@b.c");
    EXPECT_EQ(before.Value()->Code(), std::nullopt);
    ASSERT_NE(after.Value(), nullptr);
    EXPECT_EQ(after.Value()->Code(), std::nullopt);
    EXPECT_EQ(code.Value(), "5678");
}

TEST_F(StoresTest, AddressesFindTheirAccountAndCodesWhateverTheLetterCase) {
    auto account = NewAccount("Mixed", "Mixed@Example.com");  // stored as typed by an older registration
    auth.InsertNewAccount(account, nullptr);
    // This code is saved under the address as the account spells it, the next one under a spelling
    // the caller chose. Each lookup below uses yet another spelling, so letter case must not
    // matter on saving or on finding.
    auth.SavePasswordResetCode(account, "9f3c", nullptr);
    auth.SaveEmailConfirmationCode("MIXED@example.COM", "a1b2c3", nullptr);
    Captured<IAuthDatabase::AccountPtr> found;
    Captured<std::shared_ptr<IPasswordResetData>> reset;
    Captured<std::optional<std::string>> confirmation;
    auth.GetAccountByEmail("mixed@example.com", found.Callback());
    auth.GetPasswordResetData("mIxEd@example.com", reset.Callback());
    auth.GetEmailConfirmationCode("mixed@EXAMPLE.com", confirmation.Callback());
    Pump();
    ASSERT_NE(found.Value(), nullptr);
    EXPECT_EQ(found.Value()->Username(), "Mixed");
    ASSERT_NE(reset.Value(), nullptr);
    EXPECT_EQ(reset.Value()->Code(), "9f3c");
    EXPECT_EQ(confirmation.Value(), "a1b2c3");
}

TEST_F(StoresTest, MarkAsDirtyRaisesOnChangeWithTheRecord) {
    auto record = std::make_shared<TarnwellAccountData>();
    record->MarkAsDirty();  // nobody listens: nothing happens
    std::shared_ptr<IAccountData> seen;
    record->OnChange().Subscribe([&](std::shared_ptr<IAccountData> changed) { seen = std::move(changed); });
    record->MarkAsDirty();
    // Compares pointers: the subscriber gets the very record that was marked, not a copy of it.
    EXPECT_EQ(seen, record);
}

TEST_F(StoresTest, GameUserStoreKeepsTheSelectedCharacter) {
    // The account has to be there first, because the selected character is kept with the account's
    // row.
    auth.InsertNewAccount(NewAccount("bob", "bob@b.c"), nullptr);
    Captured<IGameUserDatabase::RecordPtr> none, first, second, afterDelete, guestRecord;
    Captured<bool> updated, deleted;
    users.Get("bob", none.Callback());  // registered, nothing selected yet

    auto record = users.CreateObject("bob");
    record->SetSelectedCharacter("궁수");
    // The record is changed again right after this call, before the worker need have run. Insert
    // must therefore take the fields during the call: the first lookup expects "궁수", the second
    // "마법사".
    users.Insert(record, nullptr);
    record->SetSelectedCharacter("마법사");  // written by the next call, not by the one before
    users.Get("bob", first.Callback());
    users.Update(record, updated.Callback());
    users.Get("bob", second.Callback());
    users.Delete("bob", deleted.Callback());
    users.Get("bob", afterDelete.Callback());

    // A guest has no account row, so nothing is kept for it.
    auto guest = users.CreateObject("Guest-0");
    guest->SetSelectedCharacter("x");
    users.Insert(guest, nullptr);
    users.Get("Guest-0", guestRecord.Callback());
    Pump();

    EXPECT_EQ(none.Value(), nullptr);
    ASSERT_NE(first.Value(), nullptr);
    EXPECT_EQ(first.Value()->Username(), "bob");
    EXPECT_EQ(first.Value()->SelectedCharacter(), "궁수");
    EXPECT_TRUE(updated.Value());
    ASSERT_NE(second.Value(), nullptr);
    EXPECT_EQ(second.Value()->SelectedCharacter(), "마법사");
    EXPECT_TRUE(deleted.Value());
    EXPECT_NE(afterDelete.Value(), nullptr);
    EXPECT_EQ(guestRecord.Value(), nullptr);
}

TEST_F(StoresTest, RegistryReplacesWithAWarningAndGivesNothingForUnknownTypes) {
    KelDbAccessorFactory registry;
    // Asking for a type that was not registered gives null and does not throw.
    EXPECT_EQ(registry.GetAccessor<IAuthDatabase>(), nullptr);
    auto first = std::make_shared<TarnwellAuthDb>(worker);
    auto second = std::make_shared<TarnwellAuthDb>(worker);
    registry.SetAccessor<IAuthDatabase>(first);
    // The first registration is silent; only replacing an accessor logs a line.
    EXPECT_EQ(CountLines("overwriten"), 0);
    registry.SetAccessor<IAuthDatabase>(second);
    EXPECT_EQ(registry.GetAccessor<IAuthDatabase>(), second);
    // Accessors are kept by the interface type they were registered under, so the account store
    // does not answer for another interface.
    EXPECT_EQ(registry.GetAccessor<IGameUserDatabase>(), nullptr);
    // The whole log is compared letter for letter, so this also proves that the failed lookups
    // logged nothing, and the message and this text must change together.
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"[Warn | Logs] Database accessor of type zarvo::IAuthDatabase was overwriten"});
}

}  // namespace
}  // namespace zarvo::test
