/*
 * Enforces an op code's table row, once at registration and again on each request. A request
 * passes the permission check, then the key check, before its body is opened. A refused request is
 * answered here and yields no body, while a body that cannot be opened leaves as an exception.
 */
#include "framework/master/host/OpCodeHandler.hpp"

#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/security/Envelope.hpp"

namespace zarvo {
namespace {

std::string RowName(const OpCodeInfo& row) { return std::string(row.name) + " (" + std::to_string(row.code) + ")"; }

}  // namespace

void CheckRequiredLevel(const OpCodeInfo& row, const std::optional<RequiredLevel>& level) {
    const bool needsLevel = row.needs == OpCodeNeeds::Level;
    // A null setting pointer counts as missing, because AdmitRequest dereferences it without a
    // further test.
    if (needsLevel && (!level || level->level == nullptr))
        throw std::logic_error(RowName(row) + " needs a permission level: register it with one");
    if (!needsLevel && level) throw std::logic_error(RowName(row) + " is open to anyone: it takes no permission level");
}

std::optional<std::vector<std::uint8_t>> AdmitRequest(const OpCodeInfo& row, IIncommingMessage& message,
                                                      const std::optional<RequiredLevel>& level) {
    const auto security = message.Peer() ? message.Peer()->GetExtension<PeerSecurityExtension>() : nullptr;
    // A peer without a security record fails whatever the level. With a setting of 5, level 4 is
    // refused and level 5 passes.
    if (level && (!security || security->PermissionLevel < *level->level)) {
        message.Respond(level->refusal, ResponseStatus::Unauthorized);
        return std::nullopt;
    }
    // Returns before the key check, so plain rows work for a peer that has no key yet.
    if (row.body == BodySeal::Plain) return message.AsBytes();
    if (!security || !security->AesKey) {
        message.Respond("Insecure request", ResponseStatus::Unauthorized);
        return std::nullopt;
    }
    try {
        return Envelope::Decrypt(message.AsBytes(), security->EnvelopeKey());
    } catch (const std::exception& error) {
        RefuseBody(row, error);
    }
}

void RefuseBody(const OpCodeInfo& row, const std::exception& error) {
    throw RequestBodyError("The body of " + RowName(row) + " is malformed: " + error.what());
}

}  // namespace zarvo
