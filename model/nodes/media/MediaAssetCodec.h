#pragma once
// How the project file stores the decoded-media assets of a media layer: the file's stored path
// and what was known of it when saved (sizes, duration, rotation). The decoder itself is opened
// again by the media loader after reading. Each asset object carries its own "$id".
#include "engine/serial/Codec.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"

#include <memory>

namespace Quorvel::Logic::MediaAssetCodec {

using Engine::Serial::JsonIn;
using Engine::Serial::JsonValue;
using Engine::Serial::Reader;
using Engine::Serial::Writer;

template <class V>
void Put(Writer& w, const char* key, const V& v) {
    w.Json().Key(key);
    Engine::Serial::Codec<V>::Write(w, v);
}

// Reads the member at hand into `out` when its key is `key` (null leaves it); `done` records a
// match. A value of the wrong kind is logged and skipped by the caller's ReadFields.
template <class V>
void Take(Reader& r, JsonIn& in, std::string_view at, bool& done, const char* key, V& out) {
    if (done || at != key) return;
    done = true;
    if (in.Peek() != JsonValue::Kind::Null) Engine::Serial::Codec<V>::Read(r, in, out);
}

inline void WriteBase(Writer& w, const Native::QVAsset& a) {
    Put(w, "AbsolutePath", a.AbsolutePath);
    Put(w, "LinkBroken", a.LinkBroken);
}

inline void ReadBase(Reader& r, JsonIn& in, std::string_view at, bool& done, Native::QVAsset& a) {
    Take(r, in, at, done, "AbsolutePath", a.AbsolutePath);
    Take(r, in, at, done, "LinkBroken", a.LinkBroken);
}

// Each asset kind names its stored members once, in file order; one codec writes and reads them.
// `Visit(f, asset)` calls f(key, member) for every member after the base ones.
template <class Asset>
struct Members;

template <>
struct Members<Native::QVAssetVideo> {
    static std::shared_ptr<Native::QVAssetVideo> Make() {
        return std::make_shared<Native::QVAssetVideo>(1.0f, nullptr);
    }
    template <class F, class A>
    static void Visit(F&& f, A& a) {
        f("Res", a.Res);
        f("Width", a.Width);
        f("Height", a.Height);
        f("Duration", a.Duration);
        f("Rotation", a.Rotation);
        f("FPS", a.FPS);
    }
};

template <>
struct Members<Native::QVAssetImage> {
    static std::shared_ptr<Native::QVAssetImage> Make() { return std::make_shared<Native::QVAssetImage>(); }
    template <class F, class A>
    static void Visit(F&& f, A& a) {
        f("Width", a.Width);
        f("Height", a.Height);
    }
};

template <>
struct Members<Native::QVAssetAudio> {
    static std::shared_ptr<Native::QVAssetAudio> Make() { return std::make_shared<Native::QVAssetAudio>(); }
    template <class F, class A>
    static void Visit(F&& f, A& a) {
        f("Duration", a.Duration);
    }
};

template <class Asset>
struct AssetCodec {
    using Ptr = std::shared_ptr<Asset>;
    static bool IsNull(const Ptr& p) { return !p; }
    static void Write(Writer& w, const Ptr& p) {
        if (!p) return w.Json().Null();
        w.BeginTrackedObject();
        WriteBase(w, *p);
        Members<Asset>::Visit([&](const char* key, const auto& v) { Put(w, key, v); }, *p);
        w.Json().EndObject();
    }
    static void Read(Reader& r, JsonIn& in, Ptr& out) {
        if (in.Peek() == JsonValue::Kind::Null) return out.reset();
        if (in.Peek() != JsonValue::Kind::Object) Engine::Serial::ThrowKind("an asset object", in);
        Ptr a = Members<Asset>::Make();
        r.ReadFields(
            in,
            [&](std::string_view at) {
                bool done = false;
                ReadBase(r, in, at, done, *a);
                Members<Asset>::Visit([&](const char* key, auto& v) { Take(r, in, at, done, key, v); }, *a);
            },
            nullptr);
        out = std::move(a);
    }
};

} // namespace Quorvel::Logic::MediaAssetCodec

namespace Engine::Serial {

template <>
struct Codec<std::shared_ptr<Quorvel::Native::QVAssetVideo>>
    : Quorvel::Logic::MediaAssetCodec::AssetCodec<Quorvel::Native::QVAssetVideo> {};
template <>
struct Codec<std::shared_ptr<Quorvel::Native::QVAssetImage>>
    : Quorvel::Logic::MediaAssetCodec::AssetCodec<Quorvel::Native::QVAssetImage> {};
template <>
struct Codec<std::shared_ptr<Quorvel::Native::QVAssetAudio>>
    : Quorvel::Logic::MediaAssetCodec::AssetCodec<Quorvel::Native::QVAssetAudio> {};

} // namespace Engine::Serial
