#include "paintdata/src/DataValueCopy.h"

#include "data/src/DataArray.h"
#include "data/src/DataObjectBase.h"
#include "data/src/DataPointer.h"

#include <algorithm>
#include <boost/ptr_container/exception.hpp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintData {

namespace {

// memmove rather than memcpy: a caller may copy a value onto itself.
void copyWords(void* destination, const void* source, std::size_t bytes)
{
    std::memmove(destination, source, bytes);
}

// The uid of a child, 0 for a child that is not an object. Children of one array are mostly of one class, so
// the last class found to be an object is remembered; the reflection records answer the rest without RTTI.
class UidReader
{
public:
    uint64_t operator()(const DataContentBase* child)
    {
        const ClassDescriptor* d = child->descriptor();
        if (d != lastObjectClass_) {
            if (!isObjectClass(d))
                return 0;
            lastObjectClass_ = d;
        }
        return static_cast<const DataObjectBase*>(child)->uid;
    }

private:
    static bool isObjectClass(const ClassDescriptor* d)
    {
        const ClassDescriptor* object = DataObjectBase::staticDescriptor();
        for (; d; d = d->base)
            if (d == object)
                return true;
        return false;
    }

    const ClassDescriptor* lastObjectClass_ = nullptr;
};

} // namespace

void copyValue(DataType kind, void* destination, const void* source, const FieldDescriptor& field)
{
    switch (kind) {
    case DataType_Void:
        return;
    case DataType_Float:
    case DataType_Int:
    case DataType_Enum:
    case DataType_UInt:
        copyWords(destination, source, 4);
        return;
    case DataType_Float2:
    case DataType_Int2:
        copyWords(destination, source, 8);
        return;
    case DataType_Float3:
    case DataType_Int3:
        copyWords(destination, source, 12);
        return;
    case DataType_Float4:
    case DataType_Int4:
        copyWords(destination, source, 16);
        return;
    case DataType_Bool:
        copyWords(destination, source, 1);
        return;
    case DataType_UInt64:
        copyWords(destination, source, 8);
        return;
    case DataType_Matrix3:
        copyWords(destination, source, sizeof(Matrix3));
        return;
    case DataType_Matrix4:
        copyWords(destination, source, sizeof(Matrix4));
        return;
    case DataType_WeakRef:
        static_cast<DataWeakRefBase*>(destination)->uid = static_cast<const DataWeakRefBase*>(source)->uid;
        return;
    case DataType_ByteArray:
        if (destination != source)
            *static_cast<ByteArray*>(destination) = *static_cast<const ByteArray*>(source);
        return;
    case DataType_Array:
        static_cast<DataArrayBase*>(destination)->assignArray(*static_cast<const DataArrayBase*>(source));
        return;
    case DataType_Pointer:
        static_cast<DataPointerBase*>(destination)->assign(*static_cast<const DataPointerBase*>(source));
        return;
    case DataType_PointerArray:
        assignByUid(
            *static_cast<DataPointerArrayBase*>(destination), *static_cast<const DataPointerArrayBase*>(source));
        return;
    case DataType_Struct:
        if (field.nested)
            copyFields(destination, source, *field.nested);
        return;
    }
}

void copyField(void* destination, const void* source, const ClassDescriptor& descriptor, uint32_t fieldIndex)
{
    const FieldDescriptor& field = descriptor.fields[fieldIndex];
    copyValue(field.type, static_cast<char*>(destination) + field.offset,
        static_cast<const char*>(source) + field.offset, field);
}

void copyFields(void* destination, const void* source, const ClassDescriptor& descriptor)
{
    if (descriptor.base)
        copyFields(destination, source, *descriptor.base);
    for (uint32_t i = 0; i < descriptor.fieldCount; ++i)
        copyField(destination, source, descriptor, i);
}

void assignByUid(DataPointerArrayBase& target, const DataPointerArrayBase& source)
{
    const std::size_t sourceCount = source.size();
    const std::size_t targetCount = target.size();
    UidReader uidOf;

    // Both sides ordered by uid (the source's ties by position, the target's by address), then matched in one
    // merge: within a uid, the k-th source element takes the k-th target child, so that a child is placed at
    // most once even when uids repeat.
    struct SourceSlot
    {
        uint64_t uid;
        std::size_t position;
    };
    std::vector<SourceSlot> sourceSlots;
    sourceSlots.reserve(sourceCount);
    for (std::size_t j = 0; j < sourceCount; ++j)
        sourceSlots.push_back({ uidOf(source.at(j)), j });
    std::sort(sourceSlots.begin(), sourceSlots.end(), [](const SourceSlot& a, const SourceSlot& b) {
        return a.uid != b.uid ? a.uid < b.uid : a.position < b.position;
    });
    struct TargetSlot
    {
        uint64_t uid;
        DataContentBase* child;
        std::size_t index;
    };
    std::vector<TargetSlot> targetSlots;
    targetSlots.reserve(targetCount);
    for (std::size_t i = 0; i < targetCount; ++i)
        targetSlots.push_back({ uidOf(target.at(i)), target.at(i), i });
    std::sort(targetSlots.begin(), targetSlots.end(), [](const TargetSlot& a, const TargetSlot& b) {
        return a.uid != b.uid ? a.uid < b.uid : std::less<const DataContentBase*>()(a.child, b.child);
    });

    std::vector<DataContentBase*> placed(sourceCount, nullptr);
    std::vector<bool> reused(targetCount, false);
    for (std::size_t a = 0, b = 0; a < sourceCount && b < targetCount;) {
        if (sourceSlots[a].uid < targetSlots[b].uid) {
            ++a;
        } else if (targetSlots[b].uid < sourceSlots[a].uid) {
            ++b;
        } else {
            placed[sourceSlots[a++].position] = targetSlots[b].child;
            reused[targetSlots[b++].index] = true;
        }
    }

    // Every clone is made before the target changes, so that a failure leaves it intact.
    std::vector<std::unique_ptr<DataContentBase>> clones;
    for (std::size_t j = 0; j < sourceCount; ++j) {
        if (placed[j])
            continue;
        std::unique_ptr<DataContentBase> copy(source.at(j)->clone());
        if (!copy)
            throw boost::bad_pointer("Null pointer in 'push_back()'");
        placed[j] = copy.get();
        clones.push_back(std::move(copy));
    }

    DataPointerArrayBase result;
    result.reserve(sourceCount); // the last step that can fail
    for (std::size_t i = targetCount; i-- > 0;) {
        std::unique_ptr<DataContentBase> child = target.release(i);
        if (reused[i])
            static_cast<void>(child.release()); // now owned through `placed`
    }
    for (DataContentBase* child : placed)
        result.pushBackOwned(child); // within the reserved capacity and never null: cannot fail
    for (auto& copy : clones)
        static_cast<void>(copy.release());
    target.swap(result);
}

} // namespace Qvx::PaintData
