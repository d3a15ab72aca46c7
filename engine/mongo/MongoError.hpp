#pragma once
// A failure that the MongoDB client reported: the library's error domain and code and its
// message. The connection string is never part of the message.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine::mongo {

class MongoError : public std::runtime_error {
public:
    enum class Kind { DuplicateKey, Unreachable, Other };

    MongoError(std::uint32_t domain, std::uint32_t code, const std::string& message)
        : std::runtime_error(message), domain_(domain), code_(code) {}

    std::uint32_t Domain() const { return domain_; }
    std::uint32_t Code() const { return code_; }
    Kind GetKind() const { return Classify(domain_, code_); }

    // A server's duplicate-key answer (E11000, also inside a write error), a server that
    // cannot be selected or reached, or anything else.
    static Kind Classify(std::uint32_t domain, std::uint32_t code);

private:
    std::uint32_t domain_;
    std::uint32_t code_;
};

}  // namespace engine::mongo
