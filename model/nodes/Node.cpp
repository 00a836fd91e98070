/*
 * Implements the layer tree's shared behaviour: identity, child lists, walks over layers, props
 * and keyframes, repair after reading, render targets, and conversion between world and layer
 * time. A new layer is built in two steps, the typed constructor and then OnConstructed; a layer
 * read from a file is filled through the registered fields and completed by OnFixRef, which
 * restores the parent links that upward walks follow. Most walks recurse into the children before
 * handling the node itself. Time methods take their figures from the node's own time-line record,
 * reached through virtual getters so that other kinds can substitute theirs.
 */
#include "model/nodes/Node.h"

#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/base/Check.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Guid.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/NodeTree.h"
#include "model/nodes/TimeMath.h"
#include "model/nodes/TransformMath.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "model/params/ParamServices.h"
#include "render/IRenderProperty.h"

#include <algorithm>
#include <unordered_set>
#include <cmath>

namespace Quorvel::Logic {

// The typed constructor takes the next value from here, while the reading constructor leaves the
// counter alone. FindByUID goes by UID, not by this number.
std::int32_t Node::SID = 0;

// Run-time state such as Parent, RT and LocalTime is not registered; Parent is put back by
// FixOwnRefs.
QV_SERIAL_REGISTER(Node, "Quorvel.Logic.Node", NodeBase) {
    b.Field("MainMINI", &Node::MainMINI);
    b.Field("Name", &Node::Name);
    b.Field("Hided", &Node::Hided);
    b.Field("Props", &Node::Props).Keep();
    b.Field("SelectedPropId", &Node::SelectedPropId);
    b.Field("BookMarks", &Node::BookMarks);
    b.Field("Color", &Node::Color);
    b.Field("ChildList", &Node::ChildList).Keep();
    b.Field("Type", &Node::Type);
    b.Field("ID", &Node::ID);
    b.Field("Version", &Node::Version);
    b.Field("UIIndex", &Node::UIIndex);
    b.Field("TimeLine", &Node::TimeLine);
    b.Field("UID", &Node::UID);
}

namespace {

// HSV (hue in turns) to RGB, alpha 1.
Data::Color HsvToRgb(float h, float s, float v) {
    // Wraps any hue into one turn: -0.25 becomes 0.75.
    h = h - std::floor(h);
    const float h6 = h * 6.0f;
    // The cap at 5 covers rounding: a tiny negative hue wraps to exactly 1.0, h6 is then 6 and the
    // sector would be 6. Held to 5, f is 1 and q equals p, which gives pure red, the same colour
    // as hue 0.
    const int sector = std::min(5, Engine::SaturateToInt<int>(std::floor(h6)));
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
    }
}

// Children() returns a reference, so a node without a list needs an empty one that outlives the
// call.
const std::vector<Node::NodePtr> kNoChildren;

} // namespace

// ---------------------------------------------------------------- construction and identity

void Node::InitCommon() {
    Name = "Node";
    BookMarks.emplace();
    TimeLine = std::make_shared<Data::DataTimeLine>();
}

// Leaves ChildList and Props absent, so that FixOwnRefs can tell a node whose lists were never
// supplied from one whose lists are empty.
Node::Node() {
    InitCommon();
    if (UID.empty()) UID = NewGuid();
    Destroyed = false;
}

Node::Node(ENode type) {
    InitCommon();
    Type = type;
    // The default name needs the final class; OnConstructed gives it.
    Destroyed = false;
    ChildList.emplace();
    Props.emplace();
    ID = SID++;
    UID = NewGuid();
    Version = Env::DataVersion;
}

// Props must already exist, as the typed constructor ensures. The name is chosen before the node
// joins the tree, so InitName does not count the node itself. The transform goes in at the front.
void Node::OnConstructed() {
    Name = InitName();
    Props->insert(Props->begin(), std::make_shared<Data::DataTransform>(this));
    Color = IsGroup() ? Data::Color::White() : GetNewColor();
}

Node::~Node() = default;

std::string Node::ClassShortName() const { return GetTypeInfo().ShortName(); }

