#pragma once
// What a master module sees of its host: the module registry, the op-code handler table
// and the connected peers. Main loop only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/master/host/IServerModule.hpp"
#include "framework/messages/IPacketHandler.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/messages/IncommingMessageHandler.hpp"

namespace zarvo {

class PasswordHasher;

// Raised by AddModule for a second module of one concrete type.
class ModuleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class IServer {
public:
    virtual ~IServer() = default;

    // Registers the module under its concrete type, after those registered before it.
    // A type already present raises ModuleError "A module already exists in the server: "
    // followed by the type's full name.
    virtual void AddModule(IServerModule& module) = 0;
    // AddModule, then InitializeModules.
    virtual void AddModuleAndInitialize(IServerModule& module) = 0;
    // True when a module of the same concrete type is registered.
    virtual bool ContainsModule(const IServerModule& module) const = 0;
    // Initialises every registered module whose dependencies allow it, in passes over the
    // registry in registration order; true when none is left uninitialised.
    virtual bool InitializeModules() = 0;

    // The module registered under exactly T, else the first registered module that is a T,
    // else null.
    template <class T>
    T* GetModule() const {
        return dynamic_cast<T*>(FindModule(ModuleType::Of<T>()));
    }
    virtual IServerModule* FindModule(const ModuleType& type) const = 0;

    // Registered modules that are, or are not, initialised, in registration order.
    virtual std::vector<IServerModule*> GetInitializedModules() const = 0;
    virtual std::vector<IServerModule*> GetUninitializedModules() const = 0;

    // Puts the handler under its op code, replacing one already there.
    virtual void SetHandler(std::shared_ptr<IPacketHandler> handler) = 0;
    virtual void SetHandler(std::int16_t opCode, IncommingMessageHandler handler) = 0;

    // The connected peer with that id, or null.
    virtual std::shared_ptr<IPeer> GetPeer(std::int32_t peerId) const = 0;

    // The worker pool for password hashes and envelope keys, shared by the modules.
    virtual const std::shared_ptr<PasswordHasher>& Hasher() = 0;

    // Drops a module that is being destroyed from the registry (its handlers stay, and
    // refuse every message from then on).
    virtual void RemoveModule(IServerModule& module) = 0;
};

}  // namespace zarvo
