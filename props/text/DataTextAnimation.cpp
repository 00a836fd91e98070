/*
 * Defines the parameters of a per-character text animation, manages its user-added entries and
 * steps those entries through the text each frame. UpdateAnimations reads the settings the entries
 * share and passes each enabled entry, with its own delay taken off the evolution, to
 * UpdateAnimation. That reads the entry into a StepSettings, gets an order and a progress per
 * letter, word or line from GroupOrder, and calls UpdateCharacters group by group. Entries work
 * one after another on the same TextInfo, so their list order matters and the layout must be fresh
 * before each frame's call.
 */
#include "props/text/DataTextAnimation.h"

#include "core/Extension.h"
#include "engine/textmesh/TextMesh.h"
#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ParamTable.h"
#include "props/text/TextChangeRows.h"
#include "ops/DataUpdater.h"
#include "props/text/SubtractiveRandom.h"
#include "props/text/TextParamRead.h"

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTextAnimation, "Quorvel.Data.DataTextAnimation", NData) {
    b.Field("AddedDynamic", &DataTextAnimation::AddedDynamic);
}

namespace {

// The position in this list is the value "_interpolation_type" stores, and BuildEntry's conditions
// count on it: 1 to 10 (Sine to Elastic) show an ease type, 8 to 11 (Back to Pulse) show a
// strength. Inserting or reordering curves changes the meaning of stored values and breaks those
// conditions.
const std::vector<std::string> kCurves = {"Linear|Icon:linear",          "Sine|Icon:interp_1",
                                          "Quadratic|Icon:interp_2",     "Cubic|Icon:interp_3",
                                          "Quartic|Icon:interp_4",       "Quintic|Icon:interp_5",
                                          "Exponential|Icon:interp_6",   "Circular|Icon:interp_7",
                                          "Back|Icon:interp_back",       "Bounce|Icon:interp_bounce",
                                          "Elastic|Icon:interp_elastic", "Pulse|Icon:curve_bezier"};

// Fills one entry with its rows under the path "_animation_list/" plus the entry's name, so the
// name must be set before this runs and should differ between entries.
void BuildEntry(NData& prop, const std::shared_ptr<PList>& entry) {
    ParamTable t(prop, entry, "_animation_list/" + entry->Name);
    // Positions in the "_type" choice below: 0 to 4 are position, scale, rotation, skew and
    // gradient, 5 is random colour and 6 random text. Curves and wiggles show for 0 to 4 only.
    const Indices vertexKinds{0, 1, 2, 3, 4}, allButText{0, 1, 2, 3, 4, 5}, wiggling{1, 2, 3};
    t.Choice("_type", 4, {"_Position", "_Scale", "_Rotation", "_Skew", "_Gradient", "_RandomColor", "_RandomText"});
    t.Choice("_base_on", 0, {"_letters", "_words", "_lines2"});
    t.Float("_delay", 0, 0, 1).AboveZero();
    t.Choice("_interpolation_type", 0, kCurves).ShownWhen("_type", vertexKinds).Brightness(1.1f);
    t.Choice("_ease_type", 1, {"_EaseIn", "_EaseOut", "_EaseInOut"})
        .ShownWhen("_interpolation_type", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        .Brightness(1.1f);
    t.Float("_strength", 1, 0, 4).AboveZero().ShownWhen("_interpolation_type", {8, 9, 10, 11}).Brightness(1.1f);
    AddCharacterChangeRows(t);
    t.Float("_duration", 0.9f, 0, 1).Clamp().ShownWhen("_type", {6});
    t.Float("_frequency2", 0.6f, 0, 1).Clamp().ShownWhen("_type", {6});
    t.Float("_seed", 0, 0, 10).ShownWhen("_type", allButText);
    t.Float("_randomize", 0, 0, 1).AboveZero().ShownWhen("_type", allButText);
    t.Choice("_wiggle", 0, {"_none", "_perlin_noise", "_sine", "_random"})
        .ShownWhen("_type", vertexKinds)
        .Brightness(1.2f);
    t.Float("_frequency", 1, 0, 5).AboveZero().ShownWhen("_wiggle", wiggling).Brightness(1.2f);
    t.Float("_amplitude", 0.2f, 0, 1).AboveZero().ShownWhen("_wiggle", wiggling).Brightness(1.2f);
    t.Float("_phase", 1, 0, 1).ShownWhen("_wiggle", wiggling).Brightness(1.2f);
    t.Switch("_loop", true).ShownWhen("_wiggle", wiggling).Brightness(1.2f);
}

} // namespace

DataTextAnimation::DataTextAnimation() = default;

DataTextAnimation::DataTextAnimation(Logic::NodeBase* node) : NData(node) {
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
    ParamTable t(*this);
    t.Choice("_direction", 0, {"_forward", "_backward", "_outward", "_inward", "_random"});
    // Shown for direction 4 (random) only. This is the prop's own seed for the play order,
    // separate from the "_seed" row inside each entry.
    t.Float("_seed", 0, 0, 10).SnapToInt().ShownWhen("_direction", {4});
    t.Switch("_use_typewriter", false);
    t.Choice("_effect2", 0, {"_none", "_blur", "_glitch", "_glow"}).Brightness(1.1f);
    t.Float("_start_blur", 1, 0, 2).ShownWhen("_effect2", {1}).Brightness(1.1f);
    t.Float("_end_blur", 0, 0, 2).ShownWhen("_effect2", {1}).Brightness(1.1f);
    t.Float("_start_glitch", 1.4f, 0, 2).ShownWhen("_effect2", {2}).Brightness(1.1f);
    t.Float("_end_glitch", 0, 0, 2).ShownWhen("_effect2", {2}).Brightness(1.1f);
    t.Float("_start_glow", 1, 0, 4).ShownWhen("_effect2", {3}).Brightness(1.1f);
    t.Float("_end_glow", 1.8f, 0, 4).ShownWhen("_effect2", {3}).Brightness(1.1f);
    t.Choice("_apply_on", 0, {"_first_animation", "_last_animation"}).ShownWhen("_effect2", {1, 2, 3}).Brightness(1.1f);
    // The list holds the shared evolution and spacing as well as the entries, so code that walks
    // it has to tell entry lists from plain parameters.
    auto list = t.List("_animation_list");
    list.Self().DynamicOwner().Expanded();
    list.Float("_evolution", 0.3f, 0, 2).AboveZero();
    list.Float("_spacing", -0.5f, -1, 1).Clamp();
}

void DataTextAnimation::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    // The layer pointer is not saved, so it is found again here after loading; it is null when the
    // layer is of another kind.
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
}

