// PBKDF2-HMAC-SHA1 as the master uses it for password hashes (24-byte salt and hash,
// 1000 iterations), against the library's own derivation.
//
// Run (Release build):
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZARVO_BENCH=ON
//   cmake --build build-release -j6 --target bench_pbkdf2 && ./build-release/bench/bench_pbkdf2
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "engine/crypto/Pbkdf2.hpp"

namespace {

using engine::crypto::AsBytes;
using engine::crypto::Bytes;

const std::string kPassword = "correct horse battery staple";
const std::string kSalt(24, 's');

void Ours(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto iterations = static_cast<std::uint32_t>(state.range(1));
    for (auto _ : state) {
        auto key = engine::crypto::Pbkdf2::HmacSha1(AsBytes(kPassword), AsBytes(kSalt), iterations, length);
        benchmark::DoNotOptimize(key);
    }
}

void Library(benchmark::State& state) {
    const auto length = static_cast<int>(state.range(0));
    const auto iterations = static_cast<int>(state.range(1));
    Bytes out(static_cast<std::size_t>(length));
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()),
                          reinterpret_cast<const unsigned char*>(kSalt.data()), static_cast<int>(kSalt.size()),
                          iterations, EVP_sha1(), length, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// {output bytes, iterations}: the password hash, and one block for comparison.
BENCHMARK(Ours)->Args({24, 1000})->Args({20, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(Library)->Args({24, 1000})->Args({20, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
