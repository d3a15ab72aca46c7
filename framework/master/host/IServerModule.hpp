#pragma once
// A module of the master host: it declares the module types it needs and registers its
// op-code handlers when the host initialises it, once its dependencies are initialised.
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace zarvo {

class IServer;
class IServerModule;

// A module type named in a dependency list. A dependency on T is satisfied by any module
// that is a T: of type T itself or of a type derived from it (T may be an interface).
struct ModuleType {
    std::type_index type;
    const std::type_info* info;
    bool (*isA)(const IServerModule& module);

    template <class T>
    static ModuleType Of() {
        return {typeid(T), &typeid(T),
                [](const IServerModule& module) { return dynamic_cast<const T*>(&module) != nullptr; }};
    }
    // The type's full readable name ("zarvo::AuthModule").
    std::string Name() const;
    bool operator==(const ModuleType& other) const { return type == other.type; }
};

class IServerModule {
public:
    virtual ~IServerModule() = default;

    virtual const std::vector<ModuleType>& Dependencies() const = 0;
    virtual const std::vector<ModuleType>& OptionalDependencies() const = 0;
    // The host, set just before Initialize; null before.
    virtual IServer* Server() const = 0;
    virtual void SetServer(IServer* server) = 0;
    // Called once by the host, after the module's dependencies are initialised.
    virtual void Initialize(IServer& server) = 0;
};

// The concrete type of a module, under which a host registers it, and its full name.
std::type_index ModuleTypeOf(const IServerModule& module);
std::string ModuleTypeName(const IServerModule& module);

}  // namespace zarvo
