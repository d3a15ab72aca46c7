#pragma once
// The progress of an asynchronous scene load. The scene is read at the end of the frame of
// the request; progress is then 0.9, and while SetAllowSceneActivation(false) holds it the
// load stays there. At the end of the first frame in which activation is allowed the old
// scene is unloaded, the new one activated, progress becomes 1 and Completed is raised.
// A load that fails is done with progress 0 and an error text.
#include <string>

#include "engine/base/Event.hpp"

namespace engine {

class AsyncOperation {
public:
    explicit AsyncOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& SceneName() const { return sceneName_; }
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    const std::string& Error() const { return error_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    Event<>& Completed() { return completed_; }

private:
    friend class SceneManager;
    friend class SceneManagerInternals;

    std::string sceneName_;
    std::string error_;
    float progress_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
    Event<> completed_;
};

}  // namespace engine
