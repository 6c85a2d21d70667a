/*
 * Translates between channel type bits, their identifiers, their display names and the texture
 * format names. Names come from the paint document's type table through channelTypeText and are
 * returned raw or translated. Parsing goes the other way through lower-cased hash tables that
 * lookUp fills on the first call and keeps for the life of the process. channelTypeFromName tries
 * its sources from fixed to stack-specific, so a user name cannot hide an identifier or alias.
 */
#include "datautils/src/ChannelTypes.h"

#include "datautils/src/ChannelPresenter.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/TextureFormat.h"

#include <QCoreApplication>
#include <QHash>

namespace Qvx {

namespace {

constexpr uint32_t everyChannel = 0x0FFFFFFFu;
constexpr uint32_t everyBit = 0xFFFFFFFFu;
// The macro only marks the text for extraction; its context must stay the one channelTypeLabel
// passes to translate.
const char* const allShort = QT_TRANSLATE_NOOP("ChannelType", "all");
const char* const allLong = QT_TRANSLATE_NOOP("ChannelType", "All");

const char* channelTypeText(uint32_t type, bool shortName)
{
    // Both full masks are tested before the table lookup, since they are names for a set and not
    // for one bit.
    if (type == everyChannel || type == everyBit)
        return shortName ? allShort : allLong;
    const PaintData::DataChannelTypeInfo* info = PaintData::channelTypeInfo(type);
    if (!info)
        return nullptr;
    return shortName ? info->shortLabel : info->label;
}

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Looks `text` up, lower-cased, in a table filled once by `fill`.
template <typename Fill> bool lookUp(QHash<QString, int>& table, Fill&& fill, const QString& text, int& value)
{
    // An empty table means not yet filled, so fill must insert at least one entry or it runs on
    // every call.
    if (table.isEmpty())
        fill(table);
    const auto it = table.constFind(text.toLower());
    if (it == table.constEnd())
        return false;
    // Written only on a hit, so a miss leaves the caller's value alone.
    value = it.value();
    return true;
}

} // namespace

QLatin1String channelIdentifier(int type)
{
    const PaintData::DataChannelTypeInfo* info = PaintData::channelTypeInfo(static_cast<uint32_t>(type));
    return info ? QLatin1String(info->identifier) : QLatin1String();
}

QString channelTypeName(uint32_t type, bool shortName)
{
    const char* text = channelTypeText(type, shortName);
    return text ? QString::fromLatin1(text) : QString();
}

QString channelTypeLabel(uint32_t type, bool shortName)
{
    const char* text = channelTypeText(type, shortName);
    return text ? QCoreApplication::translate("ChannelType", text) : QString();
}

int channelTypeFromIdentifier(const QString& text, bool* ok)
{
    static QHash<QString, int> table;
    int type = 0;
    const bool found = lookUp(
        table,
        [](QHash<QString, int>& t) {
            // Keys are lowered here because lookUp lowers only the searched text.
            for (uint32_t bit = 1; bit <= PaintData::DataChannelType_Scattering; bit <<= 1)
                t.insert(QString(channelIdentifier(static_cast<int>(bit))).toLower(), static_cast<int>(bit));
            t.insert(QStringLiteral("scattering0"), PaintData::DataChannelType_Scattering);
        },
        text, type);
    setOk(ok, found);
    return found ? type : 0;
}

// Since "mask" succeeds with type 0, only ok tells it from an unknown name.
int channelTypeFromName(const QString& text, const Object& stack, bool* ok)
{
    bool found = false;
    int type = channelTypeFromIdentifier(text, &found);
    if (!found) {
        static QHash<QString, int> aliases;
        found = lookUp(
            aliases,
            [](QHash<QString, int>& t) {
                t.insert(QStringLiteral("mask"), 0);
                t.insert(QStringLiteral("base color"), 0x1);
                t.insert(QStringLiteral("anisotropy level"), 0x100);
                t.insert(QStringLiteral("anisotropy angle"), 0x200);
                t.insert(QStringLiteral("specular level"), 0x2000000);
                t.insert(QStringLiteral("blending mask"), 0x4000000);
                for (int user = 0; user < 8; ++user)
                    t.insert(QStringLiteral("user %1").arg(user), PaintData::DataChannelType_User0 << user);
            },
            text, type);
    }
    if (!found && stack.isValid()) {
        const QString lower = text.toLower();
        for (int user = 0; user < 8 && !found; ++user) {
            const int candidate = PaintData::DataChannelType_User0 << user;
            // identifier() falls back to the fixed identifier, but those were already ruled out
            // above, so a match here is a user name. With duplicate names the lowest user channel
            // wins.
            if (ChannelPresenter::createForType(candidate, stack).identifier().toLower() == lower) {
                type = candidate;
                found = true;
            }
        }
    }
    setOk(ok, found);
    return found ? type : 0;
}

QLatin1String textureFormatName(int format)
{
    return QLatin1String(PaintData::textureFormatName(format));
}

int parseTextureFormat(const QString& name, bool* ok)
{
    static QHash<QString, int> table;
    int format = noTextureFormat;
    const bool found = lookUp(
        table,
        [](QHash<QString, int>& t) {
            // Covers formats 0 to 8; 9 stays out because it is the value for unknown names.
            for (int f = 0; f < noTextureFormat; ++f)
                t.insert(QString::fromLatin1(PaintData::textureFormatName(f)).toLower(), f);
        },
        name, format);
    setOk(ok, found);
    return found ? format : noTextureFormat;
}

} // namespace Qvx
