#pragma once
// The one serializer of stored classes: project files, presets and every copy (duplicate,
// split, copy and paste) go through it.
//
// Document rules: members holding what the reading class's constructor gives are left out
// (lists marked Keep and every "$id" and "$type" stay); every object starts with "$id" ("1", "2", ... in write order)
// and a repeat is written {"$ref":"n"}; "$type" ("Quorvel.Data.PFloat, Assembly-CSharp") appears where the object's
// class differs from the slot's declared class and is read with or without the assembly part, accepting only registered
// classes that fit the slot; null members are omitted; unknown members are ignored; members are read in document order;
// floats are written in their shortest round-trip form and non-finite floats as the strings "NaN", "Infinity" and
// "-Infinity"; a member or list element that fails is logged and left as the constructor made it. No indentation.
#include "engine/serial/ClassBuilder.h"
#include "engine/serial/Codec.h"
#include "engine/serial/Context.h"
#include "engine/serial/GlmCodec.h"
#include "engine/serial/Json.h"
#include "engine/serial/OrderedMap.h"
#include "engine/serial/TypeInfo.h"
#include "engine/serial/Version.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Serial {

struct SerializeResult {
    int memberErrors = 0; // members that failed and were left out or at their default
};

// Writes `root` for a slot of class `declared` (so "$type" appears when they differ).
std::string Serialize(const Object& root, const TypeInfo& declared, SerializeResult* result = nullptr);

template <class T>
std::string Serialize(const T& root, SerializeResult* result = nullptr) {
    return Serialize(static_cast<const Object&>(root), T::StaticType(), result);
}

// The text Serialize gives, handed to `sink` in parts as it is made, so a large project's whole
// text is never held. False when the parts are not that text (a large member failed or had to be
// compared with its default after its start was handed, or a second pass was needed): then call
// Serialize.
bool SerializeTo(const Object& root, const TypeInfo& declared, JsonSink& sink);
template <class T>
bool SerializeTo(const T& root, JsonSink& sink) {
    return SerializeTo(static_cast<const Object&>(root), T::StaticType(), sink);
}

// Every member written, defaults included: the form earlier versions wrote (readers take both).
std::string SerializeFull(const Object& root, const TypeInfo& declared);
template <class T>
std::string SerializeFull(const T& root) {
    return SerializeFull(static_cast<const Object&>(root), T::StaticType());
}

// Reads a document whose root fits `declared`. A document that does not parse, or whose root
// cannot be made, gives null and the reason in `error`; member errors are logged and counted.
// The text is read as it streams: no document tree is built first.
std::shared_ptr<Object> Deserialize(std::string_view text, const TypeInfo& declared, std::string* error = nullptr,
                                    SerializeResult* result = nullptr);

template <class T>
std::shared_ptr<T> Deserialize(std::string_view text, std::string* error = nullptr, SerializeResult* result = nullptr) {
    return std::static_pointer_cast<T>(Deserialize(text, T::StaticType(), error, result));
}

// Any member type as the document root (a list of descriptors, a map, a plain value).
template <class V>
std::string SerializeValue(const V& value) {
    Writer writer;
    Codec<V>::Write(writer, value);
    return writer.Json().Take();
}

// Reads a document into `value`; false (value left as it was) when it does not parse or its
// root cannot be read. Failing members and elements inside are logged and skipped.
template <class V>
bool DeserializeInto(std::string_view text, V& value, std::string* error = nullptr) {
    Reader reader;
    V result{};
    bool ok = true;
    try {
        JsonIn in(text);
        Codec<V>::Read(reader, in, result);
        if (!in.AtEnd()) throw JsonSyntaxError("invalid JSON at " + in.Where() + ": trailing content");
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        ok = false;
    }
    reader.Finish();
    if (ok) value = std::move(result);
    return ok;
}

// A deep copy by round trip through the serializer. Back references to objects outside the
// copied tree keep pointing at those same objects; inside it they point into the copy.
std::shared_ptr<Object> CloneObject(const Object& source, const TypeInfo& declared, std::string* error = nullptr);

template <class T>
std::shared_ptr<T> Clone(const T& source, std::string* error = nullptr) {
    return std::static_pointer_cast<T>(CloneObject(source, T::StaticType(), error));
}

} // namespace Engine::Serial
