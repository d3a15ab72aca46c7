/*
 * Keeps one store per registered type in a map with the types erased to void pointers. The
 * templates in the header erase and restore the type, and both use the same T as key, which keeps
 * the cast back valid.
 */
#include "framework/hub/KelDbAccessorFactory.hpp"

#include "framework/logging/Logs.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace zarvo {

std::string KelDbAccessorFactory::TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    // The demangler allocates with malloc, so its buffer is freed here, after the copy into name;
    // freeing null does nothing.
    std::free(demangled);
    return name;
}

void KelDbAccessorFactory::Set(const std::type_info& type, std::shared_ptr<void> accessor) {
    auto [it, inserted] = accessors_.try_emplace(std::type_index(type), accessor);
    if (inserted) return;
    Logs::Warn("Database accessor of type " + TypeName(type) + " was overwriten");
    it->second = std::move(accessor);
}

std::shared_ptr<void> KelDbAccessorFactory::Get(const std::type_info& type) const {
    auto it = accessors_.find(std::type_index(type));
    return it != accessors_.end() ? it->second : nullptr;
}

}  // namespace zarvo
