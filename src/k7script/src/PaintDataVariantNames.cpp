#include "k7script/src/PaintDataVariantNames.h"

#include <iterator>

namespace Qvx {

namespace {

struct FlagText
{
    std::uint32_t bit;
    QString name;
};

template <typename Rows> QVector<FlagText> flagTexts(const Rows& rows)
{
    QVector<FlagText> texts;
    texts.reserve(static_cast<int>(std::size(rows)));
    for (const auto& row : rows)
        texts.append({ static_cast<std::uint32_t>(row.bit), QString::fromLatin1(row.name) });
    return texts;
}

// The channel table keeps its rows as channel descriptions; the walker needs only the bit and the name.
struct ChannelRow
{
    std::uint32_t bit;
    const char* name;
};

const QVector<FlagText>& channelTexts()
{
    static const QVector<FlagText> texts = [] {
        ChannelRow rows[PaintData::channelTypeCount];
        for (int i = 0; i < PaintData::channelTypeCount; ++i) {
            const PaintData::DataChannelTypeInfo& info = PaintData::channelTypeTable[i];
            rows[i] = { static_cast<std::uint32_t>(info.type), info.enumeratorName };
        }
        return flagTexts(rows);
    }();
    return texts;
}

QStringList namesOf(const QVector<FlagText>& texts, std::uint32_t value)
{
    QStringList names;
    for (const FlagText& row : texts) {
        if (value & row.bit)
            names.append(row.name);
    }
    return names;
}

} // namespace

QString enumToString(PaintData::DataChannelType value)
{
    const QVector<FlagText>& texts = channelTexts();
    const auto mask = static_cast<std::uint32_t>(value);
    // A channel holds one bit: its name is shared, not joined anew.
    for (const FlagText& row : texts) {
        if (mask == row.bit)
            return row.name;
    }
    return namesOf(texts, mask).join(QLatin1Char(','));
}

template <> QStringList flagsToStringList<PaintData::DataChannelType>(std::uint32_t value)
{
    return namesOf(channelTexts(), value);
}

template <> QStringList flagsToStringList<PaintData::DataActionTag>(std::uint32_t value)
{
    static const QVector<FlagText> texts = flagTexts(PaintData::actionTagNames);
    return namesOf(texts, value);
}

template <> QStringList flagsToStringList<PaintData::DataProceduralWire>(std::uint32_t value)
{
    static const QVector<FlagText> texts = flagTexts(PaintData::proceduralWireNames);
    return namesOf(texts, value);
}

} // namespace Qvx
