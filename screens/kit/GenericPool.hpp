#pragma once
// A pool of reusable copies of one template component of a scene (the loading rows, the
// lobby's member views). Objects leave the pool last stored, first out; the template itself
// is the first one handed out unless `dontUseOriginal`. GetResource does not show the
// object (the caller shows it when it places it); Store hides it. The pool owns nothing:
// its copies live under the template's parent until their window goes. Main loop only.
#include <stdexcept>
#include <vector>

#include "engine/widgets/WidgetCopy.hpp"

namespace zarvo {

template <class T>
class GenericPool {
public:
    explicit GenericPool(T* original, bool dontUseOriginal = false) : template_(original) {
        if (original == nullptr) throw std::invalid_argument("The pool received no template");
        original->Owner().SetActive(false);
        if (!dontUseOriginal) free_.push_back(original);
    }

    T* GetResource() {
        if (free_.empty()) return InstantiateNew();
        T* object = free_.back();
        free_.pop_back();
        return object;
    }
    // A new copy of the template object in its current state, beside the template.
    T* InstantiateNew() {
        engine::GameObject& copy = engine::WidgetCopy::Copy(template_->Owner(), template_->Owner().Parent());
        return copy.GetComponent<T>();
    }
    void Store(T* object) {
        object->Owner().SetActive(false);
        free_.push_back(object);
    }
    // Forgets the free objects; they stay where they are.
    void Cleanup() { free_.clear(); }

    std::size_t FreeCount() const { return free_.size(); }

private:
    T* template_;
    std::vector<T*> free_;
};

}  // namespace zarvo
