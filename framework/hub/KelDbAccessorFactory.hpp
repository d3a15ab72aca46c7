#pragma once
// The registry of stores, keyed by the interface type they are registered under
// (IAuthDatabase, the profile store, the game-user store). Setting a type that already
// has a store replaces it with a warning.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace zarvo {

class KelDbAccessorFactory {
public:
    template <class T>
    void SetAccessor(std::shared_ptr<T> accessor) {
        Set(typeid(T), std::static_pointer_cast<void>(std::move(accessor)));
    }

    // The store registered under T, or nullptr.
    template <class T>
    std::shared_ptr<T> GetAccessor() const {
        return std::static_pointer_cast<T>(Get(typeid(T)));
    }

    // The full, readable name of a type ("zarvo::IAuthDatabase").
    static std::string TypeName(const std::type_info& type);

private:
    void Set(const std::type_info& type, std::shared_ptr<void> accessor);
    std::shared_ptr<void> Get(const std::type_info& type) const;

    std::map<std::type_index, std::shared_ptr<void>> accessors_;
};

}  // namespace zarvo
