/*
 * Turns each entry into a closure that adds one property, and returns a factory that runs these
 * closures, in the order of the entries, on every new profile. Parsing and a trial run on a
 * throwaway profile come before the return, so a bad entry fails at setup.
 */
#include "framework/master/profiles/SceneProfileFactory.hpp"

#include <charconv>
#include <functional>
#include <stdexcept>

#include "framework/profiles/ObservableDictionaryOf.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableString.hpp"

namespace zarvo {
namespace {

using Adder = std::function<void(ObservableProfile&)>;

// The whole text must be one number that fits T: "12x" stops before its end, an empty text has no
// digits, and "40000" is out of range for a 16-bit key, so all three throw.
template <class T>
T Number(const std::string& text, const std::string& entry) {
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        throw std::invalid_argument("a profile property '" + entry + "' has no valid number");
    return value;
}

// For "777:int:10" the colons are at 3 and 7: the key is "777", the kind is the 7 - 3 - 1 = 3
// characters from 4, and the value is "10". Later colons belong to the value, so "5:string:a:b"
// has the default "a:b".
Adder ParseEntry(const std::string& entry) {
    const auto first = entry.find(':');
    if (first == std::string::npos) throw std::invalid_argument("a profile property is written key:kind[:default]");
    const auto second = entry.find(':', first + 1);
    const auto key = Number<std::int16_t>(entry.substr(0, first), entry);
    const std::string kind =
        entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const std::string value = second == std::string::npos ? std::string() : entry.substr(second + 1);
    // Called for int and float only, so a string default is never parsed as a number. A missing or
    // empty default gives 0.
    const auto number = [&] { return value.empty() ? 0 : Number<std::int32_t>(value, entry); };
    if (kind == "int") return [key, v = number()](ObservableProfile& p) { p.AddProperty<ObservableInt>(key, v); };
    if (kind == "float") return [key, v = number()](ObservableProfile& p) { p.AddProperty<ObservableFloat>(key, v); };
    if (kind == "string") return [key, value](ObservableProfile& p) { p.AddProperty<ObservableString>(key, value); };
    // The dictionary kinds do not use a third part.
    if (kind == "dict") return [key](ObservableProfile& p) { p.AddProperty<ObservableDictionary>(key); };
    if (kind == "dictint") return [key](ObservableProfile& p) { p.AddProperty<ObservableDictionaryInt>(key); };
    if (kind == "dictfloat") return [key](ObservableProfile& p) { p.AddProperty<ObservableDictStringFloat>(key); };
    if (kind == "dictstringint") return [key](ObservableProfile& p) { p.AddProperty<ObservableDictStringInt>(key); };
    throw std::invalid_argument("'" + kind + "' is not a profile property kind");
}

}  // namespace

ProfilesModule::ProfileFactory SceneProfileFactory(const std::vector<std::string>& entries) {
    std::vector<Adder> adders;
    for (const auto& entry : entries) adders.push_back(ParseEntry(entry));
    // A profile with a doubled key would fail at every log-in: refuse the scene instead.
    ObservableServerProfile probe("");
    for (const auto& add : adders) add(probe);
    // The factory owns a copy of the closures, so it does not need the entries after this returns.
    return [adders](const std::string& username, const std::shared_ptr<IPeer>& peer) {
        auto profile = std::make_shared<ObservableServerProfile>(username, peer);
        for (const auto& add : adders) add(*profile);
        return profile;
    };
}

}  // namespace zarvo
