#pragma once
// The presentation tests' fixture: a fresh engine on the manual clock with the framework's
// loggers writing to the captured log.
#include <cstdlib>

#include "framework/logging/LogAppenders.hpp"
#include "framework/logging/LogManager.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace presentationtest {

class PresentationTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);  // no desktop services in tests
        EngineTest::SetUp();
        zarvo::LogManager::Initialize({&zarvo::LogAppenders::GraelConsoleAppenderWithNames}, zarvo::LogLevel::All);
    }
    void TearDown() override {
        EngineTest::TearDown();
        zarvo::LogManager::ResetForTests();
    }
};

}  // namespace presentationtest