// Gives a prop on the same layer with default parameters and no entries; values and AddedDynamic
// are not copied here.
std::shared_ptr<NData> DataTextAnimation::CreateInstanceForClone() const {
    return std::make_shared<DataTextAnimation>(Node);
}

void DataTextAnimation::OnNewDynamicList() {
    auto list = Get<PList>("_animation_list");
    if (!list) return;
    // Counted up before naming, so the first entry is number 1. Deleting never lowers it: after
    // adding three entries and deleting one, the next is number 4 and no number is used twice.
    ++AddedDynamic;
    auto entry = std::make_shared<PList>(Extension::LocString("_animation") + std::to_string(AddedDynamic), "", "",
                                         this);
    entry->DynamicChild = true;
    entry->DynamicChildEnabled = true;
    entry->Expanded = true;
    // The rows are built before the entry joins the list, so the list never holds a half-built
    // entry.
    BuildEntry(*this, entry);
    list->Add(entry);
}

void DataTextAnimation::OnDeleteDynamicList(PList& entry) {
    auto list = Get<PList>("_animation_list");
    if (!list) return;
    // The removal is handed to the updater as an edit of the list. The lambda shares ownership of
    // the list but holds the entry as a bare address, which it compares and never dereferences.
    Ops::DataUpdater::Main().UpdateParamImmediately(
        list,
        [list, target = &entry] {
            // Matches by identity, not by name, and does nothing when the entry is not in the
            // list.
            for (size_t i = 0; i < list->List.size(); ++i)
                if (list->List[i].get() == target) {
                    list->RemoveAt(i);
                    return;
                }
        },
        true);
}

