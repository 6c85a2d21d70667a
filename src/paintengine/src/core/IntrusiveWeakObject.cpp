/*
 * Threads the weak references of an object into a ring that starts and ends at the object's head:
 * reset() moves a reference from one ring to another, and the object's destructor walks its ring
 * to null them.
 */
#include "paintengine/src/core/IntrusiveWeakObject.h"

namespace Qvx {

void IntrusiveWeakReference::reset(IntrusiveWeakObject* target)
{
    if (target_ == target) {
        return;
    }
    if (target_) {
        IntrusiveWeakNode* prev = &target_->head_;
        // A node does not know its predecessor, so unlinking searches from the head, in time
        // proportional to the reference count.
        while (prev->next != this && prev->next != &target_->head_) {
            prev = prev->next;
        }
        if (prev->next == this) {
            prev->next = next;
            --target_->weakCount_;
        }
        next = nullptr;
    }
    target_ = target;
    if (target_) {
        next = target_->head_.next;
        target_->head_.next = this;
        ++target_->weakCount_;
    }
}

IntrusiveWeakObject::~IntrusiveWeakObject()
{
    IntrusiveWeakNode* node = head_.next;
    while (node != &head_) {
        auto* ref = static_cast<IntrusiveWeakReference*>(node);
        // Step on first: the next line cuts the link the walk needs.
        node = node->next;
        ref->next = nullptr;
        ref->target_ = nullptr;
    }
    head_.next = &head_;
    weakCount_ = 0;
}

} // namespace Qvx
