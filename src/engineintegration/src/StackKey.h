#pragma once

#include <QString>
#include <cstdint>
#include <tuple>

namespace Qvx {

// One stack of one texture set, as the engine integration files its results: the texture set's
// sceneMaterialUID first, then the stack's label.
struct StackKey
{
    quint64 materialUid = 0;
    QString label;

    bool operator<(const StackKey& o) const
    {
        if (materialUid != o.materialUid)
            return materialUid < o.materialUid;
        return label < o.label;
    }
    bool operator==(const StackKey& o) const { return materialUid == o.materialUid && label == o.label; }
    bool operator!=(const StackKey& o) const { return !(*this == o); }
};

// One channel output of a stack.
struct OutputKey
{
    StackKey stack;
    int32_t channelType = 0;

    bool operator<(const OutputKey& o) const
    {
        if (stack != o.stack)
            return stack < o.stack;
        return channelType < o.channelType;
    }
    bool operator==(const OutputKey& o) const { return stack == o.stack && channelType == o.channelType; }
};

} // namespace Qvx
