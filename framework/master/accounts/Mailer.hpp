#pragma once
// The master scene's mail sender, used by the accounts module for its
// confirmation and reset codes. SendMail hands one HTML mail over; `done` runs
// once, later, on the main loop, with none when the mail was accepted by the
// mail server or the reason it was not, so that a requester is never told a
// mail went out that did not. This base sends nothing: it raises "SendMail
// method needs to be overriden".
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.hpp"

namespace zarvo {

class Mailer : public engine::Component {
public:
    using SendDone = std::function<void(std::optional<std::string> error)>;

    virtual void SendMail(const std::string& to, const std::string& subject, const std::string& body, SendDone done);
};

}  // namespace zarvo
