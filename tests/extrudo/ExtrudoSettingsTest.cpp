// Events and flags of the two extruded-text settings records.
#include "props/text/extrudo/ExtrudoLayoutParameter.h"
#include "props/text/extrudo/ExtrudoMeshParameter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Halvane::Extrudo;

namespace {
template <typename Record>
void ClearFlags(Record& r) {
    r.CheckClearRebuild();
    r.CheckClearModified();
}
} // namespace

TEST(ExtrudoSettings, DefaultsAndFreshFlags) {
    ExtrudoLayoutParameter l;
    EXPECT_TRUE(l.IsHorizontal());
    EXPECT_EQ(l.Major(), Align::Base);
    EXPECT_EQ(l.Size(), 1.0f);
    EXPECT_EQ(l.Spacing(), 1.0f);
    EXPECT_EQ(l.EndRadius(), 180.0f);
    EXPECT_EQ(l.CircleRadius(), 10.0f);
    ASSERT_TRUE(l.CurveXY());
    EXPECT_EQ(l.CurveXY()->Length(), 2);
    EXPECT_EQ(l.CurveXY()->Evaluate(0.5f), 0.0f);
    EXPECT_TRUE(l.IsModified());
    EXPECT_TRUE(l.CheckClearRebuild());
    EXPECT_FALSE(l.IsModified()) << "a rebuild clears both flags";

    ExtrudoMeshParameter m;
    EXPECT_EQ(m.Resolution(), 0.01f);
    EXPECT_EQ(m.Text(), u"Extrudo");
    EXPECT_FALSE(m.BevelProfile());
    EXPECT_TRUE(m.CheckClearModified());
    EXPECT_FALSE(m.CheckClearModified());
    EXPECT_TRUE(m.CheckClearRebuild()) << "clearing modified leaves the rebuild request";
}

TEST(ExtrudoSettings, SizeAssignmentRequestsRebuildOnlyWhenChanged) {
    ExtrudoLayoutParameter l;
    ClearFlags(l);
    std::vector<float> seen;
    l.SizeChanged.Add([&](ExtrudoLayoutParameter& sender, const GenericEventArgs<float>& e) {
        EXPECT_EQ(&sender, &l);
        seen.push_back(e.Value());
    });
    l.SetSize(1);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(l.IsModified());
    EXPECT_FALSE(l.IsRebuildRequested());
    l.SetSize(2);
    EXPECT_EQ(seen, std::vector<float>{2});
    EXPECT_FALSE(l.IsModified()) << "size leaves modified alone";
    EXPECT_TRUE(l.IsRebuildRequested());
}

TEST(ExtrudoSettings, IsHorizontalMarksModifiedEvenWhenEqual) {
    ExtrudoLayoutParameter l;
    ClearFlags(l);
    int events = 0;
    l.IsHorizontalLayoutChanged.Add([&](auto&, const auto&) { ++events; });
    l.SetIsHorizontal(true);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(l.CheckClearModified());
    l.SetIsHorizontal(false);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(l.CheckClearModified());
    l.ForceUpdate();
    EXPECT_TRUE(l.IsModified());
}

TEST(ExtrudoSettings, HandlersRunInOrderAndCanBeRemoved) {
    ExtrudoLayoutParameter l;
    std::string order;
    const int a = l.MajorChanged.Add([&](auto&, const auto& e) { order += "a" + std::to_string(int(e.Value())); });
    l.MajorChanged.Add([&](auto&, const auto&) { order += "b"; });
    l.SetMajor(Align::Center);
    l.MajorChanged.Remove(a);
    l.SetMajor(Align::End);
    l.SetMajor(Align::End);
    EXPECT_EQ(order, "a2bb");
}

TEST(ExtrudoSettings, CurvesAndAnglesFollowTheirRules) {
    ExtrudoLayoutParameter l;
    ClearFlags(l);
    l.SetCurveXZ(l.CurveXZ()); // every assignment marks modified
    EXPECT_TRUE(l.CheckClearModified());
    l.SetCurveRadius(l.CurveRadius()); // the same curve object: nothing
    EXPECT_FALSE(l.IsModified());
    l.SetCurveRadius(std::make_shared<FloatCurve>(FloatCurve::FlatZero()));
    EXPECT_TRUE(l.CheckClearModified());
    l.SetStartRadius(0);
    EXPECT_FALSE(l.IsModified());
    l.SetEndRadius(360);
    EXPECT_TRUE(l.IsModified());
    EXPECT_EQ(l.EndRadius(), 360.0f);
}

TEST(ExtrudoSettings, DepthAndBevelClampAtZero) {
    ExtrudoMeshParameter m;
    ClearFlags(m);
    int events = 0;
    m.DepthChanged.Add([&](auto& sender, const auto& e) {
        ++events;
        EXPECT_EQ(sender.Depth(), 0.0f) << "the event runs before the value is stored";
        EXPECT_EQ(e.Value(), 0.5f);
    });
    m.SetDepth(-1);
    EXPECT_EQ(m.Depth(), 0.0f);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(m.IsModified());
    m.SetDepth(0.5f);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(m.CheckClearModified());
    m.SetBevel(-3);
    EXPECT_EQ(m.Bevel(), 0.0f);
    EXPECT_FALSE(m.IsModified());
}