std::array<glm::vec4, 4> DataTextAnimation::GetGradientColors(const std::array<glm::vec4, 4>& vg) {
    return {vg[2], vg[0], vg[1], vg[3]};
}

// Progress at position i works out as e * n - i * (1 + s), where 0 to 1 is a group's own run. With
// n = 4, e = 0.3 and s = -0.5 it gives 1.2, 0.7, 0.2 and -0.3: one group finished, two running,
// one waiting. Spacing -1 runs all groups together, 0 one after another, and 1 leaves a pause of
// one group's length between them. The two output vectors stay the same length.
void DataTextAnimation::GroupOrder(int direction, int n, float e, float s, float seed, std::vector<int>& order,
                                   std::vector<float>& progress) {
    order.clear();
    progress.clear();
    if (n < 1) return;
    const float fn = static_cast<float>(n);
    const float w = 1.0f / fn, d = w * std::clamp(s, -1.0f, 1.0f);
    for (int i = 0; i < n; ++i) {
        order.push_back(i);
        progress.push_back((e - (static_cast<float>(i) / fn + d * static_cast<float>(i))) / w);
    }
    switch (direction) {
    // Only the order is reversed; progress still falls from the front, so the last group leads.
    case 1: std::reverse(order.begin(), order.end()); break;
    case 2: { // outward: the middle first, then pairs towards both ends
        const int h = n / 2;
        order = {h};
        progress = {e * fn};
        // An even count has two middle groups that start together: for n = 4, groups 2 and 1.
        if (n % 2 == 0) order.push_back(h - 1), progress.push_back(e * fn);
        if (n >= 2) {
            const int bound = n <= 3 ? 1 : h;
            const float c = static_cast<float>(h + n % 2);
            for (int k = 1; k <= bound; ++k) {
                const float fk = static_cast<float>(k);
                // Each step outward plays a pair, hence the doubled spacing.
                const float q = (e - (2.0f * d * fk + fk / c)) / w;
                // For n = 5 the order is 2, 1, 3, 0, 4. For n = 4 the last k gives -1 and 4, which
                // the two bounds checks below drop.
                const int left = n % 2 ? h - k : h - k - 1, right = h + k;
                if (left >= 0) order.push_back(left), progress.push_back(q);
                if (right < n) order.push_back(right), progress.push_back(q);
            }
        }
        break;
    }
    case 3: { // inward: both ends first, the middle last
        const int c = (n + 1) / 2;
        order.clear();
        progress.clear();
        for (int k = 0; k < c; ++k) {
            const float fk = static_cast<float>(k);
            const float q = (e - (fk / static_cast<float>(c) + 2.0f * d * fk)) / w;
            order.push_back(k), progress.push_back(q);
            // With an odd count the two ends meet in the middle, and this check keeps that group
            // from being listed twice: n = 5 gives 0, 4, 1, 3, 2.
            if (n - 1 - k != k) order.push_back(n - 1 - k), progress.push_back(q);
        }
        break;
    }
    case 4: { // random: a shuffle that is the same on every frame and device for a seed
        // The seed is cut to a whole number, so 3.2 and 3.9 shuffle alike. Progress values stay in
        // place and only the groups change position.
        Text::SubtractiveRandom rng(TruncToInt(seed));
        for (int m = n; m >= 2; --m)
            std::swap(order[static_cast<size_t>(rng.Next(m))], order[static_cast<size_t>(m - 1)]);
        break;
    }
    default: break;
    }
}

