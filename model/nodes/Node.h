#pragma once
// A layer of the project tree. A node owns its props, children, bookmarks, time-line record and
// render targets; its parent link is a non-owning pointer restored by OnFixRef after reading.
#include "engine/serial/Version.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/ENode.h"
#include "model/params/Color.h"
#include "model/params/NodeBase.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_set>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine {
class RenderTexture;
class Mesh;
class Material;
} // namespace Engine

namespace Quorvel::Data {
class NData;
class BaseParam;
class PKeyFrame;
class BookMark;
class DataTransform;
class PFloat;
class DataBlend;
class DataTimeEffect;
} // namespace Quorvel::Data

namespace Quorvel::Logic {

class NodeMedia;
class NodeMediaVideo;
class NodeViewModelCustom;

class NodeGroup;

class Node : public NodeBase, public std::enable_shared_from_this<Node> {
    QV_SERIAL_CLASS(Node)
public:
    using NodePtr = std::shared_ptr<Node>;
    using PropPtr = std::shared_ptr<Data::NData>;

    static constexpr int UIRT_SIZE = 64;

    // Reading form: the file supplies the lists, OnFixRef completes the node.
    Node();
    // A new layer of the given role. Build new layers with New<T>(), which finishes them once
    // their final class is in place (name, colour, transform and the kind's own props).
    explicit Node(ENode type);
    ~Node() override;

    template <class T, class... A>
    static std::shared_ptr<T> New(A&&... args) {
        auto node = std::make_shared<T>(std::forward<A>(args)...);
        node->OnConstructed();
        return node;
    }

    // ---- stored members (declaration order is the file order) ----
    bool MainMINI = false;
    std::string Name = "Node";
    bool Hided = false;
    std::optional<std::vector<PropPtr>> Props;
    std::int32_t SelectedPropId = 0;
    std::optional<std::vector<std::shared_ptr<Data::BookMark>>> BookMarks;
    Data::Color Color = Data::Color::White();
    std::optional<std::vector<NodePtr>> ChildList;
    ENode Type = ENode::Normal;
    std::int32_t ID = 0;
    Engine::Serial::Version Version;
    std::int32_t UIIndex = 0;
    std::shared_ptr<Data::DataTimeLine> TimeLine;
    std::string UID;

    // ---- run-time state ----
    bool HideForSolo = false;
    std::shared_ptr<Engine::RenderTexture> RT;
    std::shared_ptr<Engine::RenderTexture> UIRT;
    Node* Parent = nullptr;
    static std::int32_t SID;
    float LocalTime = 0.0f;
    bool Destroyed = false;
    Data::PFloat* CTimeRemap = nullptr;
    Data::PFloat* CAudioVolume = nullptr;
    Data::PFloat* CAudioVolumeL = nullptr;
    Data::PFloat* CAudioVolumeR = nullptr;
    float CCurTime = 0.0f;
    float CTimeLineDuration = 0.0f;
    float CTimeLinePos = 0.0f;
    std::int32_t CTotalFrames = 0;
    float CTotalDuration = 0.0f;
    std::int64_t CTotalSamples = 0;
    bool CInRange = false;
    std::int32_t CChannel = 0;
    float CAudioV = 1.0f, CAudioVL = 1.0f, CAudioVR = 1.0f;
    // The visible audio filters of the last cache refresh; none when there are none.
    std::optional<std::vector<PropPtr>> CAudioFilters;
    // The 3D quad and its two material copies (plain, reflection), made on the first 3D draw.
    std::shared_ptr<Engine::Mesh> quadMesh_;
    std::shared_ptr<Engine::Material> quadMat_;
    std::shared_ptr<Engine::Material> quadMatReflection_;

    // ---- what props and parameters read of their layer ----
    float GetCurTime() const override { return CCurTime; }
    std::string GetPath() const override { return Path(); }
    const std::vector<PropPtr>& GetPropList() const override;
    // The position of `prop` in Props; -1 when the layer does not hold it.
    int IndexOfProp(const PropPtr& prop) const;

    // ---- identity ----
    virtual std::string InitName() const;
    Data::Color GetNewColor();
    void ResetUID();
    // Class name without namespace ("NodeGroup"), for default names.
    std::string ClassShortName() const;