// Counts layers of exactly this class below the project root; a derived class is not counted. With
// none the plain base name is used, with two the name ends in 2. The number is a count and not an
// identity, so a name can repeat after a layer is removed. Without a project root the name is
// empty.
std::string Node::InitName() const {
    if (Type == ENode::Root) return Extension::LocString("_Root");
    const auto& root = OpenProject::Current().Root;
    if (!root) return "";
    std::vector<NodePtr> all;
    root->GetAllChildren(all);
    int count = 0;
    for (const auto& n : all)
        if (n && typeid(*n) == typeid(*this)) ++count;
    std::string base = Extension::LocString("_" + ClassShortName());
    return count == 0 ? base : base + std::to_string(count);
}

// Walks a cycle of 20 hues that keeps filling the gaps: indices 0 to 4 give 0, 0.2 to 0.8, indices
// 5 to 9 the midpoints 0.1 to 0.9, and 10 to 19 the steps 0.05 to 0.95. Index 20 starts again at
// hue 0 and stores 1. The position is kept in the project settings prop; without that prop each
// call gives the same red.
Data::Color Node::GetNewColor() {
    const auto& root = OpenProject::Current().Root;
    auto setting = root ? root->GetProp<Data::DataProjectSetting>() : nullptr;
    int i = setting ? setting->NodeColorIndex : 0;
    float hue = 0.0f;
    if (i >= 0 && i <= 4) hue = 0.2f * static_cast<float>(i);
    else if (i >= 5 && i <= 9) hue = 0.2f * static_cast<float>(i - 5) + 0.1f;
    else if (i >= 10 && i <= 19) hue = 0.1f * static_cast<float>(i - 10) + 0.05f;
    else {
        i = ((i % 20) + 20) % 20;
        hue = 0.0f;
    }
    if (setting) setting->NodeColorIndex = i + 1;
    return HsvToRgb(hue, 1.0f, 0.8f);
}

// Renews the whole subtree, so a UID noted earlier no longer finds these layers through FindByUID.
void Node::ResetUID() {
    for (const auto& c : Children())
        if (c) c->ResetUID();
    UID = NewGuid();
}

// ---------------------------------------------------------------- read-only properties

std::string Node::Path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->Parent) {
        chain.push_back(n);
        // The topmost name in a path is that of the nearest Root node, even if that node has a
        // parent.
        if (n->Type == ENode::Root) break;
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The second test keeps the separator when the top name is empty: "", "A", "B" gives
        // "/A/B".
        if (!path.empty() || it != chain.rbegin()) path += "/";
        path += (*it)->Name;
    }
    return path;
}

bool Node::HidedInHierarchy() const {
    for (const Node* n = this; n; n = n->Parent)
        if (n->Hided) return true;
    return false;
}

bool Node::HideForSoloInHierarchy() const {
    for (const Node* n = this; n; n = n->Parent)
        if (n->HideForSolo) return true;
    return false;
}

