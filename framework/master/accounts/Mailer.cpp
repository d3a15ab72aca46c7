/*
 * Raises std::logic_error on each send and never runs the callback; subclasses do the sending.
 */
#include "framework/master/accounts/Mailer.hpp"

#include <stdexcept>

namespace zarvo {

void Mailer::SendMail(const std::string&, const std::string&, const std::string&, SendDone) {
    throw std::logic_error("SendMail method needs to be overriden");
}

}  // namespace zarvo
