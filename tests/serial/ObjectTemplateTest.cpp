// Runs of objects written from a template with fresh ids and read back without being made
// until a reference asks for one of them.
#include "Fixtures.h"

#include "engine/serial/ObjectTemplate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace QvTest;
using namespace Engine::Serial;

namespace {

// A crate's two default items are written from a fixed text with fresh ids, and on reading that
// same text is recognised and left unmade, so no item object exists until something needs one. The
// codec for LazyItems chooses between the template and the ordinary list codec by the unmade flag.
// On reading, it gives the template the owning crate and MakeItems, the callback that makes the
// items when a reference names one of their ids. The tests compare both ways of writing, count the
// callback's calls and check which texts count as a run.
class Crate;

// Two default items, made when first asked for.
struct LazyItems {
    // Null for a loose LazyItems, as in DefaultItems(); the codec's Read dereferences it, so
    // anything read into must have it set, as Crate does with Items{this}.
    Crate* owner = nullptr;
    // While true, made is empty and the two defaults stand for it. Once false, made is the truth
    // even when empty: a document with an empty list is not refilled by Get().
    bool unmade = true;
    std::vector<std::shared_ptr<Item>> made;
    std::vector<std::shared_ptr<Item>>& Get() {
        if (unmade) {
            for (const char* name : {"bolt", "nut"}) {
                auto item = std::make_shared<Item>();
                item->Name = name;
                made.push_back(item);
            }
            unmade = false;
        }
        return made;
    }
};

class Crate : public Object {
    QV_SERIAL_CLASS(Crate)
    LazyItems Items{this};
    std::shared_ptr<Item> Pick;
    // Counts calls of MakeItems only; a test calling Items.Get() itself leaves it unchanged.
    int makes = 0;
};

class Depot : public Object {
    QV_SERIAL_CLASS(Depot)
    std::vector<std::shared_ptr<Crate>> Crates;
    std::shared_ptr<Item> Pick;
};

const ObjectTemplate& DefaultItems() {
    // Built once, by passing real default items through the ordinary list codec, so the template
    // text is what made items would give.
    static const ObjectTemplate t = [] {
        LazyItems items;
        Writer w;
        Codec<std::vector<std::shared_ptr<Item>>>::Write(w, items.Get());
        return ObjectTemplate(w.Json().Str());
    }();
    return t;
}

// The cast holds because the codec passes the crate that owns the LazyItems. The objects come back
// in list order, bolt then nut, the order in which their ids stand in the text.
std::vector<std::shared_ptr<Object>> MakeItems(Object& owner) {
    auto& crate = static_cast<Crate&>(owner);
    ++crate.makes;
    auto& list = crate.Items.Get();
    return {list.begin(), list.end()};
}

} // namespace

namespace Engine::Serial {
// Must stand before the registration of Crate below, which uses this codec for the Items field.
template <>
struct Codec<LazyItems> {
    static constexpr bool kInPlace = true;
    static void Write(Writer& w, const LazyItems& items) {
        if (items.unmade) DefaultItems().Write(w);
        else Codec<std::vector<std::shared_ptr<Item>>>::Write(w, items.made);
    }
    static void Read(Reader& r, JsonIn& in, LazyItems& items) {
        if (DefaultItems().Read(r, in, *items.owner, &MakeItems)) {
            // Both parts of the state are reset together: a later MakeItems goes through Get(),
            // which appends to made, so leftovers there would give more than two items.
            items.unmade = true;
            items.made.clear();
            return;
        }
        // Read to one side, so the old list and flag stay until the whole list has been read.
        std::vector<std::shared_ptr<Item>> read;
        Codec<std::vector<std::shared_ptr<Item>>>::Read(r, in, read);
        items.made = std::move(read);
        items.unmade = false;
    }
};
} // namespace Engine::Serial

