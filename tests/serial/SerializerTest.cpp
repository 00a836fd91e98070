#include "Fixtures.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace QvTest;
using namespace Engine::Serial;

namespace {

// Every case may name the fixture classes before writing one.
class Serializer : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the types stay registered for the tests that
    // follow.
    static void SetUpTestSuite() { RegisterTypes(); }
};

// Collects engine error lines for the duration of a test.
struct ErrorLog {
    std::vector<std::string> lines;
    int id;
    ErrorLog() {
        // The listener holds a pointer to this object, so an ErrorLog must stay where it was made
        // and must not be copied.
        id = Engine::Log::AddListener([this](Engine::LogType t, std::string_view m, std::string_view) {
            // The message arrives as a view, so its text is copied into a string that can be
            // examined after the callback returns.
            if (t == Engine::LogType::Error) lines.emplace_back(m);
        });
    }
    // The listener is removed before lines is destroyed, so later messages cannot reach a dead
    // vector.
    ~ErrorLog() { Engine::Log::RemoveListener(id); }
    bool Has(std::string_view part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// A weight of 1 equals the default and is therefore absent from written text.
std::shared_ptr<Item> MakeItem(std::string name, float w) {
    auto i = std::make_shared<Item>();
    i->Name = std::move(name);
    i->Weight = w;
    return i;
}

} // namespace

TEST_F(Serializer, WritesIdFirstTypeOnlyWhereTheClassDiffersAndPropertiesLast) {
    Shelf shelf;
    shelf.Items.push_back(MakeItem("a", 0.5f));
    auto tool = std::make_shared<Tool>();
    tool->Name = "t";
    tool->Uses = 3;
    shelf.Items.push_back(tool);
    shelf.Count = 2;
    shelf.Ints = {1, -2};
    // Members holding what the constructor gives are left out ("Weight":1, "F":0, ...); objects
    // keep their "$id" even when empty.
    EXPECT_EQ(Serialize(shelf), R"({"$id":"1","Items":[{"$id":"2","Name":"a","Weight":0.5},)"
                                R"({"$id":"3","$type":"Test.Tool, Assembly-CSharp","Name":"t","Uses":3}],)"
                                R"("ByKey":{"$id":"4"},"Count":2,"Ints":[1,-2],"Twice":4})");

    // A derived root's own fields still come before the base's properties.
    ToolShelf ts;
    ts.Locked = true;
    // The declared root type is Shelf while the object is a ToolShelf, so the root has to name its
    // class as well.
    std::string text = Serialize(static_cast<const Object&>(ts), Shelf::StaticType());
    EXPECT_EQ(text.find(R"({"$id":"1","$type":"Test.ToolShelf, Assembly-CSharp",)"), 0u) << text;
    EXPECT_LT(text.find("\"Locked\""), text.find("\"Twice\""));
}

TEST_F(Serializer, SharedAndBackReferencesRoundTripAsOneObject) {
    auto shelf = std::make_shared<Shelf>();
    auto item = MakeItem("shared", 2);
    item->Owner = shelf.get();
    // One item fills two list places, the favourite and a map entry. It is written in full at the
    // first, as id 2, and as a reference afterwards.
    shelf->Items = {item, item};
    shelf->Favourite = item;
    shelf->ByKey.set("k", item);
    std::string text = Serialize(*shelf);
    EXPECT_NE(text.find(R"("Owner":{"$ref":"1"})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("Favourite":{"$ref":"2"})"), std::string::npos) << text;

    auto back = Deserialize<Shelf>(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Items.size(), 2u);
    // These compare pointers, so equal copies would not pass.
    EXPECT_EQ(back->Items[0], back->Items[1]);
    EXPECT_EQ(back->Favourite, back->Items[0]);
    EXPECT_EQ(*back->ByKey.get("k"), back->Items[0]);
    // The back reference must lead to the new shelf, not to the one that was written.
    EXPECT_EQ(back->Items[0]->Owner, back.get());
    EXPECT_EQ(back->Items[0]->Name, "shared");
    // Writing the result again gives the same ids, because the objects are met in the same order.
    EXPECT_EQ(Serialize(*back), text);
}

TEST_F(Serializer, BackReferenceNotYetWrittenIsWrittenInFullAndClearedWhenItsTargetDies) {
    // A preset writes a prop alone: its owner appears in full, the owner's list refers back.
    auto shelf = std::make_shared<Shelf>();
    auto item = MakeItem("solo", 1);
    item->Owner = shelf.get();
    shelf->Items = {item};
    // The shelf has no id yet when Owner is reached, so it is written there in full as id 2. Its
    // list then finds the item already written as 1.
    std::string text = Serialize(*item);
    EXPECT_EQ(text.rfind(R"({"$id":"1","Name":"solo","Owner":{"$id":"2","Items":[{"$ref":"1"}])", 0), 0u) << text;

    auto back = Deserialize<Item>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, "solo");
    // Nothing but the read owned the embedded shelf, so the back reference must not dangle.
    EXPECT_EQ(back->Owner, nullptr);
}