TEST(ExtrudoSettings, FontNameAlwaysRequestsRebuild) {
    ExtrudoMeshParameter m;
    ClearFlags(m);
    int events = 0;
    m.FontNameChanged.Add([&](auto&, const GenericEventArgs<std::string>& e) {
        ++events;
        EXPECT_EQ(e.Value(), "Roboto.ttf");
    });
    m.SetFontName("Roboto.ttf");
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(m.CheckClearRebuild());
    m.SetFontName("Roboto.ttf");
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(m.CheckClearRebuild()) << "the same name still asks for a rebuild";
    m.SetResolution(0.01f);
    EXPECT_FALSE(m.IsRebuildRequested());
    m.SetResolution(0.02f);
    EXPECT_TRUE(m.IsRebuildRequested());
}

TEST(ExtrudoSettings, TextAndToggles) {
    ExtrudoMeshParameter m;
    ClearFlags(m);
    m.SetText(u"Extrudo");
    EXPECT_FALSE(m.IsModified());
    m.SetText(u"extrudo");
    EXPECT_TRUE(m.CheckClearModified());
    bool seen = false;
    m.HasBackfaceChanged.Add([&](auto& sender, const auto& e) { seen = e.Value() && sender.HasBackface(); });
    m.SetHasBackface(true);
    EXPECT_TRUE(seen) << "the back-face event runs after the value is stored";
    m.SetBevelStyle(BevelStyle::Step);
    EXPECT_EQ(m.BevelStyle(), BevelStyle::Step);
}

TEST(FloatCurve, HermiteSegmentsAndKeys) {
    FloatCurve c({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f); // smooth step with flat tangents
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 1.0f);
    FloatCurve linear({{0, 0, 1, 1}, {1, 1, 1, 1}});
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.25f);
    EXPECT_EQ(c.AddKey(0.5f, 3), 1);
    EXPECT_EQ(c.AddKey(0.5f, 4), -1);
    EXPECT_EQ(c.Length(), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 3.0f);
}

namespace {
// The class of a pointer to member.
template <class T>
struct ClassOf;
template <class C, class M>
struct ClassOf<M C::*> {
    using type = C;
};
} // namespace

// Each event's handlers see the value its setting promises: the old one for the mesh settings
// that raise before storing, the new one for the rest. `stored` is the getter read inside the
// handler; `flagged` whether the record was already marked modified then.
TEST(ExtrudoSettings, EachEventRunsOnTheSideOfTheStoreItsSettingFixes) {
    struct Seen {
        bool newValue = false;
        bool flagged = false;
        int events = 0;
    };
    struct Case {
        const char* name;
        bool seesNew;
        bool flaggedFirst;
        std::function<Seen()> run;
    };
    // `set` to `value` on a fresh record of the class the event belongs to, the event watched.
    auto setting = [](auto event, auto get, auto set, auto value) {
        return [=]() {
            using Record = typename ClassOf<decltype(event)>::type;
            Record record;
            ClearFlags(record);
            Seen seen;
            (record.*event).Add([&](Record& r, const auto&) {
                ++seen.events;
                seen.newValue = (r.*get)() == value;
                seen.flagged = r.IsModified();
            });
            (record.*set)(value);
            return seen;
        };
    };
    using M = ExtrudoMeshParameter;
    using L = ExtrudoLayoutParameter;
    const Case cases[] = {
        {"Depth", false, false, setting(&M::DepthChanged, &M::Depth, &M::SetDepth, 0.5f)},
        {"Bevel", false, false, setting(&M::BevelChanged, &M::Bevel, &M::SetBevel, 0.2f)},
        {"BevelStyle", false, false,
         setting(&M::BevelStyleChanged, &M::BevelStyle, &M::SetBevelStyle, BevelStyle::Step)},
        {"UseFaceUVs", false, false, setting(&M::UseFaceUVsChanged, &M::UseFaceUVs, &M::SetUseFaceUVs, true)},
        {"Resolution", true, false, setting(&M::ResolutionChanged, &M::Resolution, &M::SetResolution, 0.5f)},
        {"HasBackface", true, false, setting(&M::HasBackfaceChanged, &M::HasBackface, &M::SetHasBackface, true)},
        {"GenerateTangents", true, false,
         setting(&M::GenerateTangentsChanged, &M::GenerateTangents, &M::SetGenerateTangents, true)},
        {"IsHorizontal", true, false,
         setting(&L::IsHorizontalLayoutChanged, &L::IsHorizontal, &L::SetIsHorizontal, false)},
        {"Major", true, true, setting(&L::MajorChanged, &L::Major, &L::SetMajor, Align::End)},
        {"Minor", true, false, setting(&L::MinorChanged, &L::Minor, &L::SetMinor, Align::End)},
        {"Size", true, false, setting(&L::SizeChanged, &L::Size, &L::SetSize, 2.0f)},
        {"Spacing", true, false, setting(&L::LineSpacingChanged, &L::Spacing, &L::SetSpacing, 2.0f)},
        {"GlyphSpacing", true, false, setting(&L::GlyphSpacingChanged, &L::GlyphSpacing, &L::SetGlyphSpacing, 2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = c.run();
        EXPECT_EQ(seen.events, 1);
        EXPECT_EQ(seen.newValue, c.seesNew);
        EXPECT_EQ(seen.flagged, c.flaggedFirst);
    }
}