int Node::Index() const {
    if (!Parent) return -1;
    const auto& list = Parent->Children();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Position counted from the end of the parent's list: the first of four children gives 3. Index()
// returning a valid position also proves that Parent is set.
int Node::ReveredIndex() const {
    const int i = Index();
    if (i < 0) return -1;
    return static_cast<int>(Parent->Children().size()) - 1 - i;
}

std::vector<Node::NodePtr> Node::ReversedChildList() const {
    const auto& list = Children();
    return {list.rbegin(), list.rend()};
}

const std::vector<Node::PropPtr>& Node::GetPropList() const {
    static const std::vector<PropPtr> none;
    return Props ? *Props : none;
}

const std::vector<Node::NodePtr>& Node::Children() const { return ChildList ? *ChildList : kNoChildren; }

// The walk covers descendants only, so the root's own UID finds nothing. The result is a
// non-owning pointer, valid only while the tree or another owner keeps the layer.
Node* Node::FindByUID(const std::string& uid) {
    if (uid.empty() || !OpenProject::Current().Root) return nullptr;
    std::vector<NodePtr> all;
    OpenProject::Current().Root->GetAllChildren(all);
    for (const auto& n : all)
        if (n->UID == uid) return n.get();
    return nullptr;
}

bool Node::IsGroup() const { return dynamic_cast<const NodeGroup*>(this) != nullptr; }

// ---------------------------------------------------------------- children

bool Node::HasChild(const Node* child) const {
    for (const auto& c : Children())
        if (c.get() == child) return true;
    return false;
}

// The list changes on the main thread and under the tree lock. A child already listed is left
// where it is. The child is not taken out of a former parent's list; the caller must do that, or
// the layer sits in the tree twice and OnFixRef refuses the tree.
void Node::AddChild(const NodePtr& child) {
    QV_ASSERT_MAIN_THREAD();
    if (!child) return;
    std::lock_guard lock(NodeTree::Lock());
    if (!ChildList) ChildList.emplace();
    if (HasChild(child.get())) return;
    ChildList->push_back(child);
    child->Parent = this;
}

void Node::InsertChild(const NodePtr& child, int index) {
    QV_ASSERT_MAIN_THREAD();
    if (!child) return;
    std::lock_guard lock(NodeTree::Lock());
    if (!ChildList) ChildList.emplace();
    if (HasChild(child.get())) return;
    // In a list of three, index 9 appends at 3 and -1 inserts at 0.
    index = std::clamp(index, 0, static_cast<int>(ChildList->size()));
    ChildList->insert(ChildList->begin() + index, child);
    child->Parent = this;
}

// ---------------------------------------------------------------- walks

void Node::GetAllChildren(std::vector<NodePtr>& children, const std::function<bool(const Node&)>& filter) const {
    for (const auto& c : Children()) {
        if (!c) continue;
        // The descent comes before the filter, so a rejected layer still has its descendants
        // collected.
        c->GetAllChildren(children, filter);
        if (!filter || filter(*c)) children.push_back(c);
    }
}

// Searches at any depth, where HasChild looks at direct children only. The recursion has no
// visited list and relies on the tree having no loops.
bool Node::ContainsChild(const Node* child) const {
    for (const auto& c : Children()) {
        if (!c) continue;
        if (c.get() == child || c->ContainsChild(child)) return true;
    }
    return false;
}

// A null root counts as unlinked, and so does the root itself, because ContainsChild tests
// descendants only.
bool Node::UnLinkedFrom(const Node* root) const { return !root || !root->ContainsChild(this); }

// Counts the ancestors below the root: a direct child of the root gives 0, its child 1.
int Node::GetDeep() const {
    int deep = 0;
    for (const Node* p = Parent; p && p->Type != ENode::Root; p = p->Parent) ++deep;
    return Parent ? deep : 0;
}

Node::NodePtr Node::GetMainMININode() const {
    std::vector<NodePtr> all;
    GetAllChildren(all);
    for (const auto& n : all)
        if (n->MainMINI) return n;
    return nullptr;
}

int Node::IndexOfProp(const PropPtr& prop) const {
    if (!Props) return -1;
    auto it = std::find(Props->begin(), Props->end(), prop);
    return it == Props->end() ? -1 : static_cast<int>(it - Props->begin());
}

// Empty entries are passed on as they are, so callers test each prop for null, as GetAllParams
// does.
void Node::GeAllProps(std::vector<PropPtr>& list) const {
    for (const auto& c : Children())
        if (c) c->GeAllProps(list);
    if (Props)
        for (const auto& p : *Props) list.push_back(p);
}

// ---------------------------------------------------------------- props

bool Node::ContainsProp(const Data::NData& prop) const {
    // Compares the exact class, so a prop derived from the class of the given one does not match,
    // unlike GetProp with its default argument.
    if (!Props) return false;
    for (const auto& p : *Props)
        if (p && typeid(*p) == typeid(prop)) return true;
    return false;
}

std::shared_ptr<Data::DataTransform> Node::Transform() const { return GetProp<Data::DataTransform>(); }

std::vector<std::shared_ptr<Data::BaseParam>> Node::GetAllParams(bool includeNested) const {
    std::vector<PropPtr> props;
    GeAllProps(props);
    std::vector<std::shared_ptr<Data::BaseParam>> result;
    for (const auto& p : props) {
        if (!p) continue;
        auto params = p->GetAllParams();
        result.insert(result.end(), params.begin(), params.end());
    }
    if (!includeNested) return result;
    // Gathered apart because appending to result while the loop below walks it would invalidate
    // the iteration. Only one level is followed: parameters nested in a nested one are not added.
    std::vector<std::shared_ptr<Data::BaseParam>> nested;
    auto appendNested = [&nested](const Data::AnimParam& ap) {
        for (const auto& np : ap.NestedParams)
            if (np) nested.push_back(np);
    };
    for (const auto& param : result) {
        if (!param) continue;
        if (auto* group = dynamic_cast<Data::GroupParam*>(param.get())) {
            for (const auto& comp : group->Params)
                if (auto* ap = dynamic_cast<Data::AnimParam*>(comp.get())) appendNested(*ap);
        } else if (auto* ap = dynamic_cast<Data::AnimParam*>(param.get())) {
            appendNested(*ap);
        }
    }
    result.insert(result.end(), nested.begin(), nested.end());
    return result;
}

// Descendants' keys come first, then the node's own. The recursive flag governs the layers
// visited, while deep is handed to each prop.
std::vector<std::shared_ptr<Data::PKeyFrame>> Node::GetAllKeyFrames(bool recursive, bool deep) const {
    std::vector<std::shared_ptr<Data::PKeyFrame>> keys;
    if (recursive)
        for (const auto& c : Children()) {
            if (!c) continue;
            auto sub = c->GetAllKeyFrames(true, deep);
            keys.insert(keys.end(), sub.begin(), sub.end());
        }
    if (Props)
        for (const auto& p : *Props) {
            if (!p) continue;
            auto own = p->GetKeyFrames(deep);
            keys.insert(keys.end(), own.begin(), own.end());
        }
    return keys;
}

// ---------------------------------------------------------------- bookmarks

void Node::GetAllBookMarks(std::vector<std::shared_ptr<Data::BookMark>>& ret) const {
    for (const auto& c : Children())
        if (c) c->GetAllBookMarks(ret);
    if (BookMarks) ret.insert(ret.end(), BookMarks->begin(), BookMarks->end());
}

void Node::RemoveBookMark(const std::shared_ptr<Data::BookMark>& bm) {
    for (const auto& c : Children())
        if (c) c->RemoveBookMark(bm);
    if (BookMarks) std::erase(*BookMarks, bm);
}

void Node::ClearBookMarks() {
    for (const auto& c : Children())
        if (c) c->ClearBookMarks();
    if (BookMarks) BookMarks->clear();
}

// ---------------------------------------------------------------- loading and repair

const std::type_info& Node::PropClass(const Data::NData& p) { return typeid(p); }

namespace {
// The layers one fix-up pass over a tree has reached: a layer reached twice (listed twice, or
// inside itself) would be drawn, edited and freed twice, so the tree is refused.
struct FixPass {
    std::unordered_set<const Node*> seen;
    int depth = 0;
};
// One record per thread, so trees being fixed on two threads at once do not take each other's
// layers for repeats.
thread_local FixPass fixPass;
} // namespace

// The outermost call, at depth 0, starts with an empty set, and the calls for the layers below
// share it. The refusal can return before the depth is raised, since nothing has been counted for
// this call yet.
bool Node::OnFixRef(std::string* error) {
    if (fixPass.depth == 0) fixPass.seen.clear();
    if (!fixPass.seen.insert(this).second) {
        if (error) *error = "layer \"" + Name + "\" is in the tree twice";
        return false;
    }
    // Lowers the depth on every way out, failures included; otherwise the next pass would start
    // with this one's layers still marked as seen.
    struct Depth {
        Depth() { ++fixPass.depth; }
        ~Depth() {
            if (--fixPass.depth == 0) fixPass.seen.clear();
        }
    } depth;
    return FixOwnRefs(error);
}

bool Node::FixOwnRefs(std::string* error) {

    // Checked before anything is changed, because the code below dereferences all three lists.
    if (!ChildList || !Props || !BookMarks) {
        if (error)
            *error = "node \"" + Name + "\" has no " +
                     (!ChildList ? "child list"
                      : !Props   ? "prop list"
                                 : "bookmark list");
        return false;
    }
    bool hasEmpty = false;
    for (const auto& c : *ChildList) {
        if (!c) {
            hasEmpty = true;
            continue;
        }
        // The parent link is set before the child is fixed, so the child's own fix-up can already
        // look upwards. A failure below ends the pass at once and leaves the tree only partly
        // linked.
        c->Parent = this;
        if (!c->OnFixRef(error)) return false;
    }
    // Done after the loop, since erasing inside it would invalidate the iteration.
    if (hasEmpty) std::erase(*ChildList, nullptr);
    // Runs backwards so that an erase shifts only entries already visited. The test before the
    // decrement ends the loop at 0 without the unsigned index wrapping.
    for (size_t i = Props->size(); i-- > 0;) {
        if (!(*Props)[i]) {
            Props->erase(Props->begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        (*Props)[i]->OnFixRef(this);
    }
    // Lets a later Destroy() do its work on this node again.
    Destroyed = false;
    for (const auto& bm : *BookMarks)
        if (bm) bm->FixNode(this);
    // The time-line getters dereference the record without a test, so each fixed node must have
    // one.
    if (!TimeLine) TimeLine = std::make_shared<Data::DataTimeLine>();
    if (UID.empty()) UID = NewGuid();
    return true;
}

// Works on the given parent, not on this node. The lock is taken once for the whole recursion, and
// the parent counts as met from the start, so a copy of it further down is removed.
void Node::RemoveCorruptNode(Node* parent) {
    if (!parent || !parent->ChildList) return;
    std::lock_guard lock(NodeTree::Lock());
    std::unordered_set<const Node*> seen{parent};
    RemoveCorruptChildren(*parent, seen);
}

void Node::RemoveCorruptChildren(Node& parent, std::unordered_set<const Node*>& seen) {
    // Kept: the first place a layer is met in a walk from the top; a layer without its lists goes.
    auto& list = *parent.ChildList;
    for (size_t i = 0; i < list.size();) {
        Node* c = list[i].get();
        // The layer is marked before its children are visited, which cuts loops: if A holds B and
        // B holds A, the inner A is dropped. The index moves on only for a kept entry, as an erase
        // slides the next one into its place.
        if (c && c->ChildList && seen.insert(c).second) {
            RemoveCorruptChildren(*c, seen);
            ++i;
            continue;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---------------------------------------------------------------- release

void Node::DestroyRT() {
    // Each target goes to the service while the pointer still holds it; clearing the pointers
    // afterwards makes a second call harmless.
    auto& services = NodeServices::Get();
    if (RT) services.DestroyRT(RT);
    if (UIRT) services.DestroyRT(UIRT);
    RT.reset();
    UIRT.reset();
}

void Node::Release() {
    DestroyRT();
    if (Props)
        for (const auto& p : *Props)
            if (p) p->OnAddedOrRemoved(false);
}

// The flag is set before the walk, so a repeated call returns at once, even one made during the
// release. The child list and the parent link stay as they are.
void Node::Destroy() {
    if (Destroyed) return;
    Destroyed = true;
    for (const auto& c : Children())
        if (c) c->Destroy();
    Release();
    quadMesh_.reset();
    quadMat_.reset();
    quadMatReflection_.reset();
}

void Node::ResetRTRecursive(bool highres) {
    for (const auto& c : Children())
        if (c) c->ResetRTRecursive(highres);
    ResetRT(highres);
}

// The old target is given up before the new one is created, so this node does not hold both. UIRT
// has a fixed size independent of the project resolution, so an existing one is kept.
void Node::ResetRT(bool highres) {
    auto& services = NodeServices::Get();
    if (RT) services.DestroyRT(RT);
    RT.reset();
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, highres);
    RT = services.CreateRT(w, h, false, false, true);
    if (!UIRT) UIRT = services.CreateRT(UIRT_SIZE, UIRT_SIZE, false, false, false);
}

void Node::ResetRTUnless3D(bool highres) {
    if (!Is3DPipeline() || Render2DIn3D()) {
        // The qualified call avoids virtual dispatch: an override of ResetRT that uses this helper
        // would otherwise come back here without end.
        Node::ResetRT(highres);
        return;
    }
    auto& services = NodeServices::Get();
    if (RT) services.DestroyRT(RT);
    RT = services.CreateRT(16, 16, false, false, false);
    if (!UIRT) UIRT = services.CreateRT(UIRT_SIZE, UIRT_SIZE, false, false, false);
}

// ---------------------------------------------------------------- time line

std::vector<std::shared_ptr<Data::DataTimeLine>> Node::GetAllTimeLines() { return {TimeLine}; }

// These getters need TimeLine to be set; both constructors create it and FixOwnRefs replaces a
// missing one.
float Node::GetTimeLinePos() const { return TimeLine->Pos; }
float Node::GetTimeLineStart() const { return TimeLine->Start; }
float Node::GetTimeLineEnd() const { return TimeLine->End; }
float Node::GetTimeLineDuration() const { return TimeLine->Duration; }
float Node::GetTimeLineStretch() const { return TimeLine->Stretch; }

void Node::SetTimeLinePos(float pos) {
    // Keeps the trimmed start at or after world time 0: with Start 2, a position of -5 becomes -2.
    if (GetTimeLineStart() + pos < 0.0f) pos = -GetTimeLineStart();
    TimeLine->Pos = TimeMath::ClampTime(pos);
}

float Node::ToWorldTime(float time, bool clamp) const {
    const float w = GetTimeLinePos() + time;
    return clamp && w <= 0.0f ? 0.0f : w;
}

float Node::ToLocalTime(float time) const { return time - GetTimeLinePos(); }

// The duration must not be zero here, nor in GetCurTimeP and SetLocalTimeP, which also divide by
// one.
float Node::GetLocalTimeP() const { return LocalTime / GetTimeLineDuration(); }

float Node::GetCurTimeP() const { return CCurTime / GetTimeLineDuration(); }

// Child positions are measured in world time, not from the parent. With duration 10, position 2
// and p 0.5, the local time is 5 and the world time 7; a child at position 4 lasting 6 gets (7 -
// 4) / 6 = 0.5. A child outside its span is held at its nearer end, and its own children follow
// that held time.
void Node::SetLocalTimeP(float p) {
    LocalTime = GetTimeLineDuration() * p;
    const float world = std::max(LocalTime + GetTimeLinePos(), 0.0f);
    for (const auto& c : Children()) {
        if (!c) continue;
        const float cp = (world - c->GetTimeLinePos()) / c->GetTimeLineDuration();
        c->SetLocalTimeP(std::clamp(cp, 0.0f, 1.0f));
    }
}

int Node::GetTotalFrame() const {
    return TimeMath::TimeToFrame32(GetTimeLineDuration(), ProjectConfig::Instance().FPS());
}

int Node::GetCurFrame() const {
    float t = std::min(LocalTime, GetTimeLineDuration());
    t = std::max(t, 0.0f);
    return TimeMath::TimeToFrame32(t, ProjectConfig::Instance().FPS());
}

float Node::SnapToFPS(float time) { return TimeMath::SnapToFPS(time, ProjectConfig::Instance().FPS()); }

// A negative wtime means the node's own LocalTime is tested against its local end; otherwise the
// window is shifted by the position, so position 2 and end 5 give a world end of 7.
bool Node::TimeInRange(float wtime, bool checkReleaseMemory) {
    bool inRange;
    bool pastEnd;
    if (wtime < 0.0f) {
        inRange = TimeMath::InWindow(LocalTime, GetTimeLineEnd());
        pastEnd = LocalTime > GetTimeLineEnd() + TimeMath::RANGE_TOLERANCE;
    } else {
        inRange = TimeMath::InWorldWindow(wtime, GetTimeLinePos(), GetTimeLineEnd());
        pastEnd = wtime > (GetTimeLinePos() + GetTimeLineEnd()) + TimeMath::RANGE_TOLERANCE;
    }
    // Being out of range is not enough, since a layer that has yet to start still needs its
    // target. It is freed only during an export, once the end has passed.
    if (!inRange && pastEnd && checkReleaseMemory && RT && NodeServices::Get().IsExporting()) {
        NodeServices::Get().DestroyRT(RT);
        RT.reset();
    }
    return inRange;
}

// The nearest group of Fixed duration decides alone, and groups further out are not asked. Other
// groups pass the question up. The duration test comes before the Root test, so a Fixed root
// limits its layers too.
bool Node::TimeInRangeParent(float wtime) const {
    for (const Node* p = Parent; p; p = p->Parent) {
        const auto* group = dynamic_cast<const NodeGroup*>(p);
        if (!group) return true;
        if (group->DurationType == EDurationType::Fixed)
            return TimeMath::InWorldWindow(wtime, group->GetTimeLinePos(), group->GetTimeLineEnd());
        if (group->Type == ENode::Root) return true;
    }
    return true;
}

void Node::TrimLeft(float p) { TimeMath::TrimLeft(*TimeLine, p, ProjectConfig::Instance().FPS()); }

void Node::TrimRight(float p) { TimeMath::TrimRight(*TimeLine, p, ProjectConfig::Instance().FPS()); }

void Node::BeginTrim() {
    for (const auto& k : GetAllKeyFrames(false, true))
        if (k) k->BeginTrim();
}

void Node::EndTrim() {
    auto keys = GetAllKeyFrames(false, true);
    std::vector<std::shared_ptr<Data::PKeyFrame>> copies;
    copies.reserve(keys.size());
    // Copies are taken before EndTrim changes the keys. An empty key keeps an empty copy, so both
    // lists passed to KeepCPs match index by index.
    for (const auto& k : keys) copies.push_back(k ? k->Clone() : nullptr);
    for (const auto& k : keys)
        if (k) k->EndTrim();
    Data::PKeyFrame::KeepCPs(keys, copies);
}

// ---------------------------------------------------------------- 3D

bool Node::Force3D() const {
    // Model, imported-model and extruded-text layers and 3D effects force 3D.
    for (const char* kind :
         {"Quorvel.Logic.NodeViewModel", "Quorvel.Logic.NodeViewModelCustom", "Quorvel.Logic.NodeViewText3D"})
        if (IsKind(this, kind)) return true;
    return Has3DEffect();
}

bool Node::Is3DEnabled() const {
    auto t = Transform();
    // Without a transform even a layer that forces 3D counts as not enabled.
    if (!t) return false;
    return t->Enable3D || Force3D();
}

bool Node::Can3DTrans() const { return true; }

// Follows the chain of 3D links, multiplying each linked matrix on the left so that the layer's
// own transform applies first. A list passed in gains every layer visited; use a fresh one per
// query, as a layer already in it is not followed.
glm::mat4 Node::GetTransMat3D(float time, std::vector<const Node*>* checkRecursive) const {
    if (!Can3DTrans()) return glm::mat4(1.0f);
    auto t = Transform();
    if (!t) return glm::mat4(1.0f);
    // A link chain needs a visited list even when the caller passes none: two layers linked to
    // each other would otherwise recurse without end.
    std::vector<const Node*> local;
    if (!checkRecursive) checkRecursive = &local;
    glm::mat4 m = t->LocalMatrix3D(time);
    // Recorded before the link is followed: with A linked to B and B to A, the result is B * A and
    // the chain stops there.
    checkRecursive->push_back(this);
    const Node* linked = t->LinkedNode3D();
    if (linked && linked != this &&
        std::find(checkRecursive->begin(), checkRecursive->end(), linked) == checkRecursive->end()) {
        // The same world moment in the linked layer's local time: position 2 and time 3 are world
        // 5, which is 1 for a layer at position 4.
        const float lt = GetTimeLinePos() + time - linked->GetTimeLinePos();
        m = linked->GetTransMat3D(lt, checkRecursive) * m;
    }
    return m;
}

// ---------------------------------------------------------------- fetch and draw: model/nodes/draw/

void Node::AudioPreFilter(std::int64_t, int) {}
float Node::GetAudioData(std::int64_t, int, int, bool) { return 0.0f; }
glm::vec2 Node::GetSize(bool) const { return NodeServices::Get().ViewportSize(); }
// The viewport's centre where the canvas tools' points live: with the viewport's own offset, so
// that a point the viewport normalises maps through the transform formula unchanged.
glm::vec2 Node::GetCenter() const {
    const auto& s = NodeServices::Get();
    // Without the viewport's converter the centre is half the size with no offset: 1920 by 1080
    // gives (960, 540).
    return s.DeNormalizePoint ? s.DeNormalizePoint(glm::vec2(0.5f)) : s.ViewportSize() * 0.5f;
}

} // namespace Quorvel::Logic
