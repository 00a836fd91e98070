#include "engine/audio/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace Engine {

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(int sampleRate, int channels, PcmReader reader, int bufferFrames) {
    Close();
    if (sampleRate <= 0 || channels <= 0 || channels > 8 || !reader) {
        Log::Error("audio output: invalid format " + std::to_string(sampleRate) + " Hz, " + std::to_string(channels) +
                   " channels");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("audio output: can't init audio: ") + SDL_GetError());
        return false;
    }
    subsystemUp_ = true;
    reader_ = std::move(reader);

    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 64, 16384));
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts for us, so the reader always sees the format asked.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::Error(std::string("audio output: can't open device: ") + SDL_GetError());
        reader_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return false;
    }
    device_ = dev;
    sampleRate_ = sampleRate;
    channels_ = channels;
    pulled_ = 0;
    playing_ = false;
    return true;
}

void AudioOutput::Play() {
    if (!device_) return;
    playing_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

void AudioOutput::Pause() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    playing_ = false;
}

void AudioOutput::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_); // returns after the callback has finished
        device_ = 0;
    }
    playing_ = false;
    reader_ = nullptr;
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
}

void AudioOutput::Callback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<AudioOutput*>(userdata);
    float* out = reinterpret_cast<float*>(stream);
    int count = len / static_cast<int>(sizeof(float));
    std::memset(stream, 0, static_cast<size_t>(len));
    try {
        if (self->reader_) self->reader_(out, count);
    } catch (const std::exception& e) {
        std::memset(stream, 0, static_cast<size_t>(len));
        Log::Once(LogType::Error, std::string("audio output: reader failed: ") + e.what());
    } catch (...) {
        std::memset(stream, 0, static_cast<size_t>(len));
        Log::Once(LogType::Error, "audio output: reader failed");
    }
    self->pulled_.fetch_add(static_cast<std::uint64_t>(count));
}

} // namespace Engine
