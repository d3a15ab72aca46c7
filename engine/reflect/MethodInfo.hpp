#pragma once
// A method of a type, callable by name with a type-erased argument list. The parameter
// types are checked at each call: a call whose arguments do not match is refused with a
// MethodCallError, never forwarded with the wrong types.
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class MethodCallError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One argument of a call by name: the caller's object and what may be done with it.
struct MethodArgument {
    void* value;
    const std::type_info* type;  // without reference and const
    bool writable;               // the caller passed a non-const lvalue
};

class MethodInfo {
public:
    struct Parameter {
        const std::type_info* type;  // without reference and const
        bool byReference;            // a non-const lvalue reference: the callee may change it
    };
    using Invoker = std::function<void(void* object, const MethodArgument* args)>;

    MethodInfo(std::string name, bool isStatic, std::vector<Parameter> parameters, Invoker invoker)
        : name_(std::move(name)),
          isStatic_(isStatic),
          parameters_(std::move(parameters)),
          invoker_(std::move(invoker)) {}

    const std::string& Name() const { return name_; }
    bool IsStatic() const { return isStatic_; }
    const std::vector<Parameter>& Parameters() const { return parameters_; }
    // "Name(int, std::string&)", for messages.
    std::string Signature() const;

    // Calls the method on `object` (ignored by a static method). By-value parameters get
    // their own copy of the caller's argument; reference parameters share it.
    void Call(void* object, std::span<const MethodArgument> args) const;

private:
    std::string name_;
    bool isStatic_;
    std::vector<Parameter> parameters_;
    Invoker invoker_;
};

// Readable name of a type ("std::string" rather than its mangled form).
std::string TypeDisplayName(const std::type_info& type);

}  // namespace engine
