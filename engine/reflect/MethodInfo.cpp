/*
 * Turns type information into readable text and guards calls made with type-erased arguments. Call
 * compares the arguments with the declared parameters, and only a full match reaches the stored
 * invoker; a mismatch throws with both lists spelled out.
 */
#include "engine/reflect/MethodInfo.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeDisplayName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // The standard string's full name says nothing useful to a reader of a log line.
    const std::string longString = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Replaces each occurrence, including those inside template arguments; the replacement does
    // not contain the searched text, so the loop ends.
    for (auto pos = name.find(longString); pos != std::string::npos; pos = name.find(longString))
        name.replace(pos, longString.size(), "std::string");
    return name;
}

std::string MethodInfo::Signature() const {
    std::string text = name_ + "(";
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (i) text += ", ";
        text += TypeDisplayName(*parameters_[i].type);
        if (parameters_[i].byReference) text += "&";
    }
    return text + ")";
}

void MethodInfo::Call(void* object, std::span<const MethodArgument> args) const {
    auto describeArgs = [&] {
        std::string text = "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) text += ", ";
            text += TypeDisplayName(*args[i].type);
        }
        return text + ")";
    };
    bool matches = args.size() == parameters_.size();
    // The size comparison comes first, so a wrong argument count never indexes past parameters_.
    // Types must be identical: an int is refused for a float parameter, with no conversion.
    for (std::size_t i = 0; matches && i < args.size(); ++i) {
        matches = *args[i].type == *parameters_[i].type && (!parameters_[i].byReference || args[i].writable);
    }
    if (!matches)
        throw MethodCallError(Signature() + " called with " + describeArgs() +
                              " (reference parameters need a non-const lvalue)");
    if (!isStatic_ && object == nullptr) throw MethodCallError(Signature() + " called without an object");
    invoker_(object, args.data());
}

}  // namespace engine