namespace {
QV_SERIAL_REGISTER(Crate, "Test.Crate", Object) { b.Field("Items", &Crate::Items).Field("Pick", &Crate::Pick); }
QV_SERIAL_REGISTER(Depot, "Test.Depot", Object) { b.Field("Crates", &Depot::Crates).Field("Pick", &Depot::Pick); }

class ObjectTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        (void)Crate::StaticType();
        (void)Depot::StaticType();
    }
    static std::shared_ptr<Depot> ThreeCrates() {
        auto depot = std::make_shared<Depot>();
        for (int i = 0; i < 3; ++i) depot->Crates.push_back(std::make_shared<Crate>());
        return depot;
    }
};
} // namespace

TEST_F(ObjectTemplates, AnUnmadeRunWritesWhatTheMadeObjectsWould) {
    auto depot = ThreeCrates();
    // Get() marks this crate's run as made, so it is written item by item, with the changed
    // weight; the crates on either side still use the template.
    depot->Crates[1]->Items.Get()[0]->Weight = 2; // one changed run between unmade ones
    const std::string unmade = Serialize(*depot);
    for (auto& c : depot->Crates) c->Items.Get();
    EXPECT_TRUE(Serialize(*depot) == unmade);
    // The depot takes id 1 and the first crate 2, so its run gets 3 and 4. The second crate uses 5
    // to 7, which puts the third at 8 only if a template run uses up ids as real objects do.
    EXPECT_NE(unmade.find(R"("Crates":[{"$id":"2","Items":[{"$id":"3","Name":"bolt"},{"$id":"4","Name":"nut"}]})"),
              std::string::npos)
        << unmade;
    EXPECT_NE(unmade.find(R"({"$id":"8","Items":[{"$id":"9","Name":"bolt"},{"$id":"10","Name":"nut"}]})"),
              std::string::npos)
        << unmade;
}

TEST_F(ObjectTemplates, ARunReadsBackUnmadeUntilAReferenceNamesOneOfItsObjects) {
    auto depot = ThreeCrates();
    const std::string text = Serialize(*depot);
    auto back = Deserialize<Depot>(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Crates.size(), 3u);
    for (auto& c : back->Crates) {
        EXPECT_TRUE(c->Items.unmade);
        EXPECT_EQ(c->makes, 0);
    }
    EXPECT_TRUE(Serialize(*back) == text);

    // Later members naming objects of the second and third runs: each of those is made once.
    auto crate = [](int id, const char* more) {
        // A crate with id n holds a bolt n+1 and a nut n+2, the run exactly as the writer gives
        // it; more adds members after Items.
        return "{\"$id\":\"" + std::to_string(id) + "\",\"Items\":[{\"$id\":\"" + std::to_string(id + 1) +
               "\",\"Name\":\"bolt\"},{\"$id\":\"" + std::to_string(id + 2) + "\",\"Name\":\"nut\"}]" + more + "}";
    };
    // Id 10 is the nut of crate 8 and id 6 the bolt of crate 5; nothing names 3 or 4, so the first
    // crate's run stays unmade.
    const std::string doc = "{\"$id\":\"1\",\"Crates\":[" + crate(2, "") + "," + crate(5, "") + "," +
                            crate(8, ",\"Pick\":{\"$ref\":\"10\"}") + "],\"Pick\":{\"$ref\":\"6\"}}";
    back = Deserialize<Depot>(doc);
    ASSERT_TRUE(back) << doc;
    EXPECT_EQ(back->Crates[0]->makes, 0);
    EXPECT_EQ(back->Crates[1]->makes, 1);
    EXPECT_EQ(back->Crates[2]->makes, 1);
    ASSERT_TRUE(back->Pick);
    EXPECT_EQ(back->Pick, back->Crates[1]->Items.made[0]);
    EXPECT_EQ(back->Crates[2]->Pick, back->Crates[2]->Items.made[1]);
    // An id no run holds stays unresolved.
    EXPECT_FALSE(
        Deserialize<Depot>("{\"$id\":\"1\",\"Crates\":[" + crate(2, "") + "],\"Pick\":{\"$ref\":\"5\"}}")->Pick);
}

