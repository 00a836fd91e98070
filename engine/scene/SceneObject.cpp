#include "engine/scene/SceneObject.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {
namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

glm::quat worldRotation(const SceneObject* o) {
    glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
    for (; o; o = o->Parent()) r = o->LocalRotation() * r;
    return r;
}

glm::vec3 worldScale(const SceneObject* o) {
    glm::vec3 s(1.0f);
    for (; o; o = o->Parent()) s *= o->LocalScale();
    return s;
}

glm::vec3 safeDivide(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 r;
    for (int i = 0; i < 3; ++i) r[i] = b[i] != 0.0f ? a[i] / b[i] : a[i];
    return r;
}

} // namespace

SceneObject::SceneObject(Private, std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(const std::string& name, SceneObject* parent) {
    if (parent && parent->destroyed_) {
        Log::Error("cannot create \"" + name + "\" under a destroyed object");
        parent = nullptr;
    }
    auto obj = std::make_shared<SceneObject>(Private{}, name);
    SceneObject* raw = obj.get();
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        Scene::data_roots().push_back(std::move(obj));
    }
    return raw;
}

void SceneObject::Destroy(SceneObject* object) {
    if (!object || object->destroyed_ || object->destroyPending_) return;
    object->destroyPending_ = true;
    Scene::data_pendingObjects().push_back(object->weak_from_this());
}

void SceneObject::DestroyImmediate(SceneObject* object) {
    if (object) Scene::destroyObjectNow(object);
}

SceneObject* SceneObject::Find(const std::string& path) {
    std::vector<std::string> parts = splitPath(path);
    if (parts.empty()) return nullptr;
    for (auto& root : Scene::data_roots()) {
        if (root->destroyed_ || root->name_ != parts[0]) continue;
        SceneObject* o = root.get();
        for (size_t i = 1; o && i < parts.size(); ++i) o = o->FindChild(parts[i]);
        if (o) return o;
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    if (was != ActiveInHierarchy()) Scene::refreshSubtree(this);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (destroyed_ || (parent && parent->destroyed_)) {
        Log::Error("cannot move \"" + name_ + "\": destroyed object");
        return;
    }
    if (parent && parent->IsChildOf(this)) {
        Log::Error("cannot move \"" + name_ + "\" under itself or one of its children");
        return;
    }
    bool wasActive = ActiveInHierarchy();
    glm::vec3 worldPos = Position();
    glm::quat worldRot = worldRotation(this);
    glm::vec3 worldScl = worldScale(this);

    auto& from = parent_ ? parent_->children_ : Scene::data_roots();
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    std::shared_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    (parent ? parent->children_ : Scene::data_roots()).push_back(std::move(self));

    if (worldPositionStays) {
        glm::quat parentRot = parent ? worldRotation(parent) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        localRotation_ = glm::inverse(parentRot) * worldRot;
        localScale_ = safeDivide(worldScl, parent ? worldScale(parent) : glm::vec3(1.0f));
        SetPosition(worldPos);
    }
    if (wasActive != ActiveInHierarchy()) Scene::refreshSubtree(this);
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

SceneObject* SceneObject::FindChild(const std::string& path) const {
    const SceneObject* o = this;
    for (const std::string& part : splitPath(path)) {
        const SceneObject* next = nullptr;
        for (auto& c : o->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        o = next;
    }
    return o == this ? nullptr : const_cast<SceneObject*>(o);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

int SceneObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : Scene::data_roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : Scene::data_roots();
    int from = SiblingIndex();
    if (from < 0) return;
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (to == from) return;
    std::shared_ptr<SceneObject> self = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

void SceneObject::SetAsLastSibling() {
    const auto& list = parent_ ? parent_->children_ : Scene::data_roots();
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

glm::mat4 SceneObject::LocalMatrix() const {
    glm::mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1.0f);
    return m;
}

glm::mat4 SceneObject::LocalToWorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    for (const SceneObject* o = parent_; o; o = o->parent_) m = o->LocalMatrix() * m;
    return m;
}

glm::vec3 SceneObject::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

void SceneObject::SetPosition(const glm::vec3& world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    localPosition_ = glm::vec3(glm::inverse(parent_->LocalToWorldMatrix()) * glm::vec4(world, 1.0f));
}

std::vector<Component*> SceneObject::Components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (!c->IsDestroyed()) out.push_back(c.get());
    return out;
}

void SceneObject::attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    if (destroyed_) {
        raw->destroyed_ = true;
        Log::Error("component added to the destroyed object \"" + name_ + "\"");
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        Scene::registerBehaviour(b);
        Scene::refresh(b);
    }
}

} // namespace Engine
