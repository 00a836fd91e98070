#pragma once
// The state of one write or one read: reference ids, the read arena that keeps every created
// object alive until the read ends, and the back references to clear when their target dies.
#include "engine/serial/Json.h"
#include "engine/serial/JsonIn.h"
#include "engine/serial/TypeInfo.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine::Serial {

// Raised inside the serializer for one member or element; always caught by the serializer.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object whose "$type" this build cannot take (unknown, or not fitting the slot); `raw` is
// the object as written, for lists that keep it.
class UnreadableType : public SerialError {
public:
    UnreadableType(const std::string& what, std::string rawJson) : SerialError(what), raw(std::move(rawJson)) {}
    std::string raw;
};

// The integer values of `key` ("$id" or "$ref" with quotes) in a document's text.
std::vector<int> ScanIds(std::string_view json, std::string_view key);

// Makes the objects of a run whose reading was put off (see ObjectTemplate), in id order.
using DeferredMaker = std::vector<std::shared_ptr<Object>> (*)(Object& owner);

class Writer {
public:
    Writer();
    JsonWriter& Json() { return json_; }

    // Writes `obj` in full ("$id" first, "$type" when its class is not `declared`) or, when it
    // was written before in this document, as {"$ref": id}.
    void WriteObject(const Object& obj, const TypeInfo& declared);
    // The members of `obj` in table order, nulls omitted; a member that fails is logged and cut.
    void WriteMembers(const Object& obj, const TypeInfo& type);
    // A non-owning pointer: "$ref" when its target was written, else the target in full, or
    // (when copying) an external marker that the copy resolves to the very same target.
    void WriteBackRef(const Object& target, const TypeInfo& declared);
    // Opens a reference-tracked container object (maps) with its own "$id".
    void BeginTrackedObject();

    // Writes every member, as earlier versions did (defaults and reader-overwritten ones too).
    void SetEveryMember(bool every) { everyMember_ = every; }
    bool EveryMember() const { return everyMember_; }

    // The next id, for an object written from a template (no object holds it).
    int NewId();

    // Copy mode: back references to objects outside the written tree are kept by identity.
    void SetExternalTable(std::vector<const Object*>* table) { external_ = table; }

    // Number of member write errors so far.
    int Errors() const { return errors_; }

    // The kept elements of the list member being written (null when none); taken once, so
    // lists nested inside that member do not see them.
    const CarriedList* TakeCarried() {
        const CarriedList* c = carried_;
        carried_ = nullptr;
        return c;
    }
    // Writes a kept element back as it was read.
    void WriteCarried(const CarriedItem& item);

    // Kept elements name ids of their own and of objects outside them. A document holding
    // such elements is written twice when the first pass gave those ids to other objects: the
    // second keeps them (`Again`, then `KeepIdsOf` on a fresh writer).
    bool NeedsSecondPass() const { return idClash_; }
    void KeepIdsOf(const Writer& first);

private:
    int NextId();
    int IdFor(const Object* obj);

    int WrittenId(const Object& obj) const { return obj.writeEpoch_ == epoch_ ? obj.writeId_ : 0; }
    void SetWrittenId(const Object& obj, int id) const {
        obj.writeEpoch_ = id ? epoch_ : 0;
        obj.writeId_ = id;
    }

    const uint64_t epoch_;
    const CarriedList* carried_ = nullptr;
    JsonWriter json_;
    std::vector<const Object*> order_; // objects in id order, for rollback
    std::vector<const Object*>* external_ = nullptr;
    std::unordered_set<int> keptIds_;               // ids used by kept elements
    std::unordered_map<const Object*, int> pinned_; // objects kept elements refer to, and their ids
    bool idClash_ = false;
    bool everyMember_ = false;
    int nextId_ = 1;
    int errors_ = 0;
};

class Reader {
public:
    // Reads an object for a slot of class `declared`: null stays null, "$ref" resolves to an
    // object read earlier, "$type" must name a registered class fitting the slot (else
    // UnreadableType). "$id", "$type" and "$ref" are taken wherever they stand in the object.
    // Throws SerialError otherwise.
    // An owning slot may not refer to an enclosing object that owns it through owning slots
    // only: that would make an ownership cycle.
    std::shared_ptr<Object> ReadObject(JsonIn& in, const TypeInfo& declared, bool owning = true);
    // A non-owning pointer slot: like ReadObject, plus the external markers of a copy.
    Object* ReadBackRef(JsonIn& in, const TypeInfo& declared);