void DataTextAnimation::UpdateAnimations(const Engine::TextMesh& text, Engine::TextInfo& textInfo,
                                         std::vector<Text::TextPipe>& pipes) {
    pipes.clear();
    auto list = Get<PList>("_animation_list");
    if (!list) return;
    auto* layer = Layer();
    const float time = layer ? layer->CCurTime : 0.0f;
    const float e = Text::FloatIn(*list, "_evolution", time, 0.3f);
    const float s = Text::FloatIn(*list, "_spacing", time, -0.5f);
    const bool typewriter = Text::SwitchAt(*this, "_use_typewriter", time, false);
    const int direction = Text::IntAt(*this, "_direction", time, 0);

    // Typewriter mode clears the vertex colours of every quad first. This has to come before the
    // entries run, or it would wipe the colours they write.
    if (typewriter)
        for (int i = 0; i < textInfo.characterCount; ++i) {
            int v0 = 0;
            if (auto* mesh = textInfo.Quad(i, v0))
                for (int k = 0; k < 4; ++k) mesh->colors32[static_cast<size_t>(v0 + k)] = glm::u8vec4(0);
        }
    const auto cols = GetGradientColors(text.colorGradient);
    bool first = true;
    for (const auto& child : list->List) {
        auto entry = std::dynamic_pointer_cast<PList>(child);
        // The cast also skips the evolution and spacing parameters that share this list.
        if (!entry || !entry->DynamicChildEnabled) continue;
        const float delay = Text::FloatIn(*entry, "_delay", time, 0.0f);
        // Added before the entry runs, so an enabled entry has a record even when it finds no
        // groups. Records therefore count enabled entries and do not match list positions.
        pipes.emplace_back();
        // The delay shifts the whole entry: evolution 0.5 with delay 0.2 plays as 0.3. Disabled
        // entries do not use up the first flag.
        UpdateAnimation(first, *entry, cols, direction, typewriter, e - delay, s, textInfo, pipes.back(), time);
        first = false;
    }
}

