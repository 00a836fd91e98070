#include "engine/serial/Serializer.h"

#include "engine/log/Log.h"

#include <simdjson.h>

namespace Engine::Serial {

namespace {

// True when `text` is surely no JSON document, with the reason in `why`. The parser's own pass
// over the whole text is far cheaper than reading it into objects, so a damaged file is refused
// before anything is made rather than where the reader gets to the fault. Only faults the reader
// refuses as well count: numbers and escapes it judges by its own rules.
bool SurelyNotJson(std::string_view text, std::string* why) {
    // The parser's tape takes up to eight bytes a byte of text: kept between documents only for
    // small ones, and a large project (where the reader's own work dwarfs the fault's place) is
    // not checked, so the check never adds to the memory an open needs.
    constexpr size_t kKeepParserBelow = 256u << 10;
    constexpr size_t kCheckBelow = 1u << 20;
    if (text.size() >= kCheckBelow) return false;
    thread_local simdjson::dom::parser kept;
    simdjson::dom::parser own;
    simdjson::dom::parser& parser = text.size() < kKeepParserBelow ? kept : own;
    const simdjson::error_code e = parser.parse(text.data(), text.size()).error();
    switch (e) {
    case simdjson::TAPE_ERROR:
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
    case simdjson::UTF8_ERROR:
    case simdjson::EMPTY:
    case simdjson::UNESCAPED_CHARS:
    case simdjson::UNCLOSED_STRING:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
    case simdjson::TRAILING_CONTENT:
        if (why) *why = std::string("invalid JSON: ") + simdjson::error_message(e);
        return true;
    default: return false;
    }
}

// A document that is not JSON gives no root at all, even when its start read well.
std::shared_ptr<Object> ReadRoot(Reader& reader, std::string_view text, const TypeInfo& declared, std::string* error) {
    std::shared_ptr<Object> root;
    try {
        JsonIn in(text);
        try {
            root = reader.ReadObject(in, declared);
        } catch (const JsonSyntaxError&) {
            throw;
        } catch (const std::exception& e) {
            // The root cannot be made; the document must still be well formed to say so.
            if (error) *error = e.what();
            root = nullptr;
        }
        if (root && !in.AtEnd()) throw JsonSyntaxError("invalid JSON at " + in.Where() + ": trailing content");
        if (!root && error && error->empty()) *error = "document is null";
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        root = nullptr;
    }
    reader.Finish();
    return root;
}

std::string WriteDocument(const Object& root, const TypeInfo& declared, std::vector<const Object*>* external,
                          int* errors, bool everyMember = false) {
    Writer writer;
    writer.SetEveryMember(everyMember);
    writer.SetExternalTable(external);
    writer.WriteObject(root, declared);
    if (writer.NeedsSecondPass()) {
        // Kept elements name ids the first pass gave away: write again keeping them.
        Writer again;
        again.KeepIdsOf(writer);
        if (external) external->clear();
        again.SetExternalTable(external);
        again.WriteObject(root, declared);
        if (errors) *errors = again.Errors();
        return again.Json().Take();
    }
    if (errors) *errors = writer.Errors();
    return writer.Json().Take();
}

} // namespace

std::string Serialize(const Object& root, const TypeInfo& declared, SerializeResult* result) {
    return WriteDocument(root, declared, nullptr, result ? &result->memberErrors : nullptr);
}

bool SerializeTo(const Object& root, const TypeInfo& declared, JsonSink& sink) {
    Writer writer;
    writer.Json().StreamTo(&sink);
    writer.WriteObject(root, declared);
    return writer.Json().Finish() && !writer.NeedsSecondPass();
}

std::string SerializeFull(const Object& root, const TypeInfo& declared) {
    return WriteDocument(root, declared, nullptr, nullptr, true);
}

std::shared_ptr<Object> Deserialize(std::string_view text, const TypeInfo& declared, std::string* error,
                                    SerializeResult* result) {
    if (SurelyNotJson(text, error)) {
        if (result) result->memberErrors = 0;
        return nullptr;
    }
    Reader reader;
    auto root = ReadRoot(reader, text, declared, error);
    if (result) result->memberErrors = reader.Errors();
    return root;
}

std::shared_ptr<Object> CloneObject(const Object& source, const TypeInfo& declared, std::string* error) {
    std::vector<const Object*> external;
    const std::string text = WriteDocument(source, declared, &external, nullptr);
    Reader reader;
    reader.SetExternalTable(&external);
    return ReadRoot(reader, text, declared, error);
}

} // namespace Engine::Serial
