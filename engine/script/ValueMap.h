#pragma once
// The map behind script maps, globals and call locals: insertion-ordered, open addressing.
// A map of a few keys (an object with some fields) has no slot table: its entries are searched
// in order, comparing hashes first, which costs less than hashing into a table it must allocate.
// Every change of its key set gives it a fresh process-wide stamp, so a lookup site can remember
// (stamp, value cell) and skip hashing while the keys stay the same.
#include "engine/script/Value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace MiniScript {

struct LookupCache {
    uint64_t stamp = 0;
    // The entry's value while the map keeps that stamp (its entries do not move until the key set
    // changes), or nullptr for "not present at this stamp".
    Value* cell = nullptr;
    // Where the key was found last, in whichever map: maps built alike (the objects one piece of
    // code makes) hold a key at the same entry, which spares the search when the site meets the next.
    int32_t hint = -1;
};

class ValueMap {
public:
    struct Entry {
        Value key;
        Value value;
        uint32_t hash = 0;
        bool live = false;
    };

    ValueMap();
    ValueMap(const ValueMap& o);
    ValueMap& operator=(const ValueMap& o);

    size_t Count() const { return count_; }
    uint64_t Stamp() const { return stamp_; }

    Value* Find(const Value& key);
    const Value* Find(const Value& key) const { return const_cast<ValueMap*>(this)->Find(key); }
    Value* FindString(std::string_view key);
    // Lookup of a string key through a per-site cache.
    Value* FindCached(const Value& key, LookupCache& cache);
    // The slot a cache remembers while the key set is unchanged, else nullptr (look up then).
    Value* CachedHit(const LookupCache& cache) { return cache.stamp == stamp_ ? cache.cell : nullptr; }
    bool Contains(const Value& key) const { return Find(key) != nullptr; }

    // Sets key to value; returns the stored slot.
    Value& Set(const Value& key, Value value);
    Value& SetCached(const Value& key, Value value, LookupCache& cache);
    bool Remove(const Value& key);
    void Clear();
    // No slot table and room for no more entries than a flat map holds: emptied, such a map is
    // worth keeping for the next one made.
    bool Small() const { return slots_.capacity() == 0 && entries_.capacity() <= kFlatEntries; }

    // Iteration over entries in insertion order; skip those with live == false.
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry>& Entries() { return entries_; }
    // The live entry at position n in order (n < Count()), or nullptr.
    const Entry* EntryAt(size_t n) const;
    std::vector<Value> Keys() const;
    std::vector<Value> Values() const;

private:
    // Entries a map holds before it builds its slot table.
    static constexpr size_t kFlatEntries = 8;

    int32_t FindIndex(const Value& key, uint32_t hash) const;
    int32_t FindStringIndex(std::string_view key, uint32_t hash) const;
    void Rehash(size_t minSlots);
    // Drops the entries of removed keys, keeping the order of the others.
    void Compact();
    void Insert(int32_t entryIndex);
    void NewStamp();
    // Fills cache with key's entry at the current stamp.
    void Remember(const Value& key, LookupCache& cache);

    std::vector<Entry> entries_;
    std::vector<int32_t> slots_; // -1 empty, -2 deleted, else entry index; empty while flat
    size_t count_ = 0;
    size_t used_ = 0; // slots not empty (live + deleted)
    uint64_t stamp_ = 0;
};

struct MapObject : Container {
    MapObject() : Container(Kind::Map) {}
    ValueMap map;
};

uint32_t HashText(std::string_view s);

} // namespace MiniScript
