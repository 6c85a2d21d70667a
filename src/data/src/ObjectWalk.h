#pragma once

#include "data/src/DataObjectBase.h"

namespace Qvx::PaintData {

// Reaches every object owned by an instance, directly or through nested structs and struct arrays, using only
// the reflection tables. The instance itself gets no callback. Pointer and PointerArray children are objects;
// an embedded Struct whose dynamic type is an object is one too (its fields are then walked with the field's
// static class); Array elements are walked only when their class can hold objects; WeakRef fields never lead
// anywhere. The callback gets the object, the nearest enclosing object (the one whose fields are being walked)
// and the field that holds it; returning false skips that object's content.
template <typename Callback>
void walkObjectFields(DataContentBase* holder, void* base, const ClassDescriptor* descriptor, Callback& callback)
{
    if (!descriptor)
        return;
    walkObjectFields(holder, base, descriptor->base, callback);
    const auto [begin, end] = descriptor->ownFields();
    for (const FieldDescriptor* f = begin; f != end; ++f) {
        void* field = static_cast<char*>(base) + f->offset;
        switch (f->type) {
        case DataType_Array: {
            if (!containsObjects(f->nested))
                break;
            auto* array = static_cast<DataArrayBase*>(field);
            const std::size_t count = array->size();
            for (std::size_t i = 0; i < count; ++i)
                walkObjectFields(holder, array->elementAddress(i), f->nested, callback);
            break;
        }
        case DataType_Pointer: {
            DataContentBase* child = static_cast<DataPointerBase*>(field)->getBase();
            if (child && callback(child, holder, f))
                walkObjectFields(child, child, child->descriptor(), callback);
            break;
        }
        case DataType_PointerArray: {
            auto* array = static_cast<DataPointerArrayBase*>(field);
            for (std::size_t i = 0; i < array->size(); ++i) {
                DataContentBase* child = array->at(i);
                if (callback(child, holder, f))
                    walkObjectFields(child, child, child->descriptor(), callback);
            }
            break;
        }
        case DataType_Struct: {
            auto* value = static_cast<DataContentBase*>(field);
            if (dynamic_cast<DataObjectBase*>(value) && !callback(value, holder, f))
                break;
            walkObjectFields(holder, field, f->nested, callback);
            break;
        }
        default:
            break;
        }
    }
}

// Walks the content of `root` with its dynamic class. The callback is bool(DataContentBase* object,
// DataContentBase* enclosing, const FieldDescriptor* field); a void callback walks everything.
template <typename Callback> void walkObjects(DataContentBase* root, Callback&& callback)
{
    if (!root)
        return;
    auto adapted = [&callback](DataContentBase* object, DataContentBase* enclosing, const FieldDescriptor* field) {
        if constexpr (std::is_void_v<decltype(callback(object, enclosing, field))>) {
            callback(object, enclosing, field);
            return true;
        } else {
            return static_cast<bool>(callback(object, enclosing, field));
        }
    };
    walkObjectFields(root, root, root->descriptor(), adapted);
}

} // namespace Qvx::PaintData
