/*
 * Keeps script values under script keys in insertion order: entries sit in one vector, and once a
 * map outgrows a plain scan a table of slots holds indexes into it. Lookups go through Probe,
 * while Set and Remove change the entries and rebuild the table when it fills or too many entries
 * are dead. Each change to the set of keys takes a new stamp, and a LookupCache trusts its cell
 * pointer only while its stamp equals the map's. Code that moves entries must therefore be
 * followed or preceded by a new stamp before a cache is filled.
 */
#include "engine/script/ValueMap.h"

#include <algorithm>
#include <atomic>

namespace MiniScript {

namespace {
// Stamps are handed to each thread in blocks, so taking one is mostly a thread-local increment
// rather than a locked instruction; 0 is never handed out (a cache that remembers nothing).
constexpr uint64_t kStampBlock = uint64_t(1) << 16;
std::atomic<uint64_t> g_nextBlock{1};
// Both start at 0 and so compare equal, which makes a thread's first NewStamp fetch a block.
thread_local uint64_t t_nextStamp = 0;
thread_local uint64_t t_stampEnd = 0;
constexpr int32_t kEmpty = -1;
// Differs from kEmpty because a probe stops at an empty slot: keys placed further along would be
// lost if a removal left one.
constexpr int32_t kDeleted = -2;

bool SameKey(const Value& k, const Value& key) { return k.SameObject(key) || k.Equals(key); }

// The index of the entry of that hash whose key `matches`, or -1: linear probing from `hash`
// through the slot table, or a scan of the entries while the map has none.
template <class Match>
[[gnu::always_inline]] inline int32_t Probe(const std::vector<int32_t>& slots,
                                            const std::vector<ValueMap::Entry>& entries, uint32_t hash, Match matches) {
    if (slots.empty()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const ValueMap::Entry& e = entries[i];
            // The scan has to test `live`, since removed entries stay in the vector; the slot
            // table needs no such test because Remove marks the slot itself.
            if (e.hash == hash && e.live && matches(e.key)) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // The slot count is a power of two, so the mask wraps the index. Set keeps at least a quarter
    // of the slots empty, which is what ends the loop on a miss.
    size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    for (;;) {
        int32_t s = slots[i];
        if (s == kEmpty) return -1;
        if (s >= 0) {
            const ValueMap::Entry& e = entries[static_cast<size_t>(s)];
            if (e.hash == hash && matches(e.key)) return s;
        }
        i = (i + 1) & mask;
    }
}

// One field (key or value) of each live entry, in order; `count` live entries are expected.
std::vector<Value> LiveField(const std::vector<ValueMap::Entry>& entries, size_t count, Value ValueMap::Entry::*field) {
    std::vector<Value> out;
    out.reserve(count);
    for (const auto& e : entries)
        if (e.live) out.push_back(e.*field);
    return out;
}
} // namespace

uint32_t HashText(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

ValueMap::ValueMap() { NewStamp(); }

// Indexes stay right because dead entries are copied too. The copy's cells lie elsewhere, so it
// cannot share the stamp.
ValueMap::ValueMap(const ValueMap& o) : entries_(o.entries_), slots_(o.slots_), count_(o.count_), used_(o.used_) {
    NewStamp();
}

ValueMap& ValueMap::operator=(const ValueMap& o) {
    if (this != &o) {
        entries_ = o.entries_;
        slots_ = o.slots_;
        count_ = o.count_;
        used_ = o.used_;
        NewStamp();
    }
    return *this;
}

void ValueMap::NewStamp() {
    if (t_nextStamp == t_stampEnd) {
        // Relaxed order is enough: only the uniqueness of the blocks matters. The first block
        // covers 1 to 65536, the next starts at 65537.
        t_nextStamp = g_nextBlock.fetch_add(kStampBlock, std::memory_order_relaxed);
        t_stampEnd = t_nextStamp + kStampBlock;
    }
    stamp_ = t_nextStamp++;
}

int32_t ValueMap::FindIndex(const Value& key, uint32_t hash) const {
    return Probe(slots_, entries_, hash, [&](const Value& k) { return SameKey(k, key); });
}

int32_t ValueMap::FindStringIndex(std::string_view key, uint32_t hash) const {
    return Probe(slots_, entries_, hash, [&](const Value& k) { return k.IsString() && k.Text() == key; });
}

Value* ValueMap::Find(const Value& key) {
    int32_t i = FindIndex(key, key.Hash());
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].value;
}

// Needs no Value for the key: a string object's cached hash is also HashText of its text.
Value* ValueMap::FindString(std::string_view key) {
    int32_t i = FindStringIndex(key, HashText(key));
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].value;
}

// The hint is only a guess at the entry's index and is checked against the key before use, so it
// can spare the hashing even after the stamp has changed. A miss is remembered too, as a null
// cell.
void ValueMap::Remember(const Value& key, LookupCache& cache) {
    int32_t i = cache.hint;
    if (i < 0 || static_cast<size_t>(i) >= entries_.size() || !entries_[static_cast<size_t>(i)].live ||
        !SameKey(entries_[static_cast<size_t>(i)].key, key)) {
        i = FindIndex(key, key.Hash());
        if (i >= 0) cache.hint = i;
    }
    cache.cell = i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].value;
    cache.stamp = stamp_;
}

