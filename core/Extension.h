#pragma once
// Small text, list and matrix helpers shared by the editor.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class RenderTexture;
class Texture2D;
} // namespace Engine
namespace Engine::UI {
class RectTransform;
class Slider;
} // namespace Engine::UI

namespace Quorvel {

class Extension {
public:
    // "" for an empty text; the localised text for a key (begins with "_"); anything else unchanged.
    static std::string LocString(const std::string& str);

    // Sets a slider's value without calling its change listeners.
    static void SetValueNoCB(Engine::UI::Slider* slider, float value);
    // Width and height of a UI rectangle from its world corners (screen pixels).
    static glm::vec2 GetScreenSize(const Engine::UI::RectTransform* rect);

    // The part after the last "/" (the whole text when there is none).
    static std::string LeafString(const std::string& str);

    // `f` with 0 to 3 decimals by the size of range * precision (>= 100: none, >= 10: one,
    // >= 1: two, else three).
    static std::string ToUIString(float f, float range, float precision);

    template <typename T>
    static std::vector<T>& Swap(std::vector<T>& list, int indexA, int indexB) {
        std::swap(list.at(static_cast<size_t>(indexA)), list.at(static_cast<size_t>(indexB)));
        return list;
    }

    // Moves the element at indexA to indexB by adjacent swaps; the ones between shift by one
    // towards indexA.
    template <typename T>
    static std::vector<T>& SwapBubble(std::vector<T>& list, int indexA, int indexB) {
        if (indexA < 0 || indexB < 0 || static_cast<size_t>(indexA) >= list.size() ||
            static_cast<size_t>(indexB) >= list.size())
            return list;
        const int step = indexB > indexA ? 1 : -1;
        for (int i = indexA; i != indexB; i += step)
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(i + step)]);
        return list;
    }

    // From a transform matrix: the rotation looking along column 2 with column 1 as up;
    // column 3 as position; the lengths of columns 0 to 2 as scale.
    static glm::quat ExtractRotation(const glm::mat4& m);
    static glm::vec3 ExtractPosition(const glm::mat4& m);
    static glm::vec3 ExtractScale(const glm::mat4& m);

    // Immediate read-back of a whole render target (nothing is recorded, so it sees what the target
    // holds now; the active target stays as it was). Into `tex` of the same size, then uploaded;
    // false (logged) on a size mismatch or without a target.
    static bool ToTexture2D(const std::shared_ptr<Engine::RenderTexture>& rt, Engine::Texture2D& tex);
    // The same into a new 8-bit RGBA texture of the target's size; null on failure.
    static std::shared_ptr<Engine::Texture2D> ToTexture2D(const std::shared_ptr<Engine::RenderTexture>& rt);
};

} // namespace Quorvel
