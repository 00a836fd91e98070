#include "engine/serial/Context.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <atomic>
#include <charconv>

namespace Engine::Serial {

namespace {
constexpr int kMaxObjectDepth = 256;
constexpr int kMaxRereads = 10000;

bool IsMetaKey(std::string_view key) { return key == "$id" || key == "$type" || key == "$ref"; }
} // namespace

Writer::Writer()
    : epoch_([] {
          static std::atomic<uint64_t> next{1};
          return next.fetch_add(1);
      }()) {}

int Writer::NextId() {
    while (keptIds_.contains(nextId_)) ++nextId_;
    return nextId_++;
}

int Writer::IdFor(const Object* obj) {
    if (!pinned_.empty())
        if (auto it = pinned_.find(obj); it != pinned_.end()) return it->second;
    return NextId();
}

int Writer::NewId() {
    order_.push_back(nullptr);
    return NextId();
}

void Writer::KeepIdsOf(const Writer& first) {
    everyMember_ = first.everyMember_;
    keptIds_ = first.keptIds_;
    pinned_ = first.pinned_;
    for (auto& [obj, id] : pinned_) keptIds_.insert(id);
}

void Writer::BeginTrackedObject() {
    json_.BeginObject();
    int id = NextId();
    order_.push_back(nullptr);
    json_.RawKey("\"$id\":");
    json_.IdString(id);
}

void Writer::WriteObject(const Object& obj, const TypeInfo& declared) {
    if (int written = WrittenId(obj)) {
        json_.BeginObject();
        json_.RawKey("\"$ref\":");
        json_.IdString(written);
        json_.EndObject();
        return;
    }
    int id = IdFor(&obj);
    SetWrittenId(obj, id);
    order_.push_back(&obj);
    json_.BeginObject();
    json_.RawKey("\"$id\":");
    json_.IdString(id);
    const TypeInfo& type = obj.GetTypeInfo();
    if (&type != &declared) {
        json_.RawKey("\"$type\":");
        json_.Raw(type.TypeTag());
    }
    WriteMembers(obj, type);
    json_.EndObject();
}

void Writer::WriteBackRef(const Object& target, const TypeInfo& declared) {
    if (external_ && !WrittenId(target)) {
        json_.BeginObject();
        json_.RawKey("\"$ext\":");
        json_.Int(static_cast<int64_t>(external_->size()));
        json_.EndObject();
        external_->push_back(&target);
        return;
    }
    WriteObject(target, declared);
}

void Writer::WriteCarried(const CarriedItem& item) {
    json_.Raw(item.json);
    for (int id : ScanIds(item.json, "\"$id\"")) {
        // Ours already handed out: the second pass keeps it free.
        if (id < nextId_) idClash_ = true;
        keptIds_.insert(id);
    }
    for (auto& [id, weak] : item.outside) {
        auto target = weak.lock();
        if (!target) continue;
        pinned_.emplace(target.get(), id);
        if (WrittenId(*target) != id) idClash_ = true;
    }
}

void Writer::WriteMembers(const Object& obj, const TypeInfo& type) {
    const auto& members = type.AllMembers();
    const auto& defaults = type.DefaultTexts();
    const bool copying = external_ != nullptr;
    const bool omit = !everyMember_;
    for (size_t i = 0; i < members.size(); ++i) {
        const Member* m = members[i];
        if (m->transient && !copying && omit) continue;
        auto mark = json_.GetMark();
        const size_t idMark = order_.size();
        const int nextMark = nextId_;
        try {
            if (m->isNull && m->isNull(obj)) continue;
            json_.RawKey(m->key);
            const size_t valueAt = json_.Size();
            carried_ = obj.HasCarried() ? obj.Carried(m->name) : nullptr;
            m->write(*this, obj);
            carried_ = nullptr;
            // What the reader's constructor gives anyway is left out (the text holds no object,
            // so no id was handed out for it).
            if (omit && !m->keep && defaults[i] && json_.WrittenFrom(valueAt, *defaults[i])) json_.Rollback(mark);
        } catch (const std::exception& e) {
            carried_ = nullptr;
            json_.Rollback(mark);
            for (size_t i = idMark; i < order_.size(); ++i)
                if (order_[i]) SetWrittenId(*order_[i], 0);
            order_.resize(idMark);
            nextId_ = nextMark;
            ++errors_;
            Log::Error("serialize member error: " + type.Name() + "." + m->name + ": " + e.what());
        }
    }
}

std::vector<int> ScanIds(std::string_view json, std::string_view key) {
    std::vector<int> ids;
    for (size_t at = json.find(key); at != std::string_view::npos; at = json.find(key, at + key.size())) {
        if (at > 0 && json[at - 1] == '\\') continue; // inside a string
        size_t p = at + key.size();
        auto skipBlank = [&] {
            while (p < json.size() && (json[p] == ' ' || json[p] == '\n' || json[p] == '\r' || json[p] == '\t')) ++p;
        };
        skipBlank();
        if (p >= json.size() || json[p] != ':') continue;
        ++p;
        skipBlank();
        if (p >= json.size() || json[p] != '"') continue;
        int value = 0;
        auto r = std::from_chars(json.data() + p + 1, json.data() + json.size(), value);
        if (r.ec == std::errc() && r.ptr < json.data() + json.size() && *r.ptr == '"') ids.push_back(value);
    }
    return ids;
}

CarriedItem Reader::MakeCarried(size_t index, std::string raw) {
    CarriedItem item;
    item.index = index;
    const std::vector<int> own = ScanIds(raw, "\"$id\"");
    for (int ref : ScanIds(raw, "\"$ref\"")) {
        if (std::find(own.begin(), own.end(), ref) != own.end()) continue;
        if (auto found = Lookup(std::to_string(ref))) item.outside.emplace_back(ref, *found);
    }
    item.json = std::move(raw);
    return item;
}

// Views into the document, valid while it is read.
struct Reader::Meta {
    bool hasRef = false, hasType = false, hasId = false;
    std::string_view ref, type, id;
};

namespace {
// Ids as writers make them ("1", "2", ...): a plain number without a leading zero.
bool NumericId(std::string_view id, size_t& index) {
    if (id.empty() || id.size() > 9 || id[0] == '0') return false;
    size_t v = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    index = v;
    return true;
}
} // namespace

// Writers number the objects in the order they write them, so the ids of a document stay
// within a small multiple of the objects read (files with some objects left out skip their
// ids): those are kept in a plain table, and only a number far beyond them (what no writer
// gives, but one changed byte does) goes to the map, where it costs no table as large as the
// number. An id is in one of the two, never both.
size_t Reader::TableLimit() const { return 16 * idsTaken_ + 4096; }

std::shared_ptr<Object>* Reader::Held(size_t i, std::string_view id) {
    if (i < idTable_.size() && idTable_[i]) return &idTable_[i];
    if (ids_.empty()) return nullptr;
    auto it = ids_.find(std::string(id));
    return it == ids_.end() || !it->second ? nullptr : &it->second;
}

std::shared_ptr<Object>& Reader::NumberSlot(size_t i, std::string_view id) {
    if (i >= idTable_.size() && i >= TableLimit()) return ids_[std::string(id)];
    if (i >= idTable_.size()) idTable_.resize(std::min(std::max(i + 1, idTable_.size() * 2), TableLimit()));
    if (!ids_.empty()) {
        // Taken while the table was smaller: it moves to the table.
        if (auto it = ids_.find(std::string(id)); it != ids_.end()) {
            if (!idTable_[i]) idTable_[i] = std::move(it->second);
            else if (it->second) arena_.push_back(std::move(it->second));
            ids_.erase(it);
        }
    }
    return idTable_[i];
}

// The id tables keep what they name alive until the read ends; an object whose id is taken
// again by a later one moves to the arena.
void Reader::Register(std::string_view id, const std::shared_ptr<Object>& obj) {
    ++idsTaken_;
    size_t i;
    std::shared_ptr<Object>& slot = NumericId(id, i) ? NumberSlot(i, id) : ids_[std::string(id)];
    if (slot) arena_.push_back(std::move(slot));
    slot = obj;
}

const std::shared_ptr<Object>* Reader::Lookup(std::string_view id) {
    size_t i;
    if (NumericId(id, i)) {
        if (const auto* held = Held(i, id)) return held;
        return MakeDeferred(i);
    }
    auto it = ids_.find(std::string(id));
    return it == ids_.end() ? nullptr : &it->second;
}

void Reader::DeferIds(int first, int count, Object& owner, DeferredMaker make) {
    if (first <= 0 || count <= 0) return;
    idsTaken_ += static_cast<size_t>(count);
    const auto from = static_cast<size_t>(first);
    if (!deferred_.empty() && deferred_.back().first >= from) deferredSorted_ = false;
    deferred_.push_back(Deferred{from, static_cast<size_t>(count), &owner, make});
}

// A "$ref" to an object whose reading was put off: its whole run is made now and takes the ids
// it was written with (ids another object holds stay that object's).
const std::shared_ptr<Object>* Reader::MakeDeferred(size_t id) {
    if (deferred_.empty()) return nullptr;
    if (!deferredSorted_) {
        std::stable_sort(deferred_.begin(), deferred_.end(),
                         [](const Deferred& a, const Deferred& b) { return a.first < b.first; });
        deferredSorted_ = true;
    }
    // The last run read that starts at or before the id.
    auto it = std::upper_bound(deferred_.begin(), deferred_.end(), id,
                               [](size_t v, const Deferred& d) { return v < d.first; });
    if (it == deferred_.begin()) return nullptr;
    --it;
    if (id >= it->first + it->count) return nullptr;
    const Deferred run = *it;
    deferred_.erase(it);
    const std::vector<std::shared_ptr<Object>> made = run.make(*run.owner);
    for (size_t k = 0; k < made.size() && k < run.count; ++k) {
        if (!made[k]) continue;
        const std::string at = std::to_string(run.first + k);
        std::shared_ptr<Object>& slot = NumberSlot(run.first + k, at);
        if (!slot) slot = made[k];
    }
    return Held(id, std::to_string(id));
}

const TypeInfo* Reader::FindType(std::string_view name) {
    for (auto& [text, type] : types_)
        if (text == name) return type;
    const TypeInfo* type = Registry::Find(name);
    if (types_.size() < 64) types_.emplace_back(std::string(name), type);
    return type;
}

// The first "$id", "$type" and "$ref" of an object count, as a tree lookup would find them.
void Reader::ReadMeta(JsonIn& in, std::string_view key, Meta& meta) {
    const bool isString = in.Peek() == JsonValue::Kind::String;
    if (key == "$ref" && !meta.hasRef) {
        if (!isString) throw SerialError("\"$ref\" is not a string");
        meta.hasRef = true;
        meta.ref = in.GetString();
    } else if (key == "$type" && !meta.hasType) {
        if (!isString) throw SerialError("\"$type\" is not a string");
        meta.hasType = true;
        meta.type = in.GetString();
    } else if (key == "$id" && !meta.hasId && isString) {
        meta.hasId = true;
        meta.id = in.GetString();
    }
}

// Looks through the whole object for its "$" members, then stands at its start again.
void Reader::ScanMeta(JsonIn& in, Meta& meta) {
    // Each pass over an object out of order reads it once more; a document built to nest such
    // objects deeply would otherwise cost exponential time.
    if (++rereads_ > kMaxRereads) throw SerialError("too many objects with \"$\" members out of order");
    meta = Meta{};
    in.RewindObject();
    std::string_view key;
    while (in.NextKey(key, false))
        if (IsMetaKey(key)) ReadMeta(in, key, meta);
    in.RewindObject();
}

std::shared_ptr<Object> Reader::Resolve(std::string_view refText, const TypeInfo& declared, bool owning) {
    const std::string ref(refText);
    const std::shared_ptr<Object>* found = Lookup(ref);
    if (!found) throw SerialError("unresolved reference \"" + ref + "\"");
    const std::shared_ptr<Object>& target = *found;
    if (!target->GetTypeInfo().IsA(declared))
        throw SerialError("reference \"" + ref + "\" is a " + target->GetTypeInfo().Name() + ", not a " +
                          declared.Name());
    if (owning) {
        auto enclosing = std::find_if(reading_.begin(), reading_.end(),
                                      [&](const Reading& r) { return r.object == target.get(); });
        if (enclosing != reading_.end() &&
            std::all_of(enclosing + 1, reading_.end(), [](const Reading& r) { return r.owned; }))
            throw SerialError("reference \"" + ref + "\" would make an object own itself");
    }
    return target;
}

const TypeInfo& Reader::TypeOf(JsonIn& in, const Meta& meta, const TypeInfo& declared) {
    const TypeInfo* type = &declared;
    if (meta.hasType) {
        type = FindType(meta.type);
        if (!type)
            throw UnreadableType("unknown type \"" + std::string(meta.type) + "\"", std::string(in.LeaveObject()));
        if (!type->IsA(declared))
            throw UnreadableType("type \"" + std::string(meta.type) + "\" does not fit a slot of " + declared.Name(),
                                 std::string(in.LeaveObject()));
    }
    if (type->IsAbstract())
        throw UnreadableType("cannot create abstract " + type->Name() + " (no \"$type\")",
                             std::string(in.LeaveObject()));
    return *type;
}

std::shared_ptr<Object> Reader::ReadObject(JsonIn& in, const TypeInfo& declared, bool owning) {
    return Read(in, declared, owning, false);
}

Object* Reader::ReadBackRef(JsonIn& in, const TypeInfo& declared) { return Read(in, declared, false, true).get(); }

std::shared_ptr<Object> Reader::ReadExternal(JsonIn& in, const TypeInfo& declared) {
    const auto k = in.Peek();
    const int64_t n = k == JsonValue::Kind::Int ? in.GetInt() : -1;
    if (!external_ || n < 0 || n >= static_cast<int64_t>(external_->size()))
        throw SerialError("external reference outside a copy");
    const Object* target = (*external_)[static_cast<size_t>(n)];
    if (!target->GetTypeInfo().IsA(declared))
        throw SerialError("external reference is a " + target->GetTypeInfo().Name() + ", not a " + declared.Name());
    in.LeaveObject();
    // Not owned by the copy: an empty owner aliasing the target.
    return std::shared_ptr<Object>(std::shared_ptr<Object>(), const_cast<Object*>(target));
}

std::shared_ptr<Object> Reader::Read(JsonIn& in, const TypeInfo& declared, bool owning, bool backRef) {
    const auto kind = in.Peek();
    if (kind == JsonValue::Kind::Null) return nullptr;
    if (kind != JsonValue::Kind::Object)
        throw SerialError(std::string("expected an object of ") + declared.Name() + ", found " +
                          JsonValue::KindName(kind));
    in.BeginObject();
    // Writers put "$id", "$type" and "$ref" first; only an object that has them later (or an
    // abstract slot without a leading "$type") is looked through first.
    Meta meta;
    std::string_view key;
    bool more = in.NextKey(key, false);
    if (more && backRef && key == "$ext") return ReadExternal(in, declared);
    while (more && IsMetaKey(key)) {
        ReadMeta(in, key, meta);
        more = in.NextKey(key, false);
    }
    bool metaKnown = !more;
    if (more && !meta.hasRef && !meta.hasType && declared.IsAbstract()) {
        ScanMeta(in, meta);
        metaKnown = true;
        more = in.NextKey(key, false);
    }
    for (;;) {
        if (meta.hasRef) {
            in.LeaveObject();
            return Resolve(meta.ref, declared, owning);
        }
        const TypeInfo& type = TypeOf(in, meta, declared);
        if (depth_ >= kMaxObjectDepth) throw SerialError("objects nested too deeply");
        std::shared_ptr<Object> obj = type.Create();
        if (meta.hasId) Register(meta.id, obj);
        else arena_.push_back(obj);
        ++depth_;
        reading_.push_back(Reading{obj.get(), owning});
        bool complete = true;
        try {
            complete = !more || ReadMembers(in, key, *obj, type, metaKnown);
        } catch (...) {
            --depth_;
            reading_.pop_back();
            throw;
        }
        --depth_;
        reading_.pop_back();
        if (complete) {
            in.EndObject();
            return obj;
        }
        // A "$" member came late: read the object again knowing all of them.
        ScanMeta(in, meta);
        metaKnown = true;
        more = in.NextKey(key, false);
    }
}

bool Reader::ReadMembers(JsonIn& in, std::string_view key, Object& obj, const TypeInfo& type, bool metaKnown) {
    const size_t depth = in.Depth();
    const auto& members = type.AllMembers();
    size_t hint = 0;
    do {
        if (IsMetaKey(key)) {
            if (!metaKnown) return false;
            continue;
        }
        // Members come in table order as a rule (some left out): look ahead from the last first.
        const Member* m = nullptr;
        for (size_t i = hint; i < members.size(); ++i)
            if (members[i]->name == key) {
                m = members[i];
                hint = i + 1;
                break;
            }
        if (!m) {
            m = type.FindMember(key);
            if (!m) {
                in.Skip(); // members this class does not have are ignored
                continue;
            }
            hint = static_cast<size_t>(std::find(members.begin(), members.end(), m) - members.begin()) + 1;
        }
        CarriedList kept;
        sink_ = &kept;
        try {
            m->read(*this, in, obj);
        } catch (const JsonSyntaxError&) {
            sink_ = nullptr;
            throw;
        } catch (const std::exception& e) {
            in.Unwind(depth);
            LogError(type.Name() + "." + m->name, e.what());
        }
        sink_ = nullptr;
        if (!kept.empty()) obj.SetCarried(m->name, std::move(kept));
    } while (in.NextKey(key, false));
    return true;
}

void Reader::TrackBackRef(Object* owner, Object* target, std::function<void()> clear) {
    backRefs_.push_back(BackRef{owner, target, std::move(clear)});
}

void Reader::LogError(const std::string& where, const std::string& what) {
    ++errors_;
    Log::Error("deserialize member error: " + where + ": " + what);
}

void Reader::Finish() {
    // Only the objects that back references involve are watched as the arena lets go.
    struct Watch {
        std::weak_ptr<Object> object;
        bool made = false; // made by this read (others, outside a copy, count as alive)
    };
    std::unordered_map<const Object*, Watch> watch;
    for (auto& b : backRefs_) {
        watch.try_emplace(b.owner);
        watch.try_emplace(b.target);
    }
    if (!watch.empty()) {
        auto note = [&](const std::shared_ptr<Object>& sp) {
            if (!sp) return;
            if (auto it = watch.find(sp.get()); it != watch.end()) it->second = Watch{sp, true};
        };
        for (auto& sp : arena_) note(sp);
        for (auto& sp : idTable_) note(sp);
        for (auto& [id, sp] : ids_) note(sp);
    }
    arena_.clear();
    idTable_.clear();
    ids_.clear();
    idsTaken_ = 0;
    deferred_.clear();
    for (auto& b : backRefs_) {
        const Watch& owner = watch[b.owner];
        const Watch& target = watch[b.target];
        const bool ownerAlive = !owner.made || !owner.object.expired();
        if (ownerAlive && target.made && target.object.expired()) b.clear();
    }
    backRefs_.clear();
}

} // namespace Engine::Serial