TEST_F(Serializer, NullsAreOmittedAndReadBackAsNull) {
    Shelf shelf;
    shelf.Note = std::nullopt;
    std::string text = Serialize(shelf);
    for (const char* absent : {"\"Note\"", "\"Ver\"", "\"Favourite\"", "\"Spare\""})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    // An empty string is a value and is written, unlike an absent one.
    shelf.Note = "";
    shelf.Ver = Version(2, 1, 0);
    text = Serialize(shelf);
    EXPECT_NE(text.find(R"("Note":"","Ver":"2.1.0")"), std::string::npos) << text;

    // A member given as null reads the same as one left out.
    auto back = Deserialize<Shelf>(R"({"Note":null,"Favourite":null,"Ver":"1.8.1"})");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->Note.has_value());
    EXPECT_EQ(back->Favourite, nullptr);
    EXPECT_EQ(back->Ver, Version(1, 8, 1));
}

TEST_F(Serializer, UnknownMembersAreIgnoredAndMembersApplyInDocumentOrder) {
    ErrorLog log;
    // "count2" shows that a name must match completely: it neither changes Count nor raises an
    // error.
    auto back = Deserialize<Shelf>(R"({"Mystery":{"deep":[1,2]},"Twice":10,"Count":5,"count2":1})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count, 5);
    EXPECT_EQ(back->CountSeenByProperty, 0); // the property came before Count in the document
    back = Deserialize<Shelf>(R"({"Count":5,"Twice":10})");
    EXPECT_EQ(back->CountSeenByProperty, 5);
    EXPECT_TRUE(log.lines.empty());
    // "$id" and "$type" are honoured wherever they stand in an object.
    auto moved = Deserialize<Shelf>(R"({"Items":[{"Uses":4,"$type":"Test.Tool","$id":"9"},{"$ref":"9"}]})");
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->Items.size(), 2u);
    EXPECT_EQ(moved->Items[0], moved->Items[1]);
    ASSERT_TRUE(std::dynamic_pointer_cast<Tool>(moved->Items[0]));
    EXPECT_EQ(std::static_pointer_cast<Tool>(moved->Items[0])->Uses, 4);
}

TEST_F(Serializer, FloatsRoundTripExactlyInShortestForm) {
    struct Case {
        float value;
        const char* text;
    };
    // Each text is the shortest that reads back to the same float: a third needs eight digits,
    // while 16777216, which is 2 to the 24th, needs no exponent. Negative zero must be written
    // although it compares equal to the default 0. JSON has no literals for the last three values,
    // so they are quoted strings.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-0.0f, "-0.0"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {16777216.0f, "16777216"},
        {0.0085f, "0.0085"},
        {std::numeric_limits<float>::quiet_NaN(), "\"NaN\""},
        {std::numeric_limits<float>::infinity(), "\"Infinity\""},
        {-std::numeric_limits<float>::infinity(), "\"-Infinity\""},
    };
    for (const Case& c : cases) {
        Shelf shelf;
        shelf.F = c.value;
        std::string text = Serialize(shelf);
        // F is the last member written here, so the closing brace proves that no further digits
        // follow.
        EXPECT_NE(text.find(std::string("\"F\":") + c.text + "}"), std::string::npos) << text;
        auto back = Deserialize<Shelf>(text);
        ASSERT_TRUE(back);
        // NaN is unequal even to itself and needs its own check. Comparing bits for the rest tells
        // -0.0 from 0.0, which == would not.
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(back->F));
        else EXPECT_EQ(std::bit_cast<uint32_t>(back->F), std::bit_cast<uint32_t>(c.value)) << c.text;
    }
    // Doubles too, and numbers written as integers or with long digit strings.
    Shelf shelf;
    shelf.D = 0.1;
    EXPECT_NE(Serialize(shelf).find(R"("D":0.1})"), std::string::npos);
    // The long number is the exact value of 0.1f and must round back to it. D accepts a number
    // without a fraction, and the quoted form of infinity works inside a vector too.
    auto back = Deserialize<Shelf>(R"({"F":0.100000001490116119384765625,"D":7,"Pos":{"x":2,"y":"Infinity"}})");
    EXPECT_EQ(back->F, 0.1f);
    EXPECT_EQ(back->D, 7.0);
    EXPECT_EQ(back->Pos.x, 2.0f);
    EXPECT_TRUE(std::isinf(back->Pos.y));
}