// Only the stamp is compared, not the key, so one cache must always be used with the same key.
Value* ValueMap::FindCached(const Value& key, LookupCache& cache) {
    if (cache.stamp != stamp_) Remember(key, cache);
    return cache.cell;
}

void ValueMap::Insert(int32_t entryIndex) {
    size_t mask = slots_.size() - 1;
    size_t i = entries_[static_cast<size_t>(entryIndex)].hash & mask;
    while (slots_[i] >= 0) i = (i + 1) & mask;
    // A deleted slot taken again was already counted in `used_`.
    if (slots_[i] == kEmpty) ++used_;
    slots_[i] = entryIndex;
}

// Changes entry indexes, so a slot table must be rebuilt afterwards.
void ValueMap::Compact() {
    if (count_ == entries_.size()) return;
    std::vector<Entry> live;
    live.reserve(count_ + 1);
    for (auto& e : entries_)
        if (e.live) live.push_back(std::move(e));
    entries_ = std::move(live);
}

void ValueMap::Rehash(size_t minSlots) {
    Compact();
    size_t n = 8;
    while (n < minSlots) n <<= 1;
    slots_.assign(n, kEmpty);
    used_ = 0;
    for (size_t i = 0; i < entries_.size(); ++i) Insert(static_cast<int32_t>(i));
}

Value& ValueMap::Set(const Value& key, Value value) {
    uint32_t h = key.Hash();
    int32_t i = FindIndex(key, h);
    if (i >= 0) {
        // Overwriting moves no entry, so the stamp stays and cached cells remain good.
        Value& slot = entries_[static_cast<size_t>(i)].value;
        slot = std::move(value);
        return slot;
    }
    bool flat = slots_.empty();
    if (flat && entries_.size() >= kFlatEntries) {
        Compact();
        if (entries_.size() >= kFlatEntries) {
            Rehash((count_ + 1) * 2);
            flat = false;
        }
    }
    // Deleted slots count as used. With 8 slots, a sixth key fits (24 > 24 fails) but a seventh
    // (28 > 24) rebuilds: six live entries ask for 14 slots and get 16.
    if (!flat && (used_ + 1) * 4 > slots_.size() * 3) Rehash((count_ + 1) * 2);
    // Small maps (objects with a few fields) fill without reallocating on every key.
    if (entries_.empty()) entries_.reserve(4);
    entries_.push_back(Entry{key, std::move(value), h, true});
    ++count_;
    if (!flat) Insert(static_cast<int32_t>(entries_.size() - 1));
    NewStamp();
    return entries_.back().value;
}

Value& ValueMap::SetCached(const Value& key, Value value, LookupCache& cache) {
    if (cache.stamp == stamp_ && cache.cell) {
        *cache.cell = std::move(value);
        return *cache.cell;
    }
    Value& slot = Set(key, std::move(value));
    cache.cell = &slot; // Set leaves the key set as the stamp below names it
    cache.stamp = stamp_;
    return slot;
}

bool ValueMap::Remove(const Value& key) {
    uint32_t h = key.Hash();
    int32_t i = FindIndex(key, h);
    if (i < 0) return false;
    // Searches for the entry's index rather than its key, along the same path Insert took.
    if (!slots_.empty()) {
        size_t mask = slots_.size() - 1;
        size_t at = h & mask;
        while (slots_[at] != i) at = (at + 1) & mask;
        slots_[at] = kDeleted;
    }
    Entry& e = entries_[static_cast<size_t>(i)];
    // The entry stays in place, dead, so that the indexes in other slots hold.
    e.live = false;
    e.key = Value();
    e.value = Value();
    --count_;
    NewStamp();
    // With 17 entries and 8 left live, 16 < 17 rebuilds with 32 slots.
    if (entries_.size() > 16 && count_ * 2 < entries_.size()) Rehash(count_ * 2 + 2);
    return true;
}

void ValueMap::Clear() {
    entries_.clear();
    slots_.clear();
    count_ = 0;
    used_ = 0;
    NewStamp();
}

const ValueMap::Entry* ValueMap::EntryAt(size_t n) const {
    // With no dead entries the position is the index; otherwise live ones are counted off, so in
    // live, dead, live, n = 1 gives the third.
    if (count_ == entries_.size()) return n < entries_.size() ? &entries_[n] : nullptr;
    for (const auto& e : entries_) {
        if (!e.live) continue;
        if (n == 0) return &e;
        --n;
    }
    return nullptr;
}

std::vector<Value> ValueMap::Keys() const { return LiveField(entries_, count_, &Entry::key); }

std::vector<Value> ValueMap::Values() const { return LiveField(entries_, count_, &Entry::value); }

} // namespace MiniScript
