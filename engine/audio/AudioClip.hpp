#pragma once
// A sound clip by name: content "sounds/NAME.wav" (PCM WAV). Its length is read from the
// file's header, so that "is playing" is known without a device; the samples are loaded
// by the mixer on first play when a device is open. Main thread only.
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, std::string file, double length);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& File() const { return file_; }
    double Length() const { return length_; }
    // The mixer's samples; none without a device or when the file does not load.
    Mix_Chunk* Chunk() const;

    // The clip named `name` from content, cached; none (logged once) when it is missing
    // or not a PCM WAV file.
    static std::shared_ptr<const AudioClip> Find(std::string_view name);
    // A clip without samples of the given length, for scenes and tests without files.
    static std::shared_ptr<const AudioClip> Silent(std::string name, double length);
    // Length in seconds of a PCM WAV file; negative when it is not one.
    static double WavLength(const std::string& file);

private:
    std::string name_;
    std::string file_;
    double length_;
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable bool tried_ = false;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