    // ---- read-only properties ----
    std::string Path() const;
    bool HidedInHierarchy() const;
    bool HideForSoloInHierarchy() const;
    int Index() const;
    int ReveredIndex() const;
    std::vector<NodePtr> ReversedChildList() const;
    // The child list, or an empty one when the node has none.
    const std::vector<NodePtr>& Children() const;

    // ---- children ----
    void AddChild(const NodePtr& child);
    void InsertChild(const NodePtr& child, int index);
    bool HasChild(const Node* child) const;

    // ---- walks (post-order: descendants before their node) ----
    void GetAllChildren(std::vector<NodePtr>& children, const std::function<bool(const Node&)>& filter = {}) const;
    bool ContainsChild(const Node* child) const;
    bool UnLinkedFrom(const Node* root) const;
    int GetDeep() const;
    NodePtr GetMainMININode() const;
    void GeAllProps(std::vector<PropPtr>& list) const;
    // Every node of kind T (or derived) below this one and then this node itself, post-order: the
    // walk behind the media, model and video collections of the layer kinds.
    template <class T>
    void GetAllOfKind(std::vector<std::shared_ptr<T>>& out) {
        for (const auto& c : Children())
            if (c) c->GetAllOfKind(out);
        if (auto self = std::dynamic_pointer_cast<T>(shared_from_this())) out.push_back(self);
    }
    void GetAllMedias(std::vector<std::shared_ptr<NodeMedia>>& medias);
    void GetAllVideoMedias(std::vector<std::shared_ptr<NodeMediaVideo>>& medias);
    void GetAllModels(std::vector<std::shared_ptr<NodeViewModelCustom>>& models);
    // The media layers of this subtree that show the same file as `main` (none: empty).
    std::vector<std::shared_ptr<NodeMedia>> GetSameMedias(const std::shared_ptr<NodeMedia>& main);

    // ---- props ----
    template <class T>
    std::shared_ptr<T> GetProp(bool equal = false) const {
        if (!Props) return nullptr;
        for (const auto& p : *Props)
            if (MatchesProp<T>(p, equal)) return std::static_pointer_cast<T>(p);
        return nullptr;
    }
    template <class T>
    std::shared_ptr<T> GetPropReverse(bool equal = false) const {
        if (!Props) return nullptr;
        for (auto it = Props->rbegin(); it != Props->rend(); ++it)
            if (MatchesProp<T>(*it, equal)) return std::static_pointer_cast<T>(*it);
        return nullptr;
    }
    template <class T>
    bool HasProp(bool explicitly = false) const {
        return GetProp<T>(explicitly) != nullptr;
    }
    template <class T>
    void RemoveProp() {
        if (!Props) return;
        for (auto it = Props->begin(); it != Props->end(); ++it)
            if (MatchesProp<T>(*it, true)) {
                Props->erase(it);
                return;
            }
    }
    bool ContainsProp(const Data::NData& prop) const;
    std::shared_ptr<Data::DataTransform> Transform() const;

    std::vector<std::shared_ptr<Data::BaseParam>> GetAllParams(bool includeNested) const;
    std::vector<std::shared_ptr<Data::PKeyFrame>> GetAllKeyFrames(bool recursive, bool deep) const;

    // ---- bookmarks ----
    void GetAllBookMarks(std::vector<std::shared_ptr<Data::BookMark>>& ret) const;
    void RemoveBookMark(const std::shared_ptr<Data::BookMark>& bm);
    void ClearBookMarks();

    // ---- loading and repair ----
    // Removes, below `parent`, layers without their lists and every repeat of a layer met before.
    void RemoveCorruptNode(Node* parent);

    // ---- time line (base bodies; groups and media layers override) ----
    float ToWorldTime(float time, bool clamp) const override;
    float ToLocalTime(float time) const;
    float GetLocalTimeP() const override;
    float GetCurTimeP() const;
    void SetLocalTimeP(float p);
    int GetTotalFrame() const override;
    int GetCurFrame() const;
    static float SnapToFPS(float time);
    bool TimeInRangeParent(float wtime) const;
    void BeginTrim();
    void EndTrim();

