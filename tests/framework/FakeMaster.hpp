#pragma once
// Test double of the master's side of the key exchange and the accounts requests: it
// answers 32001 by encrypting its key text (UTF-16LE) with the public key read from
// the request's XML, opens the envelopes of 32024, 32025 and 32030 with that key, and
// records what it received. Attach it to the peer that plays the master.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Utf16.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo::test {

struct FakeMaster {
    std::string keyText = "3f1c9a0b7d2e4f6a8b0c1d2e3f4a5b6c";
    // How 32001 is answered; anything but Success answers that status with no key.
    ResponseStatus keyStatus = ResponseStatus::Success;
    // When set, 32024 and 32025 are refused with this status and text (empty: no text).
    std::optional<std::pair<ResponseStatus, std::string>> refuse;

    std::string permissionKey = "server-key";
    std::int32_t permissionLevel = 5;

    int keyRequests = 0;
    std::vector<std::string> publicKeys;  // the XML of each 32001
    std::vector<StringDictionary> logIns, registrations, passwordChanges;
    std::vector<std::string> plainTexts;  // bodies of 32026 and 32028
    std::vector<std::int16_t> opCodes;    // every request, in order

    void Attach(IPeer& peer) {
        peer.MessageReceived().Subscribe([this](std::shared_ptr<IIncommingMessage> message) { Handle(*message); });
    }

    void Handle(IIncommingMessage& message) {
        opCodes.push_back(message.OpCode());
        switch (message.OpCode()) {
            case KelOpCodes::AesKeyRequest: {
                ++keyRequests;
                publicKeys.push_back(message.AsString());
                if (keyStatus != ResponseStatus::Success) return message.Respond(keyStatus);
                const auto key = engine::crypto::RsaKey::FromPublicXml(publicKeys.back());
                if (!key) return message.Respond("Bad key", ResponseStatus::Error);
                const auto encrypted = key->Encrypt(Utf16::EncodeLittleEndian(keyText));
                return message.Respond(*encrypted, ResponseStatus::Success);
            }
            case KelOpCodes::LogIn: {
                logIns.push_back(Open(message));
                if (refuse) return Refuse(message);
                AccountInfoPacket info;
                const auto& data = logIns.back();
                info.IsGuest = data.contains("guest");
                info.Username = info.IsGuest ? "Guest-0" : data.at("username");
                info.Properties = StringDictionary{{"level", "7"}};
                return message.Respond(info, ResponseStatus::Success);
            }
            case KelOpCodes::RegisterAccount:
                registrations.push_back(Open(message));
                if (refuse) return Refuse(message);
                return message.Respond(ResponseStatus::Success);
            case KelOpCodes::PasswordChange:
                passwordChanges.push_back(Open(message));
                return message.Respond(ResponseStatus::Success);
            case KelOpCodes::RequestPermissionLevel:
                if (message.AsString() == permissionKey)
                    return message.Respond(permissionLevel, ResponseStatus::Success);
                return message.Respond("Invalid permission key", ResponseStatus::Unauthorized);
            case KelOpCodes::GetPeerAccountInfo: {
                if (message.AsInt() != 3)
                    return message.Respond("Peer with a given ID is not in the game", ResponseStatus::Error);
                PeerAccountInfoPacket info;
                info.PeerId = 3;
                info.Username = "kim";
                return message.Respond(info, ResponseStatus::Success);
            }
            case KelOpCodes::PasswordResetCodeRequest:
            case KelOpCodes::ConfirmEmail:
                plainTexts.push_back(message.AsString());
                return message.Respond(ResponseStatus::Success);
            default:
                return message.Respond(ResponseStatus::Success);
        }
    }

private:
    StringDictionary Open(IIncommingMessage& message) {
        StringDictionary data;
        SerializationExtensions::FromBytes(data, KelSecurity::DecryptAES(message.AsBytes(), keyText));
        return data;
    }
    void Refuse(IIncommingMessage& message) {
        if (refuse->second.empty()) return message.Respond(refuse->first);
        message.Respond(refuse->second, refuse->first);
    }
};

}  // namespace zarvo::test