void DataTextAnimation::UpdateAnimation(bool first, const PList& anim, const std::array<glm::vec4, 4>& cols,
                                        int direction, bool typewriter, float evolution, float spacing,
                                        Engine::TextInfo& textInfo, Text::TextPipe& pipe, float time) const {
    StepSettings st;
    st.first = first;
    st.typewriter = typewriter;
    st.cols = cols;
    st.type = Text::IntIn(anim, "_type", time, 4);
    // Parameter keys per kind: axis, pivot, start, end. Position has no pivot, so its key is empty
    // and never read.
    const char* kinds[4][4] = {{"_axis_pos", "", "_start_pos", "_end_pos"},
                               {"_axis_scale", "_pivot_scale", "_start_scale", "_end_scale"},
                               {"_axis_rot", "_pivot_rot", "_start_rot", "_end_rot"},
                               {"_axis_skew", "_pivot_skew", "_start_skew", "_end_skew"}};
    const float defaults[4][4] = {{1, 0, -1, 0}, {2, 0, 0, 1}, {2, 0, 90, 0}, {1, 0, 0, 1}};
    // Gradient, random colour, random text and out-of-range types share the skew row, which keeps
    // the table index valid.
    const int kind = st.type >= 0 && st.type <= 2 ? st.type : 3;
    st.axis = Text::IntIn(anim, kinds[kind][0], time, static_cast<int>(defaults[kind][0]));
    st.pivot = kind == 0 ? 0 : Text::IntIn(anim, kinds[kind][1], time, 0);
    st.start = Text::FloatIn(anim, kinds[kind][2], time, defaults[kind][2]);
    st.end = Text::FloatIn(anim, kinds[kind][3], time, defaults[kind][3]);
    st.startColor = Text::ColorIn(anim, "_start_color", time, glm::vec4(0.0f));
    st.endColor = Text::ColorIn(anim, "_end_color", time, glm::vec4(1.0f));
    st.randomColors.fill(glm::vec4(1.0f));
    if (anim.ContainsKey("_color1"))
        for (int k = 0; k < 4; ++k)
            st.randomColors[static_cast<size_t>(k)] = Text::ColorIn(anim, "_color" + std::to_string(k + 1), time,
                                                                    glm::vec4(1.0f));

    const int baseOn = Text::IntIn(anim, "_base_on", time, 0);
    st.randomize = Text::FloatIn(anim, "_randomize", time, 0.0f);
    st.seed = Text::FloatIn(anim, "_seed", time, 0.0f);
    st.interp = Text::IntIn(anim, "_interpolation_type", time, 0);
    st.ease = Text::IntIn(anim, "_ease_type", time, 1);
    st.strength = Text::FloatIn(anim, "_strength", time, 1.0f);
    st.wiggleType = Text::IntIn(anim, "_wiggle", time, 0);
    if (st.wiggleType != 0) {
        st.frequency = Text::FloatIn(anim, "_frequency", time, 1.0f);
        // The slider value is scaled down, so the default 0.2 becomes 0.08.
        st.amplitude = Text::FloatIn(anim, "_amplitude", time, 0.2f) * 0.4f;
        st.phase = Text::FloatIn(anim, "_phase", time, 1.0f);
        st.loop = Text::SwitchIn(anim, "_loop", time, true);
    }

    // Groups: every character record for letters; the visible characters of a word or line.
    const auto& words = textInfo.wordInfo;
    const auto& lines = textInfo.lineInfo;
    const int n = baseOn == 0   ? textInfo.characterCount
                  : baseOn == 1 ? static_cast<int>(words.size())
                                : static_cast<int>(lines.size());
    if (n < 1) return;
    // In letter mode a group is one record, visible or not, so spaces take a turn in the stagger.
    // Word and line ranges include their last index and are cut to the existing records; one
    // without visible characters gives an empty group that still keeps its turn.
    auto groupChars = [&](int g) {
        std::vector<int> chars;
        if (baseOn == 0) {
            if (g < static_cast<int>(textInfo.characterInfo.size())) chars.push_back(g);
            return chars;
        }
        const auto range = baseOn == 1 ? std::pair(words[static_cast<size_t>(g)].firstCharacterIndex,
                                                   words[static_cast<size_t>(g)].lastCharacterIndex)
                                       : std::pair(lines[static_cast<size_t>(g)].firstCharacterIndex,
                                                   lines[static_cast<size_t>(g)].lastCharacterIndex);
        const int last = std::min(range.second, static_cast<int>(textInfo.characterInfo.size()) - 1);
        for (int i = std::max(0, range.first); i <= last; ++i)
            if (textInfo.characterInfo[static_cast<size_t>(i)].isVisible) chars.push_back(i);
        return chars;
    };

    std::vector<int> order;
    std::vector<float> progress;
    // Uses the prop's seed, not the entry's, so entries with equal group counts shuffle alike.
    GroupOrder(direction, n, evolution, spacing, Text::FloatAt(*this, "_seed", time, 0.0f), order, progress);
    const bool hasDuration = anim.ContainsKey("_duration");
    // An entry without the key gets duration 0 and speed 1, not the row defaults of 0.9 and 0.6.
    st.duration = hasDuration ? Text::FloatIn(anim, "_duration", time, 0.9f) : 0.0f;
    st.speed = hasDuration ? Text::FloatIn(anim, "_frequency2", time, 0.6f) : 1.0f;
    for (size_t k = 0; k < order.size(); ++k) {
        const int g = order[k];
        const float p = progress[k];
        const std::vector<int> chars = groupChars(g);
        // Only groups in mid-run are recorded. CurChars and CurPs grow together, and a character
        // already present keeps its first progress. The visibility test matters for letters, whose
        // groups are not filtered.
        if (p >= 0.0f && p <= 1.0f)
            for (int c : chars)
                if (textInfo.characterInfo[static_cast<size_t>(c)].isVisible &&
                    std::find(pipe.CurChars.begin(), pipe.CurChars.end(), c) == pipe.CurChars.end()) {
                    pipe.CurChars.push_back(c);
                    pipe.CurPs.push_back(p);
                }
        // Waiting and finished groups are stepped too, with progress below 0 or above 1, so
        // UpdateCharacters must cope with both.
        UpdateCharacters(st, textInfo, chars, g, p, pipe);
    }
}

} // namespace Quorvel::Data
