#pragma once
// The base of every master module: a scene component that declares, in its constructor or
// creation step (Awake), the module types it requires and those it takes when present,
// and registers its op-code handlers in Initialize.
//
// Handlers made with Bind refer to the module weakly: once the module is destroyed they
// raise an error (the host answers "Internal Server Error") instead of touching it.
// A module that overrides OnDestroy calls ServerModuleBehaviour::OnDestroy.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/core/Component.hpp"
#include "framework/master/host/IServer.hpp"
#include "framework/master/host/IServerModule.hpp"
#include "framework/master/host/OpCodeHandler.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/IncommingMessageHandler.hpp"

namespace zarvo {

class ServerModuleBehaviour : public engine::Component, public IServerModule {
public:
    const std::vector<ModuleType>& Dependencies() const override { return dependencies_; }
    const std::vector<ModuleType>& OptionalDependencies() const override { return optionalDependencies_; }
    IServer* Server() const override { return server_; }
    void SetServer(IServer* server) override { server_ = server; }
    void Initialize(IServer&) override {}

protected:
    ServerModuleBehaviour() = default;

    // Appends T to the required or the optional dependencies (doubles are not checked).
    template <class T>
    void AddDependency() {
        dependencies_.push_back(ModuleType::Of<T>());
    }
    template <class T>
    void AddOptionalDependency() {
        optionalDependencies_.push_back(ModuleType::Of<T>());
    }

    // Keeps one live module per concrete module type: when another live module of this
    // type exists, destroys this module's object and returns true; otherwise records this
    // one and returns false. Called in the creation step.
    bool DestroyIfExists();

    // A message handler that calls `handler` on this module while it lives.
    template <class M>
    IncommingMessageHandler Bind(void (M::*handler)(const std::shared_ptr<IIncommingMessage>&)) {
        return [self = Live<M>(), handler](const std::shared_ptr<IIncommingMessage>& message) {
            (self()->*handler)(message);
        };
    }

    // The checked handler of op code Code (OpCodeHandler.hpp) that calls `handler` on this
    // module while it lives, with the decoded request; a Level op code takes the level.
    template <std::int16_t Code, class M, class Request>
    std::shared_ptr<IPacketHandler> Bind(void (M::*handler)(const std::shared_ptr<IIncommingMessage>&, const Request&),
                                         std::optional<RequiredLevel> level = std::nullopt) {
        return OpCodeHandler<Code, Request>(
            [self = Live<M>(), handler](const std::shared_ptr<IIncommingMessage>& message, const Request& request) {
                (self()->*handler)(message, request);
            },
            std::move(level));
    }
    // The same for an op code whose request form is Nothing.
    template <std::int16_t Code, class M>
    std::shared_ptr<IPacketHandler> Bind(void (M::*handler)(const std::shared_ptr<IIncommingMessage>&),
                                         std::optional<RequiredLevel> level = std::nullopt) {
        return OpCodeHandler<Code>(Bind(handler), std::move(level));
    }

    void OnDestroy() override;

private:
    // This module as an M while it lives; afterwards a call raises an error.
    template <class M>
    struct LiveSelf {
        std::weak_ptr<void> alive;
        M* self;
        M* operator()() const {
            if (alive.expired()) throw std::logic_error("the module of this handler was destroyed");
            return self;
        }
    };
    template <class M>
    LiveSelf<M> Live() {
        static_assert(std::is_base_of_v<ServerModuleBehaviour, M>);
        return {alive_, static_cast<M*>(this)};
    }

    std::vector<ModuleType> dependencies_;
    std::vector<ModuleType> optionalDependencies_;
    IServer* server_ = nullptr;
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
