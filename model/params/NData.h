#pragma once
// The base of every prop: its parameters by key (insertion ordered), the owning layer, the
// data versions, mask flags, typed lookup by key path, copying, enumeration of parameters
// and keys, reset, reference fixing after reading, and the hooks concrete props override.
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/params/BaseParam.h"
#include "model/params/ParamTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvel::Logic {
class Node;
class NodeBase;
} // namespace Quorvel::Logic

namespace Quorvel::Data {

class PList;
class PKeyFrame;

using ParamMap = Engine::Serial::OrderedMap<std::string, std::shared_ptr<BaseParam>>;

class NData : public Engine::Serial::Object {
    QV_SERIAL_CLASS(NData)
    NData();                               // used when reading: sets AllowDuplicate only
    explicit NData(Logic::NodeBase* node); // current data versions, not hidden
    ~NData() override = default;

    // --- members in declared order, all stored ---
    ParamMap Params;
    Logic::NodeBase* Node = nullptr; // back reference to the owning layer
    // The owning layer as a layer (null for a prop of the output group or of no layer).
    Logic::Node* Layer() const;
    bool Expanded = false;
    bool Hided = false;
    // A copy of the layer's time line, only in saved presets (class of the node tree).
    std::shared_ptr<Engine::Serial::Object> TimeLine;
    bool AllowDuplicate = true;
    std::optional<Engine::Serial::Version> Version;    // absent: the oldest
    std::optional<Engine::Serial::Version> OriVersion; // absent: older than any
    bool UseMask = false;
    bool ShowMask = false;

    // --- virtual operations ---
    virtual std::string GetManualUrl() const;
    virtual std::pair<std::string, int> GetWarningInfo() const { return {"", 0}; }
    virtual ETransformSpace TransformSpace() const;
    virtual bool AllowDelete() const { return true; }
    virtual const ParamMap& GetUIParams() const { return Params; }
    virtual void OnFixRef(Logic::NodeBase* node);
    virtual void OnNewDynamicList() {}
    virtual void OnDeleteDynamicList(PList& list) {}
    virtual void OnFetched(float wtime) {}
    virtual std::string GetEditor() const { return ""; }
    virtual void OnPaste() {}
    virtual std::string GetName() const;
    virtual std::string GetPresetFolder() const;
    virtual void AssignTo(NData& ret) const;
    virtual std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep) const;
    virtual std::vector<std::shared_ptr<BaseParam>> GetAllParams() const;
    virtual void ResetParameters();
    virtual void ResetForPlaying() {}
    virtual void ResetResolution() {}
    virtual void OnStopPlaying() {}
    virtual std::shared_ptr<NData> CreateInstanceForClone() const;
    virtual void OnAddedOrRemoved(bool added) {}
    // Parameters that an edit of `param` rewrites through its change handler: one undo entry
    // restores them together with it.
    virtual std::vector<std::shared_ptr<BaseParam>> EditedWith(const BaseParam& param) const { return {}; }
    virtual bool HasMask() const { return false; }
    virtual std::shared_ptr<NData> GetMask() const { return nullptr; }
    virtual void SetMask(std::shared_ptr<NData> mask) {}
    // Audio filters, time effects, the text animators and move-along-path override with true;
    // the base answers true for render properties other than the transform.
    virtual bool IsHidable() const;

    // The parameter at a key path ("_a", "_list/_a", "_list/_sub/_a") as T; null when absent,
    // and null with a logged error when it is of another type.
    template <class T>
    std::shared_ptr<T> Get(const std::string& key) const {
        std::shared_ptr<BaseParam> p = GetParam(key);
        if (!p) return nullptr;
        auto t = std::dynamic_pointer_cast<T>(p);
        if (!t)
            Engine::Log::Error("parameter \"" + key + "\" is a " + p->GetTypeInfo().Name() +
                               ", not the type asked for");
        return t;
    }
    std::shared_ptr<BaseParam> GetParam(const std::string& key) const;

    std::shared_ptr<NData> Clone() const;
    bool UnLinked() const;
    static bool IsSourceRC(int renderCommand);

    // One change callback on every top-level parameter (props that watch all of their own).
    void WatchParams(ValueChangedFn fn);

    // Adds a parameter under its own name (constructors of concrete props).
    template <class T>
    std::shared_ptr<T> AddParam(std::shared_ptr<T> p) {
        Params.set(p->Name, p);
        return p;
    }
};

// A time marker of a layer, in the layer's local seconds.
class BookMark : public Engine::Serial::Object {
    QV_SERIAL_CLASS(BookMark)
    BookMark() = default;
    BookMark(float time, Logic::NodeBase* node) : LTime(time), Node(node) {}
    float LTime = 0;
    Logic::NodeBase* Node = nullptr; // not stored
    float WTime() const;
    void FixNode(Logic::NodeBase* node) { Node = node; }
};

} // namespace Quorvel::Data