    // ---- 3D ----
    bool Force3D() const;
    bool Is3DEnabled() const;
    virtual bool Can3DTrans() const;
    glm::mat4 GetTransMat3D(float time, std::vector<const Node*>* checkRecursive) const;
    // (model/nodes/draw/Node3D.cpp)
    bool Has3DEffect() const;
    bool Is3DPipeline() const;
    bool RenderBoth2Dand3D() const;
    virtual bool Render2DIn3D() const;
    bool Billboard() const;
    void Get3DChildern(float wtime, std::vector<Node*>& children);
    glm::mat4 GetWorldTransMat3D(float time) const;
    std::shared_ptr<Engine::Mesh> CreateMesh();

    // ---- fetch and draw cycle (model/nodes/draw/NodeDraw.cpp) ----
    void ResetTimeData(float wtime);
    void ResetTimeDataCheckInRange(float wtime);
    void ResetTimeDataRecursive(float wtime, bool checkInRange);
    std::vector<PropPtr> GetAdjustmentProperties();
    // The blend prop of the first adjustment layer that applies to this node, or none.
    std::shared_ptr<Data::DataBlend> GetAdjustmentBlend();
    bool UseFullQuad() const;
    bool IsClippingMask() const;
    bool IsAudioLayer() const;
    void RenderDown(float wtime, bool isSub);
    void _RenderDown(Node* root, float wtime, bool isSub);
    void RenderUp(float wtime);
    void RetrieveTimeEffects(std::vector<std::shared_ptr<Data::DataTimeEffect>>& list, float wtime);
    // The node's first time-effect prop, or none.
    std::shared_ptr<Data::DataTimeEffect> FirstTimeEffect() const;

    // ---- virtual operations, in slot order ----
    virtual void Draw3D(int mode);
    virtual std::vector<std::shared_ptr<Data::DataTimeLine>> GetAllTimeLines();
    // Restores the back links below and at this node after reading or copying. Stops at the
    // first node without a child, prop or bookmark list: false, with the reason in `error`.
    virtual bool OnFixRef(std::string* error = nullptr);
    virtual bool TimeInRange(float wtime, bool checkReleaseMemory);
    virtual void SetTimeLinePos(float pos);
    virtual float GetTimeLinePos() const;
    float GetTimeLineStart() const override;
    virtual float GetTimeLineStretch() const;
    virtual float GetTimeLineEnd() const;
    float GetTimeLineDuration() const override;
    virtual void TrimLeft(float p);
    virtual void TrimRight(float p);
    virtual void AudioPreFilter(std::int64_t startPos, int packLen);
    // One value of the layer's contribution to the project's audio mix (0 for layers without sound).
    virtual float GetAudioData(std::int64_t sizePos, int packLen, int index, bool considerFilter);
    virtual void ResetRT(bool highres);
    virtual void Release();
    virtual std::vector<PropPtr> GetRenderProperties(bool includeTransform);
    virtual glm::vec2 GetSize(bool crop) const;
    virtual glm::vec2 GetCenter() const;
    virtual void Fetch(float wtime);
    virtual void OnFetched(float wtime);
    virtual bool IsLoading();
    virtual bool RefreshNativeTex(float time);
    virtual bool TimeInterpolation(float time);
    virtual void Draw(float wtime, bool setView);

    void ResetRTRecursive(bool highres);
    void Destroy();
    void DestroyRT();

    bool IsGroup() const;
    // The first descendant of the project root with this UID (a picker's picked layer), or none.
    static Node* FindByUID(const std::string& uid);

protected:
    // Second construction step of a new layer, run by New<T>() on the final class: default name,
    // label colour and the transform prop. Kinds call the base first, then add their own props.
    virtual void OnConstructed();

    // By run-time class, so a prop class needs no registration to be found.
    static const std::type_info& PropClass(const Data::NData& p);
    template <class T>
    static bool MatchesProp(const PropPtr& p, bool exact) {
        if (!p) return false;
        if (exact) return PropClass(*p) == typeid(T);
        return dynamic_cast<const T*>(p.get()) != nullptr;
    }

    void _ResetTimeData(float wtime, bool checkInRange);
    // ResetRT of the layers that draw straight into the 3D pass: a 16 x 16 placeholder target
    // then, the base targets otherwise.
    void ResetRTUnless3D(bool highres);

private:
    void InitCommon();
    bool FixOwnRefs(std::string* error);
    static void RemoveCorruptChildren(Node& parent, std::unordered_set<const Node*>& seen);
};

} // namespace Quorvel::Logic
