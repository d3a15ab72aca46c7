#pragma once
// A dictionary that keeps its entries in the order their keys were first added: iteration,
// the wire form and the readable form all follow that order, as the peers expect.
//
// Contract:
// - Putting a key that is already present (insert_or_assign, operator[], a repeated key in
//   an initializer list or in bytes read from outside) keeps the entry's first position
//   and takes the later value. insert and try_emplace leave a present entry alone.
// - Iteration is read-only, so a key can never change behind the index; values change
//   through operator[], at and insert_or_assign.
// - Lookup goes through a hash index (text keys also by std::string_view or a literal),
//   so filling a dictionary of n entries costs O(n). Erasing shifts the later entries.
// - Two dictionaries are equal when they hold the same pairs in the same order, as their
//   wire forms are.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarvo {

template <typename Key, typename Value>
class OrderedDictionary {
    static constexpr bool TextKeys = std::is_same_v<Key, std::string>;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Key& key) const noexcept { return std::hash<Key>{}(key); }
        std::size_t operator()(std::string_view key) const noexcept requires TextKeys {
            return std::hash<std::string_view>{}(key);
        }
    };

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = const_iterator;
    // What a lookup takes: a view for text keys, the key itself otherwise.
    using lookup_type = std::conditional_t<TextKeys, std::string_view, Key>;

    OrderedDictionary() = default;
    OrderedDictionary(std::initializer_list<value_type> entries) : OrderedDictionary(entries.begin(), entries.end()) {}
    template <std::input_iterator It>
    OrderedDictionary(It first, It last) {
        for (; first != last; ++first) insert_or_assign(first->first, first->second);
    }

    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(size_type count) {
        entries_.reserve(count);
        index_.reserve(count);
    }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    const_iterator find(lookup_type key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    bool contains(lookup_type key) const { return index_.find(key) != index_.end(); }
    size_type count(lookup_type key) const { return contains(key) ? 1 : 0; }

    // Throws std::out_of_range when the key is absent.
    const Value& at(lookup_type key) const { return entries_[IndexOf(key)].second; }
    Value& at(lookup_type key) { return entries_[IndexOf(key)].second; }
    // The value of the key, a default value added at the end when it is absent.
    Value& operator[](const Key& key) {
        const auto it = try_emplace(key).first;  // may move the entries: take the place after it
        return entries_[static_cast<size_type>(it - begin())].second;
    }

    std::pair<const_iterator, bool> insert(value_type entry) {
        return try_emplace(std::move(entry.first), std::move(entry.second));
    }
    template <typename... Args>
    std::pair<const_iterator, bool> try_emplace(Key key, Args&&... args) {
        if (const auto it = index_.find(key); it != index_.end()) return {At(it->second), false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        try {
            index_.emplace(std::move(key), entries_.size() - 1);
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        return {At(entries_.size() - 1), true};
    }
    template <typename... Args>
    std::pair<const_iterator, bool> emplace(Key key, Args&&... args) {
        return try_emplace(std::move(key), std::forward<Args>(args)...);
    }
    template <typename V>
    std::pair<const_iterator, bool> insert_or_assign(Key key, V&& value) {
        if (const auto it = index_.find(key); it != index_.end()) {
            entries_[it->second].second = std::forward<V>(value);
            return {At(it->second), false};
        }
        return try_emplace(std::move(key), std::forward<V>(value));
    }

    size_type erase(lookup_type key) {
        const auto it = find(key);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }
    // Returns the entry that followed the erased one.
    const_iterator erase(const_iterator position) {
        const auto at = static_cast<size_type>(position - begin());
        index_.erase(entries_[at].first);
        entries_.erase(position);
        for (size_type i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
        return At(at);
    }

    friend bool operator==(const OrderedDictionary& a, const OrderedDictionary& b) { return a.entries_ == b.entries_; }

private:
    const_iterator At(size_type i) const { return begin() + static_cast<std::ptrdiff_t>(i); }
    size_type IndexOf(lookup_type key) const {
        const auto it = index_.find(key);
        if (it == index_.end()) throw std::out_of_range("The dictionary holds no such key");
        return it->second;
    }

    std::vector<value_type> entries_;
    std::unordered_map<Key, size_type, Hash, std::equal_to<>> index_;
};

}  // namespace zarvo
