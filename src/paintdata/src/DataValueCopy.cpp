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

uint64_t uidOf(const DataContentBase* child)
{
    const auto* object = dynamic_cast<const DataObjectBase*>(child);
    return object ? object->uid : 0;
}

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

    std::vector<uint64_t> sourceUids;
    sourceUids.reserve(sourceCount);
    for (std::size_t i = 0; i < sourceCount; ++i)
        sourceUids.push_back(uidOf(source.at(i)));
    std::sort(sourceUids.begin(), sourceUids.end());

    // The children of the target that the source still names, ordered by uid and then by address.
    struct Kept
    {
        uint64_t uid;
        DataContentBase* child;
        std::size_t index; // position in the target
        std::size_t taken; // on the first pair of a uid: how many pairs of that uid are placed already
    };
    std::vector<Kept> kept;
    for (std::size_t i = 0; i < targetCount; ++i) {
        DataContentBase* child = target.at(i);
        const uint64_t uid = uidOf(child);
        if (std::binary_search(sourceUids.begin(), sourceUids.end(), uid))
            kept.push_back({ uid, child, i, 0 });
    }
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return a.uid != b.uid ? a.uid < b.uid : std::less<const DataContentBase*>()(a.child, b.child);
    });
    const auto byUid = [](const Kept& k, uint64_t uid) { return k.uid < uid; };

    // Plan the result and make every clone before the target changes, so that a failure leaves it intact.
    std::vector<DataContentBase*> placed(sourceCount, nullptr);
    std::vector<bool> reused(targetCount, false);
    std::vector<std::unique_ptr<DataContentBase>> clones;
    for (std::size_t j = 0; j < sourceCount; ++j) {
        const DataContentBase* element = source.at(j);
        const uint64_t uid = uidOf(element);
        const auto first = std::lower_bound(kept.begin(), kept.end(), uid, byUid);
        if (first != kept.end() && first->uid == uid) {
            const auto next = first + static_cast<std::ptrdiff_t>(first->taken);
            if (next != kept.end() && next->uid == uid) {
                ++first->taken;
                placed[j] = next->child;
                reused[next->index] = true;
                continue;
            }
        }
        std::unique_ptr<DataContentBase> copy(element->clone());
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
