#pragma once

// The names scripts read for the enumerations and flag sets of the paint document, as the document walker
// stores them: an enumerator's full name ("DataBlendingMode_AddSub"), a channel type's names joined with ","
// ("DataChannelType_BaseColor,DataChannelType_Height"), and the list of the set bits' names of a flag mask in
// the order of its table (the user channels after "DataChannelType_Normal"). The texts are built once per
// process and shared.

#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace Qvx {

// The full name of an enumerator; an empty string for a value outside the enumeration (nothing past the end of
// its table is read).
template <typename E> QString enumToString(E value)
{
    using Names = PaintData::DataEnumNames<E>;
    static const QVector<QString> names = [] {
        QVector<QString> texts;
        texts.reserve(Names::count);
        for (std::int32_t i = 0; i < Names::count; ++i)
            texts.append(QString::fromLatin1(Names::names[i]));
        return texts;
    }();
    const auto index = static_cast<std::int64_t>(value);
    return index >= 0 && index < names.size() ? names[static_cast<int>(index)] : QString();
}

// The names of the channel-type bits of the mask joined with ",", no space; empty for 0.
QString enumToString(PaintData::DataChannelType value);

// The names of the bits the value has in common with the flag table of `Flag` (DataChannelType,
// DataActionTag or DataProceduralWire), in table order; bits no row carries give nothing.
template <typename Flag> QStringList flagsToStringList(std::uint32_t value);
template <> QStringList flagsToStringList<PaintData::DataChannelType>(std::uint32_t value);
template <> QStringList flagsToStringList<PaintData::DataActionTag>(std::uint32_t value);
template <> QStringList flagsToStringList<PaintData::DataProceduralWire>(std::uint32_t value);

} // namespace Qvx
