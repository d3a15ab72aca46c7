/*
 * Creates the Tarnwell implementations behind the two database interfaces, a new object at each
 * call, owned by whoever holds the pointer.
 */
#include "zones/TarnwellDbFactory.hpp"

#include "zones/TarnwellAuthDb.hpp"
#include "zones/TarnwellGameUserDb.hpp"

namespace zarvo {

std::shared_ptr<IAuthDatabase> TarnwellDbFactory::CreateAuthDatabase() { return std::make_shared<TarnwellAuthDb>(); }

std::shared_ptr<IGameUserDatabase> TarnwellDbFactory::CreateGameUserDatabase() {
    return std::make_shared<TarnwellGameUserDb>();
}

}  // namespace zarvo
