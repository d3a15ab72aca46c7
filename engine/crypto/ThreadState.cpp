/*
 * Frees the OpenSSL state of the calling thread; other threads keep theirs.
 */
#include "engine/crypto/ThreadState.hpp"

#include "engine/crypto/OpenSsl.hpp"

namespace engine::crypto {

void ReleaseThreadState() { OPENSSL_thread_stop(); }

}  // namespace engine::crypto
