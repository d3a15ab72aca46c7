/*
 * Finds sounds by name and keeps their length apart from their samples, so that playback can be
 * timed without a sound device. Find locates the file, takes its length from WavLength and caches
 * the clip; Chunk loads the samples later, on first need. AudioSource uses the length to time a
 * voice and the samples to feed the mixer.
 */
#include "engine/audio/AudioClip.hpp"

#include <SDL_mixer.h>

#include <cstdint>
#include <fstream>
#include <map>

#include "engine/audio/AudioSource.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/resources/Resources.hpp"

namespace engine {

AudioClip::AudioClip(std::string name, std::string file, double length)
    : name_(std::move(name)), file_(std::move(file)), length_(length) {}

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
}

Mix_Chunk* AudioClip::Chunk() const {
    // tried_ is set only once a device exists, so a call without one does not prevent a later
    // load, while a file that failed is not read again on each play.
    if (!tried_ && !file_.empty() && AudioSystem::HasDevice()) {
        tried_ = true;
        chunk_ = Mix_LoadWAV(file_.c_str());
        if (!chunk_) EngineLog::Warn("Sound " + name_ + " not loaded: " + Mix_GetError());
    }
    return chunk_;
}

double AudioClip::WavLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::string(riff, 4) != "RIFF" || std::string(riff + 8, 4) != "WAVE") return -1;
    std::uint32_t byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the size. At most 64 chunks.
    for (int i = 0; i < 64; ++i) {
        char head[8];
        if (!in.read(head, 8)) return -1;
        const std::uint32_t size = std::uint8_t(head[4]) | (std::uint8_t(head[5]) << 8) |
                                   (std::uint8_t(head[6]) << 16) | (std::uint32_t(std::uint8_t(head[7])) << 24);
        const std::string id(head, 4);
        if (id == "fmt ") {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return -1;
            byteRate = std::uint8_t(fmt[8]) | (std::uint8_t(fmt[9]) << 8) | (std::uint8_t(fmt[10]) << 16) |
                       (std::uint32_t(std::uint8_t(fmt[11])) << 24);
            // Skips the rest of the chunk plus the pad byte that follows an odd size: an 18-byte
            // fmt leaves 2 bytes.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // 352800 bytes at 176400 a second give 2 seconds. A data chunk before fmt, or a zero
            // rate, gives -1.
            return byteRate ? static_cast<double>(size) / byteRate : -1;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return -1;
}

std::shared_ptr<const AudioClip> AudioClip::Find(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const AudioClip> clip;
    auto file = Resources::Locate("sounds/" + std::string(name) + ".wav", &error);
    if (file) {
        const double length = WavLength(*file);
        if (length >= 0)
            clip = std::make_shared<AudioClip>(std::string(name), *file, length);
        else
            error = "not a PCM WAV file";
    }
    if (!clip) EngineLog::Warn("Sound " + std::string(name) + " not found: " + error);
    // Null is cached too, so a missing file is not searched for again.
    cache.emplace(std::string(name), clip);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, double length) {
    return std::make_shared<AudioClip>(std::move(name), std::string(), length);
}

}  // namespace engine
