// Standard functions on strings, lists and maps. Those whose first parameter is "self" can also
// be called with dot syntax ("abc".upper, list.push 3).
#include "engine/base/Numbers.h"
#include "engine/base/Utf8.h"
#include "engine/script/Machine.h"
#include "engine/script/StandardIntrinsics.h"
#include "engine/script/ValueMap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>

namespace MiniScript::Standard {

namespace {
using R = IntrinsicResult;
constexpr double kMaxRange = 1e7;
constexpr size_t kMaxItems = 16000000; // elements a list or map may grow to

void CheckGrowth(size_t size) {
    if (size >= kMaxItems) throw RuntimeError("Limit Exceeded: the collection would be too large");
}

std::vector<Value> Chars(std::string_view t) {
    std::vector<Value> out;
    for (size_t i = 0, j = 0; i < t.size(); i = j) {
        j = Engine::Utf8::NextChar(t, i);
        out.emplace_back(t.substr(i, j - i));
    }
    return out;
}

// Character index -> byte offset, for either kind of string.
size_t ByteOffset(const Value& s, size_t charIndex) {
    return s.Str()->ascii ? std::min(charIndex, s.Str()->text.size()) : Engine::Utf8::Offset(s.Str()->text, charIndex);
}

size_t CharIndex(const Value& s, size_t byteOffset) {
    return s.Str()->ascii ? byteOffset : Engine::Utf8::Length(std::string_view(s.Str()->text).substr(0, byteOffset));
}

size_t Len(const Value& v) {
    if (v.IsString()) return v.Str()->Length();
    if (v.IsList()) return v.ListObj()->items.size();
    if (v.IsMap()) return v.MapObj()->map.Count();
    return 0;
}

[[noreturn]] void NeedSeq(const char* fn, const Value& self) {
    const char* kind = self.IsNull() ? "null" : self.IsNumber() ? "a number" : "a function";
    throw RuntimeError(std::string("Type Error: ") + fn + " needs a string, list or map, not " + kind);
}

long long Int(const Value& v) { return Engine::SaturateToInt<long long>(v.ToDouble()); }

// Case mapping for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
uint32_t ToUpperCp(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1u;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

uint32_t ToLowerCp(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1u;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

std::string MapCase(const Value& s, uint32_t (*fn)(uint32_t)) {
    std::string out;
    std::string_view t = s.Text();
    out.reserve(t.size());
    if (s.Str()->ascii) {
        for (char ch : t) out += static_cast<char>(fn(static_cast<unsigned char>(ch)));
        return out;
    }
    for (size_t i = 0, j = 0; i < t.size(); i = j) {
        j = Engine::Utf8::NextChar(t, i);
        Engine::Utf8::Append(out, fn(Engine::Utf8::DecodeFirst(t.substr(i, j - i))));
    }
    return out;
}

// Sort order: numbers, then strings, then everything else; null last.
int Rank(const Value& v) {
    if (v.IsNumber()) return std::isnan(v.Num()) ? 1 : 0;
    if (v.IsString()) return 2;
    if (v.IsNull()) return 4;
    return 3;
}

bool Less(const Value& a, const Value& b) {
    int ra = Rank(a), rb = Rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) return a.Num() < b.Num();
    if (ra == 2) return a.Str()->text < b.Str()->text;
    return false;
}

std::mt19937_64& ShuffleRng() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return rng;
}

std::string Replace(const std::string& s, const std::string& from, const std::string& to, long long maxCount) {
    if (from.empty()) return s;
    std::string out;
    size_t pos = 0;
    long long n = 0;
    for (;;) {
        if (maxCount >= 0 && n >= maxCount) break;
        size_t at = s.find(from, pos);
        if (at == std::string::npos) break;
        out.append(s, pos, at - pos);
        out += to;
        pos = at + from.size();
        ++n;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// pop (`last`) and pull: a list gives up its last or first element, a map its first key either way.
Value TakeEnd(const Value& s, bool last) {
    if (s.IsList()) {
        auto& items = s.ListObj()->items;
        if (items.empty()) return Value();
        const auto at = last ? items.end() - 1 : items.begin();
        Value v = std::move(*at);
        items.erase(at);
        return v;
    }
    if (s.IsMap()) {
        const ValueMap::Entry* e = s.MapObj()->map.EntryAt(0);
        if (!e) return Value();
        Value k = e->key;
        s.MapObj()->map.Remove(k);
        return k;
    }
    return Value();
}
} // namespace

void RegisterSequences() {
    Define("len", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (s.IsString() || s.IsList() || s.IsMap()) return Value(static_cast<double>(Len(s)));
        return Value();
    });
    Define("upper", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        return s.IsString() ? Value(MapCase(s, ToUpperCp)) : s;
    });
    Define("lower", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        return s.IsString() ? Value(MapCase(s, ToLowerCp)) : s;
    });
    Define("val", {{"self", Value(0.0)}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (s.IsNumber()) return s;
        if (!s.IsString()) return Value();
        std::string t(s.Text());
        size_t a = t.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) return Value(0.0);
        size_t b = t.find_last_not_of(" \t\r\n");
        t = t.substr(a, b - a + 1);
        // Decimal notation only: no hexadecimal, no "inf" or "nan" words.
        for (char ch : t)
            if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-' && ch != '+' && ch != 'e' &&
                ch != 'E')
                return Value(0.0);
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        if (end != t.c_str() + t.size()) return Value(0.0);
        return Value(d);
    });
    Define("char", {{"codePoint", Value(65.0)}}, [](Context& c) -> R {
        long long cp = Int(c.GetLocal("codePoint"));
        if (cp < 0 || cp > 0x10FFFF) return Value("");
        return Value(Engine::Utf8::Encode(static_cast<uint32_t>(cp)));
    });
    Define("code", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (!s.IsString() || s.Text().empty()) return Value();
        return Value(static_cast<double>(Engine::Utf8::DecodeFirst(s.Text())));
    });
    Define("hasIndex", {{"self", Value()}, {"index", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        const Value& i = c.GetLocal("index");
        if (s.IsMap()) return Value::Bool(s.MapObj()->map.Contains(i));
        if (s.IsList() || s.IsString()) {
            if (!i.IsNumber()) return Value(0.0);
            long long n = static_cast<long long>(Len(s)), k = Int(i);
            return Value::Bool(k >= -n && k < n);
        }
        return Value();
    });
    Define("indexes", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (s.IsMap()) return Value::NewList(s.MapObj()->map.Keys());
        if (!s.IsList() && !s.IsString()) NeedSeq("indexes", s);
        std::vector<Value> out;
        for (size_t i = 0, n = Len(s); i < n; ++i) out.emplace_back(static_cast<double>(i));
        return Value::NewList(std::move(out));
    });
    Define("values", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (s.IsMap()) return Value::NewList(s.MapObj()->map.Values());
        if (s.IsString()) return Value::NewList(Chars(s.Text()));
        return s;
    });
    Define("indexOf", {{"self", Value()}, {"value", Value()}, {"after", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        const Value& v = c.GetLocal("value");
        const Value& after = c.GetLocal("after");
        if (s.IsList()) {
            const auto& items = s.ListObj()->items;
            long long start = 0;
            if (!after.IsNull()) {
                long long a = Int(after);
                if (a < 0) a += static_cast<long long>(items.size());
                start = a + 1;
            }
            for (size_t i = static_cast<size_t>(std::max(0LL, start)); i < items.size(); ++i)
                if (items[i].Equals(v)) return Value(static_cast<double>(i));
            return Value();
        }
        if (s.IsString()) {
            std::string needle = v.ToString();
            long long start = 0;
            if (!after.IsNull()) {
                long long a = Int(after);
                if (a < 0) a += static_cast<long long>(s.Str()->Length());
                start = a + 1;
            }
            size_t from = ByteOffset(s, static_cast<size_t>(std::max(0LL, start)));
            size_t at = s.Str()->text.find(needle, from);
            if (at == std::string::npos) return Value();
            return Value(static_cast<double>(CharIndex(s, at)));
        }
        if (s.IsMap()) {
            bool skipping = !after.IsNull();
            for (const auto& e : s.MapObj()->map.Entries()) {
                if (!e.live) continue;
                if (skipping) {
                    if (e.key.Equals(after)) skipping = false;
                    continue;
                }
                if (e.value.Equals(v)) return e.key;
            }
            return Value();
        }
        NeedSeq("indexOf", s);
    });
    Define("insert", {{"self", Value()}, {"index", Value()}, {"value", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        const Value& idx = c.GetLocal("index");
        if (!idx.IsNumber()) throw RuntimeError("Type Error: insert index must be a number");
        long long n = static_cast<long long>(Len(s)), i = Int(idx);
        if (i < 0) i += n + 1;
        if (i < 0 || i > n)
            throw RuntimeError("Index Error (insert index " + std::to_string(Int(idx)) + " out of range)");
        if (s.IsList()) {
            auto& items = s.ListObj()->items;
            CheckGrowth(items.size());
            items.insert(items.begin() + i, c.GetLocal("value"));
            return s;
        }
        if (s.IsString()) {
            std::string t = s.Str()->text;
            t.insert(ByteOffset(s, static_cast<size_t>(i)), c.GetLocal("value").ToString());
            return Value(std::move(t));
        }
        NeedSeq("insert", s);
    });
    Define("remove", {{"self", Value()}, {"k", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        const Value& k = c.GetLocal("k");
        if (s.IsMap()) return Value::Bool(s.MapObj()->map.Remove(k));
        if (s.IsList()) {
            auto& items = s.ListObj()->items;
            if (!k.IsNumber()) throw RuntimeError("Type Error: list remove needs an index");
            long long n = static_cast<long long>(items.size()), i = Int(k);
            if (i < 0) i += n;
            if (i < 0 || i >= n)
                throw RuntimeError("Index Error (list index " + std::to_string(Int(k)) + " out of range)");
            items.erase(items.begin() + i);
            return Value();
        }
        if (s.IsString()) {
            std::string t = s.Str()->text, what = k.ToString();
            size_t at = what.empty() ? std::string::npos : t.find(what);
            if (at != std::string::npos) t.erase(at, what.size());
            return Value(std::move(t));
        }
        NeedSeq("remove", s);
    });
    Define("replace", {{"self", Value()}, {"oldval", Value()}, {"newval", Value()}, {"maxCount", Value()}},
           [](Context& c) -> R {
               const Value& s = c.GetLocal("self");
               const Value& from = c.GetLocal("oldval");
               const Value& to = c.GetLocal("newval");
               const Value& mc = c.GetLocal("maxCount");
               long long maxCount = mc.IsNull() ? -1 : Int(mc);
               if (s.IsString()) return Value(Replace(s.Str()->text, from.ToString(), to.ToString(), maxCount));
               long long n = 0;
               if (s.IsList()) {
                   for (auto& item : s.ListObj()->items) {
                       if (maxCount >= 0 && n >= maxCount) break;
                       if (item.Equals(from)) {
                           item = to;
                           ++n;
                       }
                   }
                   return s;
               }
               if (s.IsMap()) {
                   for (auto& e : s.MapObj()->map.Entries()) {
                       if (maxCount >= 0 && n >= maxCount) break;
                       if (e.live && e.value.Equals(from)) {
                           e.value = to;
                           ++n;
                       }
                   }
                   return s;
               }
               NeedSeq("replace", s);
           });
    Define("split", {{"self", Value()}, {"delimiter", Value(" ")}, {"maxCount", Value(-1.0)}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (!s.IsString()) throw RuntimeError("Type Error: split needs a string");
        std::string t = s.Str()->text, d = c.GetLocal("delimiter").ToString();
        long long maxCount = Int(c.GetLocal("maxCount"));
        std::vector<Value> out;
        if (d.empty()) {
            out = Chars(t);
            if (maxCount > 0 && static_cast<long long>(out.size()) > maxCount) {
                std::string rest;
                for (size_t i = static_cast<size_t>(maxCount) - 1; i < out.size(); ++i) rest += out[i].Text();
                out.resize(static_cast<size_t>(maxCount) - 1);
                out.emplace_back(rest);
            }
            return Value::NewList(std::move(out));
        }
        size_t pos = 0;
        for (;;) {
            if (maxCount > 0 && static_cast<long long>(out.size()) == maxCount - 1) break;
            size_t at = t.find(d, pos);
            if (at == std::string::npos) break;
            out.emplace_back(t.substr(pos, at - pos));
            pos = at + d.size();
        }
        out.emplace_back(t.substr(pos));
        return Value::NewList(std::move(out));
    });
    Define("join", {{"self", Value()}, {"delimiter", Value(" ")}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (!s.IsList()) return s;
        std::string d = c.GetLocal("delimiter").ToString(), out;
        bool first = true;
        for (const auto& item : s.ListObj()->items) {
            if (!first) out += d;
            first = false;
            out += item.ToString();
        }
        return Value(std::move(out));
    });
    Define("push", {{"self", Value()}, {"value", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (s.IsList()) {
            auto& items = s.ListObj()->items;
            CheckGrowth(items.size());
            // A list built by pushes starts with room for several: no move per item at first.
            if (items.capacity() < 8) items.reserve(8);
            items.push_back(c.GetLocal("value"));
        } else if (s.IsMap()) {
            CheckGrowth(s.MapObj()->map.Count());
            s.MapObj()->map.Set(c.GetLocal("value"), Value(1.0));
        } else NeedSeq("push", s);
        return s;
    });
    Define("pop", {{"self", Value()}}, [](Context& c) -> R { return TakeEnd(c.GetLocal("self"), true); });
    Define("pull", {{"self", Value()}}, [](Context& c) -> R { return TakeEnd(c.GetLocal("self"), false); });
    Define("sum", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        double total = 0;
        if (s.IsList())
            for (const auto& v : s.ListObj()->items) total += v.ToDouble();
        else if (s.IsMap())
            for (const auto& e : s.MapObj()->map.Entries())
                if (e.live) total += e.value.ToDouble();
        return Value(total);
    });
    Define("sort", {{"self", Value()}, {"byKey", Value()}, {"ascending", Value(1.0)}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (!s.IsList()) return s;
        const Value& byKey = c.GetLocal("byKey");
        bool ascending = c.GetLocal("ascending").ToBool();
        auto& items = s.ListObj()->items;
        if (byKey.IsNull()) {
            std::stable_sort(items.begin(), items.end(), Less);
        } else {
            auto keyOf = [&](const Value& v) -> Value {
                if (v.IsMap()) {
                    const Value* k = v.MapObj()->map.Find(byKey);
                    return k ? *k : Value();
                }
                if (v.IsList() && byKey.IsNumber()) {
                    long long i = Int(byKey), n = static_cast<long long>(v.ListObj()->items.size());
                    if (i < 0) i += n;
                    return i >= 0 && i < n ? v.ListObj()->items[static_cast<size_t>(i)] : Value();
                }
                return Value();
            };
            std::vector<std::pair<Value, Value>> keyed;
            keyed.reserve(items.size());
            for (auto& v : items) keyed.emplace_back(keyOf(v), std::move(v));
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return Less(a.first, b.first); });
            for (size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
        }
        if (!ascending) std::reverse(items.begin(), items.end());
        return s;
    });
    Define("shuffle", {{"self", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("self");
        if (s.IsList()) {
            auto& items = s.ListObj()->items;
            std::shuffle(items.begin(), items.end(), ShuffleRng());
        } else if (s.IsMap()) {
            auto& entries = s.MapObj()->map.Entries();
            std::vector<Value> vals;
            for (auto& e : entries)
                if (e.live) vals.push_back(e.value);
            std::shuffle(vals.begin(), vals.end(), ShuffleRng());
            size_t i = 0;
            for (auto& e : entries)
                if (e.live) e.value = vals[i++];
        }
        return Value();
    });
    Define("slice", {{"seq", Value()}, {"from", Value(0.0)}, {"to", Value()}}, [](Context& c) -> R {
        const Value& s = c.GetLocal("seq");
        if (!s.IsList() && !s.IsString()) NeedSeq("slice", s);
        long long n = static_cast<long long>(Len(s));
        auto bound = [&](const Value& v, long long dflt) {
            if (v.IsNull()) return dflt;
            long long i = Int(v);
            if (i < 0) i += n;
            return std::clamp(i, 0LL, n);
        };
        long long a = bound(c.GetLocal("from"), 0), b = bound(c.GetLocal("to"), n);
        if (b < a) b = a;
        if (s.IsList()) {
            const auto& items = s.ListObj()->items;
            return Value::NewList(std::vector<Value>(items.begin() + a, items.begin() + b));
        }
        size_t x = ByteOffset(s, static_cast<size_t>(a)), y = ByteOffset(s, static_cast<size_t>(b));
        return Value(s.Str()->text.substr(x, y - x));
    });
    Define("range", {{"from", Value(0.0)}, {"to", Value(0.0)}, {"step", Value()}}, [](Context& c) -> R {
        double from = c.GetLocal("from").ToDouble(), to = c.GetLocal("to").ToDouble();
        const Value& st = c.GetLocal("step");
        double step = st.IsNull() ? (to >= from ? 1.0 : -1.0) : st.ToDouble();
        if (step == 0 || std::isnan(step)) throw RuntimeError("range() step must not be 0");
        double count = std::floor((to - from) / step) + 1;
        if (!(count > 0)) return Value::NewList();
        if (count > kMaxRange) throw RuntimeError("Limit Exceeded: range() would make a list that is too long");
        Value list = Value::NewList(); // filled in place: a kept list's room serves
        auto& out = list.ListObj()->items;
        out.reserve(static_cast<size_t>(count));
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) out.emplace_back(from + step * static_cast<double>(i));
        return list;
    });
}

} // namespace MiniScript::Standard
