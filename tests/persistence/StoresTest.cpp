#include "framework/hub/KelDbAccessorFactory.hpp"
#include "tests/persistence/DatabaseFixture.hpp"
#include "persistence/TarnwellAccountData.hpp"
#include "persistence/TarnwellAuthDb.hpp"
#include "persistence/TarnwellDbFactory.hpp"
#include "persistence/TarnwellGameUserDb.hpp"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using StoresTest = DatabaseFixture;

// A callback that records how often it ran and the last value it got.
template <class T>
struct Captured {
    int calls = 0;
    T value{};
    std::function<void(T)> Callback() {
        return [this](T v) {
            ++calls;
            value = std::move(v);
        };
    }
};

IAuthDatabase::AccountPtr NewAccount(TarnwellAuthDb& store, const std::string& name, const std::string& email) {
    auto account = store.CreateAccountObject();
    account->SetUsername(name);
    account->SetPassword("1000:c2FsdA==:aGFzaA==");
    account->SetEmail(email);
    return account;
}

TEST_F(StoresTest, AuthStoreAnswersEveryCallbackOnceBeforeReturning) {
    TarnwellAuthDb store;
    int done = 0;
    auto count = [&] { ++done; };
    auto account = NewAccount(store, "하늘", "sky@b.c");
    store.InsertNewAccount(account, count);
    store.InsertToken(account, "tok", count);
    EXPECT_EQ(account->Token(), "tok");
    EXPECT_EQ(done, 2);

    Captured<IAuthDatabase::AccountPtr> byName, byToken, byEmail, missing;
    store.GetAccount("하늘", byName.Callback());
    store.GetAccountByToken("tok", byToken.Callback());
    store.GetAccountByEmail("sky@b.c", byEmail.Callback());
    store.GetAccountByToken("", missing.Callback());
    for (auto* found : {&byName, &byToken, &byEmail}) {
        EXPECT_EQ(found->calls, 1);
        ASSERT_NE(found->value, nullptr);
        EXPECT_EQ(found->value->Username(), "하늘");
        EXPECT_EQ(found->value->Token(), "tok");
    }
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.value, nullptr);
}

TEST_F(StoresTest, InsertingATakenNameRaisesAndDoesNotCallDone) {
    TarnwellAuthDb store;
    store.InsertNewAccount(NewAccount(store, "Bob", "bob@b.c"), nullptr);
    bool done = false;
    try {
        store.InsertNewAccount(NewAccount(store, "BOB", "other@b.c"), [&] { done = true; });
        ADD_FAILURE() << "a taken name was inserted";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.Kind(), StoreError::ErrorKind::UniqueViolation);
    }
    EXPECT_FALSE(done);
}

TEST_F(StoresTest, WritingOperationsRefuseRecordsOfOtherStores) {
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
    TarnwellAuthDb store;
    const IAuthDatabase::AccountPtr foreign = std::make_shared<Other>();
    EXPECT_THROW(store.InsertNewAccount(foreign, nullptr), StoreError);
    EXPECT_THROW(store.UpdateAccount(nullptr, nullptr), StoreError);
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts"), 0);
}

TEST_F(StoresTest, ResetDataIsAlwaysARecordAndAClearedCodeIsNone) {
    TarnwellAuthDb store;
    auto account = NewAccount(store, "a", "a@b.c");
    Captured<std::shared_ptr<IPasswordResetData>> before, after;
    store.GetPasswordResetData("a@b.c", before.Callback());
    ASSERT_NE(before.value, nullptr);
    EXPECT_EQ(before.value->Email(), "a@b.c");
    EXPECT_EQ(before.value->Code(), std::nullopt);

    store.SavePasswordResetCode(account, "1234", nullptr);
    store.SavePasswordResetCode(account, std::nullopt, nullptr);
    store.GetPasswordResetData("a@b.c", after.Callback());
    ASSERT_NE(after.value, nullptr);
    EXPECT_EQ(after.value->Code(), std::nullopt);

    Captured<std::optional<std::string>> code;
    store.SaveEmailConfirmationCode("a@b.c", "5678", nullptr);
    store.GetEmailConfirmationCode("a@b.c", code.Callback());
    EXPECT_EQ(code.value, "5678");
}

TEST_F(StoresTest, MarkAsDirtyRaisesOnChangeWithTheRecord) {
    auto record = std::make_shared<TarnwellAccountData>();
    record->MarkAsDirty();  // nobody listens: nothing happens
    std::shared_ptr<IAccountData> seen;
    record->OnChange().Subscribe([&](std::shared_ptr<IAccountData> changed) { seen = std::move(changed); });
    record->MarkAsDirty();
    EXPECT_EQ(seen, record);
}

TEST_F(StoresTest, GameUserStoreKeepsTheSelectedCharacter) {
    TarnwellAuthDb auth;
    auth.InsertNewAccount(NewAccount(auth, "bob", "bob@b.c"), nullptr);
    TarnwellGameUserDb users;
    EXPECT_EQ(users.Get("bob"), nullptr);  // registered, nothing selected yet

    auto record = users.CreateObject("bob");
    record->SetSelectedCharacter("궁수");
    users.Insert(record);
    auto found = users.Get("bob");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Username(), "bob");
    EXPECT_EQ(found->SelectedCharacter(), "궁수");

    record->SetSelectedCharacter("마법사");
    EXPECT_TRUE(users.Update(record));
    EXPECT_EQ(users.Get("bob")->SelectedCharacter(), "마법사");
    EXPECT_TRUE(users.Delete("bob"));
    EXPECT_NE(users.Get("bob"), nullptr);

    // A guest has no account row, so nothing is kept for it.
    auto guest = users.CreateObject("Guest-0");
    guest->SetSelectedCharacter("x");
    users.Insert(guest);
    EXPECT_EQ(users.Get("Guest-0"), nullptr);
}

TEST_F(StoresTest, RegistryReplacesWithAWarningAndGivesNothingForUnknownTypes) {
    KelDbAccessorFactory registry;
    EXPECT_EQ(registry.GetAccessor<IAuthDatabase>(), nullptr);
    auto first = std::make_shared<TarnwellAuthDb>();
    auto second = std::make_shared<TarnwellAuthDb>();
    registry.SetAccessor<IAuthDatabase>(first);
    EXPECT_EQ(CountLines("overwriten"), 0);
    registry.SetAccessor<IAuthDatabase>(second);
    EXPECT_EQ(registry.GetAccessor<IAuthDatabase>(), second);
    EXPECT_EQ(registry.GetAccessor<IGameUserDatabase>(), nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{
                           "[Warn | Logs] Database accessor of type zarvo::IAuthDatabase was overwriten"});
}

}  // namespace
}  // namespace zarvo::test
