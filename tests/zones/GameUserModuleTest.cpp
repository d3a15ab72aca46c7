/*
 * Checks that a started database factory registers its stores and hands the game user module its
 * database, that a second factory cannot take over the singleton, and that the singleton is
 * cleared when the factory is destroyed.
 */
#include "framework/hub/KelDbAccessorFactory.hpp"
#include "persistence/TarnwellAuthDb.hpp"
#include "persistence/TarnwellDbFactory.hpp"
#include "tests/persistence/DatabaseFixture.hpp"
#include "zones/GameUserModule.hpp"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using GameUserModuleTest = DatabaseFixture;

TEST_F(GameUserModuleTest, FactoryRegistersItsStoresAndServesTheGameUserModule) {
    // The module's database is static, so it is cleared before the test, to see the error raised
    // when none is set, and again at the end for the tests that follow.
    GameUserModule::ResetForTests();
    EXPECT_THROW(GameUserModule::Database(), StoreError);
    {
        TarnwellDbFactory factory;
        ASSERT_TRUE(factory.BecomeSingleton());
        TarnwellDbFactory second;
        EXPECT_FALSE(second.BecomeSingleton());
        EXPECT_EQ(GameDatabaseFactory::Singleton(), &factory);

        KelDbAccessorFactory registry;
        factory.OnHostStarted(registry);
        EXPECT_EQ(registry.GetAccessor<IAuthDatabase>(), factory.AuthDatabase());
        EXPECT_EQ(registry.GetAccessor<IGameUserDatabase>(), factory.GameUserDatabase());
        EXPECT_NE(std::dynamic_pointer_cast<TarnwellAuthDb>(factory.AuthDatabase()), nullptr);
        EXPECT_EQ(GameUserModule::Database(), factory.GameUserDatabase());
        // The stores touch the database only when used.
        EXPECT_EQ(CountLines("connected to database"), 0);
    }
    EXPECT_EQ(GameDatabaseFactory::Singleton(), nullptr);
    GameUserModule::ResetForTests();
}

}  // namespace
}  // namespace zarvo::test