TEST_F(ObjectTemplates, OnlyTheTextAsWrittenIsRecognised) {
    const ObjectTemplate& t = DefaultItems();
    const std::string base = R"([{"$id":"41","Name":"bolt"},{"$id":"42","Name":"nut"}])";
    int first = 0;
    // The result is the length of the run alone, without the text that follows it; 0 means no
    // match.
    EXPECT_EQ(t.Match(base + ",\"more\":1", first), base.size());
    EXPECT_EQ(first, 41);
    const std::string big = std::to_string(INT_MAX);
    struct Case {
        const char* what;
        std::string text;
    } refused[] = {
        {"ids not following", R"([{"$id":"41","Name":"bolt"},{"$id":"43","Name":"nut"}])"},
        {"a leading zero", R"([{"$id":"041","Name":"bolt"},{"$id":"42","Name":"nut"}])"},
        {"a signed id", R"([{"$id":"-1","Name":"bolt"},{"$id":"0","Name":"nut"}])"},
        {"white space", R"([{"$id":"41", "Name":"bolt"},{"$id":"42","Name":"nut"}])"},
        {"another value", R"([{"$id":"41","Name":"bolts"},{"$id":"42","Name":"nut"}])"},
        {"cut short", R"([{"$id":"41","Name":"bolt"},{"$id":"42","Na)"},
        {"ids past the largest", "[{\"$id\":\"" + big + "\",\"Name\":\"bolt\"},{\"$id\":\"1\",\"Name\":\"nut\"}]"},
    };
    for (const Case& c : refused) EXPECT_EQ(t.Match(c.text, first), 0u) << c.what;
    // White space around the run as a whole does not matter.
    auto spaced = Deserialize<Depot>(
        "{\"Crates\":[{\"Items\" : [{\"$id\":\"3\",\"Name\":\"bolt\"},{\"$id\":\"4\",\"Name\":\"nut\"}]\n "
        ",\"Pick\":{\"$ref\":\"4\"}}]}");
    ASSERT_TRUE(spaced);
    ASSERT_EQ(spaced->Crates.size(), 1u);
    ASSERT_TRUE(spaced->Crates[0]->Pick);
    EXPECT_EQ(spaced->Crates[0]->Pick->Name, "nut");
    EXPECT_EQ(spaced->Crates[0]->makes, 1);
    // A document with such a run reads it item by item.
    const std::string doc = R"({"Crates":[{"Items":[{"$id":"041","Name":"bolt"},{"$id":"42","Name":"nut"}]}]})";
    auto back = Deserialize<Depot>(doc);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Crates.size(), 1u);
    // The leading zero keeps the template from matching, so the list codec made both items and
    // MakeItems had no part in it.
    EXPECT_FALSE(back->Crates[0]->Items.unmade);
    EXPECT_EQ(back->Crates[0]->Items.made.size(), 2u);
}

TEST_F(ObjectTemplates, ARunWithFarIdsIsMadeWhenOneOfThemIsNamed) {
    for (const char* first : {"70000000", "999999990"}) {
        const int id = std::atoi(first);
        // The reference names the second item, first id plus one, so the lookup must work inside
        // the run and not just at its start.
        const std::string doc = "{\"$id\":\"1\",\"Crates\":[{\"$id\":\"2\",\"Items\":[{\"$id\":\"" +
                                std::string(first) + "\",\"Name\":\"bolt\"},{\"$id\":\"" + std::to_string(id + 1) +
                                "\",\"Name\":\"nut\"}]}],\"Pick\":{\"$ref\":\"" + std::to_string(id + 1) + "\"}}";
        auto back = Deserialize<Depot>(doc);
        ASSERT_TRUE(back) << doc;
        ASSERT_EQ(back->Crates.size(), 1u);
        EXPECT_EQ(back->Crates[0]->makes, 1) << first;
        ASSERT_TRUE(back->Pick) << first;
        EXPECT_EQ(back->Pick, back->Crates[0]->Items.made[1]) << first;
    }
}