    // Reads the members of the object at hand one by one through `read(key)`; a member that
    // fails is logged (as `what` "key", or the key alone when `what` is null) and skipped.
    template <class F>
    void ReadFields(JsonIn& in, F&& read, const char* what) {
        in.BeginObject();
        std::string_view key;
        while (in.NextKey(key)) {
            const size_t depth = in.Depth();
            try {
                read(key);
            } catch (const JsonSyntaxError&) {
                throw;
            } catch (const std::exception& e) {
                in.Unwind(depth);
                LogError(what ? std::string(what) + " \"" + std::string(key) + "\"" : std::string(key), e.what());
            }
        }
    }

    void SetExternalTable(const std::vector<const Object*>* table) { external_ = table; }

    // Ids first .. first + count - 1 name objects of `owner` that are not made yet: a "$ref" to
    // one of them has `make(owner)` make them all first.
    void DeferIds(int first, int count, Object& owner, DeferredMaker make);

    // Remembers a non-owning pointer slot of `owner` that now points to `target`, so it can be
    // cleared if the target does not outlive the read.
    void TrackBackRef(Object* owner, Object* target, std::function<void()> clear);

    // Where the list member being read keeps the elements it cannot read (null when nothing
    // keeps them); taken once, like Writer::TakeCarried.
    CarriedList* TakeCarrySink() {
        CarriedList* c = sink_;
        sink_ = nullptr;
        return c;
    }
    // A kept element at `index` of its list, with the objects outside it that it refers to.
    CarriedItem MakeCarried(size_t index, std::string raw);

    // Logs one handled error.
    void LogError(const std::string& where, const std::string& what);
    int Errors() const { return errors_; }

    // Drops the arena; afterwards clears back references whose target died while their owner lives.
    void Finish();

private:
    struct Meta;
    void ReadMeta(JsonIn& in, std::string_view key, Meta& meta);
    void ScanMeta(JsonIn& in, Meta& meta);
    std::shared_ptr<Object> Read(JsonIn& in, const TypeInfo& declared, bool owning, bool backRef);
    std::shared_ptr<Object> ReadExternal(JsonIn& in, const TypeInfo& declared);
    std::shared_ptr<Object> Resolve(std::string_view ref, const TypeInfo& declared, bool owning);
    void Register(std::string_view id, const std::shared_ptr<Object>& obj);
    const std::shared_ptr<Object>* Lookup(std::string_view id);
    const std::shared_ptr<Object>* MakeDeferred(size_t id);
    size_t TableLimit() const;
    // The object holding plain number id `i` (written `id`), or null.
    std::shared_ptr<Object>* Held(size_t i, std::string_view id);
    // Where plain number id `i` (written `id`) is kept, empty when nobody holds it.
    std::shared_ptr<Object>& NumberSlot(size_t i, std::string_view id);
    const TypeInfo* FindType(std::string_view name);
    const TypeInfo& TypeOf(JsonIn& in, const Meta& meta, const TypeInfo& declared);
    // Reads the members from where the reader stands (`key` is the first); false when a
    // "$id", "$type" or "$ref" turns up after them and the object must be read again.
    bool ReadMembers(JsonIn& in, std::string_view key, Object& obj, const TypeInfo& type, bool metaKnown);

    struct BackRef {
        Object* owner;
        Object* target;
        std::function<void()> clear;
    };
    std::unordered_map<std::string, std::shared_ptr<Object>> ids_;
    std::vector<std::shared_ptr<Object>> idTable_;
    size_t idsTaken_ = 0;                                        // ids registered and put off so far
    std::vector<std::pair<std::string, const TypeInfo*>> types_; // "$type" texts seen, resolved
    std::vector<std::shared_ptr<Object>> arena_;
    struct Reading {
        const Object* object;
        bool owned; // reached through an owning slot
    };
    std::vector<Reading> reading_; // objects whose members are being read, outermost first
    std::vector<BackRef> backRefs_;
    struct Deferred {
        size_t first;
        size_t count;
        Object* owner;
        DeferredMaker make;
    };
    std::vector<Deferred> deferred_; // in the order read: by first id, as writers number
    bool deferredSorted_ = true;
    const std::vector<const Object*>* external_ = nullptr;
    CarriedList* sink_ = nullptr;
    int depth_ = 0;
    int errors_ = 0;
    int rereads_ = 0;
};

} // namespace Engine::Serial
