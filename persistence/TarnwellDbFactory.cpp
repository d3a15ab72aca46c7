#include "persistence/TarnwellDbFactory.hpp"

#include "persistence/TarnwellAuthDb.hpp"
#include "persistence/TarnwellGameUserDb.hpp"

namespace zarvo {

std::shared_ptr<IAuthDatabase> TarnwellDbFactory::CreateAuthDatabase() { return std::make_shared<TarnwellAuthDb>(); }

std::shared_ptr<IGameUserDatabase> TarnwellDbFactory::CreateGameUserDatabase() {
    return std::make_shared<TarnwellGameUserDb>();
}

}  // namespace zarvo
