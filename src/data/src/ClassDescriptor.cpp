#include "data/src/ClassDescriptor.h"

#include <array>
#include <mutex>
#include <vector>

namespace Qvx::PaintData {

namespace {

const std::array<uint32_t, 256>& crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

std::recursive_mutex& buildMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

struct BuildPass
{
    int depth = 0;
    std::vector<std::atomic<bool>*> started;
};

thread_local BuildPass pass;

} // namespace

uint32_t classNameHash(const char* name)
{
    if (!name)
        return 0;
    const auto& table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        crc = table[(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool ClassDescriptor::isKindOfHash(uint32_t key) const
{
    for (const ClassDescriptor* d = this; d; d = d->base) {
        if (classNameHash(d->name) == key)
            return true;
    }
    return false;
}

bool ClassDescriptor::hasObjectFields() const
{
    return containsObjects(this);
}

bool containsObjects(const ClassDescriptor* descriptor)
{
    if (!descriptor)
        return false;
    const auto [begin, end] = descriptor->ownFields();
    for (const FieldDescriptor* f = begin; f != end; ++f) {
        switch (f->type) {
        case DataType_Pointer:
        case DataType_PointerArray:
            return true;
        case DataType_WeakRef:
            break;
        default:
            // A struct cannot embed itself by value; an array of its own class would need a stop, which no
            // class needs, so the recursion stays plain.
            if (f->nested && f->nested != descriptor && containsObjects(f->nested))
                return true;
            break;
        }
    }
    return false;
}

namespace Private {

const ClassDescriptor* buildDescriptorOnce(
    ClassDescriptor& record, std::atomic<bool>& complete, BuildDescriptorFunction build)
{
    if (complete.load(std::memory_order_acquire))
        return &record;
    std::lock_guard<std::recursive_mutex> lock(buildMutex());
    if (record.name)
        return &record; // complete, or being built further up this thread's call chain
    ++pass.depth;
    pass.started.push_back(&complete);
    build(record);
    if (--pass.depth == 0) {
        // Records reached through nested pointers are complete only now: publish them all together.
        for (std::atomic<bool>* flag : pass.started)
            flag->store(true, std::memory_order_release);
        pass.started.clear();
    }
    return &record;
}

} // namespace Private

} // namespace Qvx::PaintData
