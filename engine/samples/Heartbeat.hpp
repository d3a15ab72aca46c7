#pragma once
// A sample component: logs "[Info | Heartbeat] <message> <n>" when it starts and then once
// every `interval` seconds of game time, so that a running process shows it is alive.
#include <string>

#include "engine/core/Component.hpp"

namespace engine {

class Heartbeat : public Component {
public:
    float interval = 1;
    std::string message = "alive";

    int Beats() const { return beats_; }

protected:
    void Start() override;

private:
    Routine Beat();

    int beats_ = 0;
};

}  // namespace engine
