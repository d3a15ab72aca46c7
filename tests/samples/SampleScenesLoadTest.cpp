// Every sample scene of the content reads with the process's component types: each object,
// component, field and reference it names exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "presentation/RegisterPresentationComponents.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "ui/RegisterUiComponents.hpp"
#include "zones/RegisterZonesComponents.hpp"
#include "engine/RegisterClientComponents.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"

namespace zarvo {
namespace {

TEST(SampleScenesLoadTest, EverySampleSceneReads) {
    engine::Application::Reset();
    engine::Application::UseManualClock();
    engine::RegisterClientComponents();
    // The types only: no presentation or UI service starts here.
    RegisterServerComponents();
    RegisterPresentationComponents();
    RegisterScreensComponents();
    RegisterUiComponents();
    RegisterSamplesComponents();
    const std::string savedRoot = engine::Resources::ContentRoot();
    const std::filesystem::path content = std::filesystem::path(ZARVO_SOURCE_DIR) / "content";
    engine::Resources::SetContentRoot(content.string());
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content / "scenes")) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("Sample", 0) != 0 && name.rfind("WorldDemo-", 0) != 0) continue;
        ++scenes;
        std::string error;
        EXPECT_TRUE(engine::SceneManager::LoadScene(name, &error)) << name << ": " << error;
    }
    EXPECT_GE(scenes, 7);
    engine::Resources::SetContentRoot(savedRoot);
    engine::Application::Reset();
}

}  // namespace
}  // namespace zarvo