TEST_F(Serializer, AFailingMemberIsLoggedAndLeftAtItsDefault) {
    ErrorLog log;
    // F and Pos are valid and stand among the bad members, so they show that one failure does not
    // stop those after it.
    auto back = Deserialize<Shelf>(
        R"({"Count":"many","F":1.5,"Ints":[1,"x",3],"Ver":"two","Kind":2.5,"Note":[1],"Pos":{"x":1,"y":2}})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count, 0);
    EXPECT_EQ(back->F, 1.5f);
    EXPECT_EQ(back->Ints, (std::vector<int>{1, 3})); // the bad element alone is dropped
    EXPECT_FALSE(back->Ver.has_value());
    EXPECT_EQ(back->kind, Kind::Plain);
    EXPECT_FALSE(back->Note.has_value());
    EXPECT_EQ(back->Pos, glm::vec2(1, 2));
    EXPECT_TRUE(log.Has("Test.Shelf.Count"));
    EXPECT_TRUE(log.Has("Test.Shelf.Ver"));
    // One line each for Count, the bad element of Ints, Ver, Kind and Note.
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST_F(Serializer, TypesThatAreUnknownOrDoNotFitTheSlotAreDroppedAndTheLoadGoesOn) {
    struct Case {
        const char* element;
        const char* logPart;
    };
    // Each element fails for a different reason. Test.Shelf is a known type even without the
    // assembly suffix, so its error is about the slot and not about the name.
    const Case cases[] = {
        {R"({"$type":"Test.Nothing, Assembly-CSharp","Name":"x"})", "unknown type"},
        {R"({"$type":"Test.Gadget, Assembly-CSharp","Power":9})", "does not fit"},
        {R"({"$type":"Test.Shelf","Count":1})", "does not fit"},
        {R"({"$ref":"77"})", "unresolved reference"},
        {R"("text")", "expected an object"},
    };
    for (const Case& c : cases) {
        // A new log for each case keeps a message from an earlier one from satisfying the check.
        ErrorLog log;
        // The bad element stands between two good ones, and Count follows the list, so the test
        // sees whether reading resumes both inside and after it.
        std::string doc = std::string(R"({"Items":[{"Name":"first"},)") + c.element +
                          R"(,{"$type":"Test.Tool","Name":"last","Uses":1}],"Count":3})";
        auto back = Deserialize<Shelf>(doc);
        ASSERT_TRUE(back) << c.element;
        ASSERT_EQ(back->Items.size(), 2u) << c.element;
        EXPECT_EQ(back->Items[0]->Name, "first");
        EXPECT_EQ(back->Items[1]->Name, "last");
        EXPECT_EQ(back->Count, 3);
        EXPECT_TRUE(log.Has(c.logPart)) << c.element;
    }
    // A reference to an object of another class is refused like a wrong "$type".
    ErrorLog log;
    // The reference does resolve, but to the shelf itself, which cannot fill an Item slot.
    auto back = Deserialize<Shelf>(R"({"$id":"1","Favourite":{"$ref":"1"},"Count":1})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Favourite, nullptr);
    EXPECT_TRUE(log.Has("not a Test.Item"));
}

TEST_F(Serializer, AbstractSlotsNeedAConcreteTypeAndTheRootMustFit) {
    ErrorLog log;
    // Part has a pure virtual method, so without a "$type" naming a derived class there is nothing
    // to create.
    auto back = Deserialize<Shelf>(R"({"Spare":{"Size":1},"Count":1})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Spare, nullptr);
    EXPECT_TRUE(log.Has("abstract"));

    std::string error;
    // A misfit in a slot only loses that slot, but at the root no result is possible: the call
    // returns null and puts the reason in error.
    EXPECT_EQ(Deserialize<Shelf>(R"({"$type":"Test.Item"})", &error), nullptr);
    EXPECT_NE(error.find("does not fit"), std::string::npos);
    EXPECT_EQ(Deserialize<Shelf>(R"({"Items":[)", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A null document is valid JSON but yields no object.
    EXPECT_EQ(Deserialize<Shelf>("null", &error), nullptr);
    // The root slot accepts a derived class named with or without the assembly.
    auto derived = Deserialize<Shelf>(R"({"$type":"Test.ToolShelf","Locked":true})");
    ASSERT_TRUE(std::dynamic_pointer_cast<ToolShelf>(derived));
    EXPECT_TRUE(std::static_pointer_cast<ToolShelf>(derived)->Locked);
}

TEST_F(Serializer, DeeplyNestedDocumentsAreRefused) {
    // Unlimited recursion over this many brackets could exhaust the stack, so the reader has to
    // give up with an error first.
    std::string deep(100000, '[');
    std::string error;
    EXPECT_EQ(Deserialize<Shelf>(deep, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Objects nested through slots stop at a safe depth with a logged error.
    std::string nested;
    // Each round opens a shelf, its list and an item whose Owner is the next shelf, which makes
    // 300 objects and 450 levels of brackets.
    for (int i = 0; i < 150; ++i) nested += R"({"Items":[{"Owner":)";
    nested += "null";
    for (int i = 0; i < 150; ++i) nested += "}]}";
    ErrorLog log;
    auto back = Deserialize<Shelf>(nested, &error);
    // Unlike the bracket text above, this still returns the outer shelf; the depth limit for
    // objects is reported in the log instead.
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(log.Has("nested too deeply"));
}

TEST_F(Serializer, CloneCopiesTheTreeAndKeepsOutsideBackReferences) {
    auto outside = std::make_shared<Shelf>();
    auto shelf = std::make_shared<Shelf>();
    auto inner = MakeItem("inner", 1);
    inner->Owner = shelf.get();
    auto stray = MakeItem("stray", 2);
    // This owner lies outside the tree being cloned, while that of inner is the root of it.
    stray->Owner = outside.get();
    shelf->Items = {inner, stray};
    shelf->F = 0.3f;

    auto copy = Clone(*shelf);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Items.size(), 2u);
    EXPECT_NE(copy->Items[0], inner);
    // A back reference inside the tree moves to the copy; one that leaves the tree keeps its old
    // target.
    EXPECT_EQ(copy->Items[0]->Owner, copy.get());
    EXPECT_EQ(copy->Items[1]->Owner, outside.get());
    EXPECT_EQ(copy->F, 0.3f);
    EXPECT_TRUE(outside->Items.empty()); // the outside object was not copied into the clone
}

TEST(Version, ParsesComparesAndPrintsDottedText) {
    struct Case {
        const char* text;
        bool valid;
        Version v;
    };
    // Two to four parts are accepted, each a number without a sign. An empty part, as in "2..1",
    // fails the whole text.
    const Case cases[] = {
        {"2.1.0", true, Version(2, 1, 0)},
        {"1.8", true, Version(1, 8)},
        {"7.7.1.3", true, Version(7, 7, 1, 3)},
        {"2", false, {}},
        {"2.1.0.0.0", false, {}},
        {"2..1", false, {}},
        {"a.b", false, {}},
        {"-1.0", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        auto v = Version::Parse(c.text);
        EXPECT_EQ(v.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(*v, c.v);
            // The number of parts is remembered, so "1.8" prints as it was read and not as
            // "1.8.0".
            EXPECT_EQ(v->ToString(), c.text);
        }
    }
    // With equal leading parts the shorter version comes first. Parts compare as numbers, so
    // 2.10.0 is above 2.9.9, where text order would say the reverse.
    EXPECT_LT(Version(1, 8), Version(1, 8, 0));
    EXPECT_LT(Version(1, 8, 1), Version(2, 1, 0));
    EXPECT_LT(Version(2, 0, 9), Version(2, 1, 0));
    EXPECT_GT(Version(2, 10, 0), Version(2, 9, 9));
}

TEST_F(Serializer, OwningReferencesToEnclosingObjectsAreRefused) {
    // A crafted file could make an object own itself; the reference is dropped instead.
    ErrorLog log;
    // Item 3 refers to item 2 while 2 is still being read, which would close a ring of shared
    // pointers that never frees itself. The later references to 3 and 2 come when both are
    // finished and are accepted.
    auto back = Deserialize<Shelf>(
        R"({"$id":"1","Items":[{"$id":"2","Name":"a","Next":{"$id":"3","Name":"b","Next":{"$ref":"2"}}},null,)"
        R"({"$ref":"3"}],"Favourite":{"$ref":"2"}})");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Items.size(), 2u); // the null element is dropped
    EXPECT_EQ(back->Items[0]->Name, "a");
    ASSERT_TRUE(back->Items[0]->Next);
    EXPECT_EQ(back->Items[0]->Next->Next, nullptr);
    EXPECT_EQ(back->Items[1], back->Items[0]->Next); // a finished object may be shared
    EXPECT_EQ(back->Favourite, back->Items[0]);
    EXPECT_TRUE(log.Has("would make an object own itself"));
    // The one line is for the refused reference; the null element is dropped without a message.
    EXPECT_EQ(log.lines.size(), 1u);
    // Back references to enclosing objects stay allowed, and so does an owning reference back
    // to the root from an object reached through a back reference (a preset's embedded layer).
    auto owned = Deserialize<Shelf>(R"({"$id":"1","Items":[{"Owner":{"$ref":"1"}}]})");
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->Items[0]->Owner, owned.get());
    // A second log counts only from here, as the first already holds a line.
    ErrorLog quiet;
    // The item is still being read when the list names it, but Owner is a raw pointer, so no ring
    // of ownership arises.
    auto item = Deserialize<Item>(R"({"$id":"1","Owner":{"$id":"2","Items":[{"$ref":"1"}]}})");
    ASSERT_TRUE(item);
    EXPECT_TRUE(quiet.lines.empty());
}

TEST_F(Serializer, PlainValuesAndListsCanBeDocumentRoots) {
    std::vector<std::shared_ptr<Item>> items = {MakeItem("a", 1), MakeItem("b", 2)};
    items.push_back(items[0]);
    std::string text = SerializeValue(items);
    // The list itself takes no id, so numbering starts with its first item.
    EXPECT_EQ(text, R"([{"$id":"1","Name":"a"},{"$id":"2","Name":"b","Weight":2},{"$ref":"1"}])");
    std::vector<std::shared_ptr<Item>> back;
    ASSERT_TRUE(DeserializeInto(text, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], back[2]);
    EXPECT_EQ(back[1]->Weight, 2);

    std::vector<int> numbers = {7};
    std::string error;
    EXPECT_FALSE(DeserializeInto("{\"a\":1}", numbers, &error));
    // A failed read leaves the target as it was, so the 7 is still there.
    EXPECT_EQ(numbers, std::vector<int>{7});
    EXPECT_NE(error.find("expected a list"), std::string::npos);
    EXPECT_FALSE(DeserializeInto("[1,", numbers));
    float f = 0;
    // A quoted special value is accepted as a whole document when the target is a float.
    ASSERT_TRUE(DeserializeInto("\"-Infinity\"", f));
    EXPECT_TRUE(std::isinf(f) && f < 0);
}

// A cut back into text already handed on cannot be undone: the writer says so, so the caller
// falls back to the whole text. A cut within the tail it keeps is made as usual.
TEST_F(Serializer, AStreamingWriterSaysWhenACutReachesHandedText) {
    struct Collect : JsonSink {
        std::string text;
        void Write(std::string_view part) override { text.append(part); }
    };
    for (size_t values : {10u, 300000u}) {
        Collect sink;
        JsonWriter w;
        w.StreamTo(&sink);
        w.BeginObject();
        w.RawKey("\"Kept\":");
        w.Int(1);
        const auto mark = w.GetMark();
        w.RawKey("\"Cut\":");
        w.BeginArray();
        for (size_t i = 0; i < values; ++i) w.Int(static_cast<int64_t>(i));
        w.EndArray();
        w.Rollback(mark);
        w.EndObject();
        const bool whole = values < 1000;
        EXPECT_EQ(w.Finish(), whole) << values;
        if (whole) EXPECT_EQ(sink.text, R"({"Kept":1})");
    }
}

// Streamed in parts as it is made, the text is the one Serialize gives, for a document of a few
// bytes as for one of megabytes (handed on in many parts, members at their defaults still left out).
TEST_F(Serializer, StreamedTextIsTheWholeText) {
    struct Collect : JsonSink {
        std::string text;
        int parts = 0;
        void Write(std::string_view part) override {
            text.append(part);
            ++parts;
        }
    };
    for (int items : {0, 3, 60000}) {
        Shelf shelf;
        for (int i = 0; i < items; ++i)
            shelf.Items.push_back(MakeItem("item \"" + std::to_string(i) + "\"", i % 2 ? 1.f : 0.25f));
        shelf.Ints.assign(static_cast<size_t>(items), 7);
        shelf.Count = items;
        Collect sink;
        ASSERT_TRUE(SerializeTo(shelf, sink)) << items;
        const std::string whole = Serialize(shelf);
        EXPECT_EQ(sink.text, whole) << items;
        if (items > 10000) {
            EXPECT_GT(whole.size(), 2'000'000u);
            EXPECT_GT(sink.parts, 3);
        }
    }
}
