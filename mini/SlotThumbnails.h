#pragma once
// Small pictures of the template player's slots: a video's frame at a given time, or an image,
// decoded on one background task so the slot list never waits for a decoder, and kept by file
// and time so a slot shown again (another tag, another selection) costs nothing.
#include "media/MediaTask.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvel::MINI {

class SlotThumbnails {
public:
    // The longer side of a picture, in pixels.
    static constexpr int MaxSide = 160;

    struct Picture {
        int Width = 0;
        int Height = 0;
        std::vector<std::uint8_t> RGBA; // top row first
        bool Empty() const { return RGBA.empty(); }
    };

    ~SlotThumbnails();

    // The picture of `path`: a video's frame shown at `seconds` (upright), or the image. Null
    // while it is being decoded (the first call asks for it); an empty picture when the file
    // cannot be read, which is not tried again.
    std::shared_ptr<const Picture> Get(const std::string& path, float seconds, bool video);
    // Drops every picture and the decodes not yet done.
    void Clear();
    // Pixel bytes held.
    std::size_t Bytes() const;
    // Decodes run so far.
    int Decodes() const;

    // Names one picture: the file, and for a video the time.
    static std::string KeyOf(const std::string& path, float seconds, bool video);
    // The time a video slot shows: the middle of its kept range.
    static float FrameTime(float start, float end) { return 0.5f * (start + end); }
    // Decoded on the caller's thread (the background task's work).
    static Picture DecodeVideo(const std::string& path, float seconds);
    static Picture DecodeImage(const std::string& path);

private:
    struct Request {
        std::string key, path;
        float seconds = 0.0f;
        bool video = false;
    };
    void Work(std::stop_token stop);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Picture>> done_;
    std::deque<Request> queue_;
    std::map<std::string, bool> asked_;
    bool working_ = false;
    int decodes_ = 0;
    Native::MediaTask task_{"slot thumbnails"};
};

} // namespace Quorvel::MINI
