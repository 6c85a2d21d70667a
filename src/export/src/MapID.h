#pragma once

#include "data/src/Object.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace Qvx {

// The kinds of source map; the value stored as `mapIdType` in preset data.
struct MapIdType
{
    enum Value : int32_t
    {
        Constant = 0,
        DocumentChannel = 1,
        VirtualMap = 2,
        MeshMap = 3,
        ObjectChannel = 4,
    };
};

// The component of a source map that an exported channel takes; the value stored as `channelSrc`.
struct ChannelSource
{
    enum Value : int32_t
    {
        Red = 0,
        Green = 1,
        Blue = 2,
        Alpha = 3,
        Luminance = 4,
    };
};

// Names one source map of an export: a constant, a document channel, a converted map, a mesh map, or one
// channel of one document object. Stored in preset data as the type plus the QDataStream bytes of `id`.
class MapID
{
public:
    // One channel of one document object.
    struct ObjectChannel
    {
        qint64 objectUid = 0;
        qint32 channel = 0;

        bool operator==(const ObjectChannel& other) const
        {
            return objectUid == other.objectUid && channel == other.channel;
        }
        bool operator!=(const ObjectChannel& other) const { return !(*this == other); }
        bool operator<(const ObjectChannel& other) const
        {
            return objectUid != other.objectUid ? objectUid < other.objectUid : channel < other.channel;
        }
    };

    // A document channel with no identifier yet.
    MapID();
    // `type` is Constant, DocumentChannel or MeshMap.
    MapID(int32_t type, unsigned int value);
    explicit MapID(const QString& virtualMap);
    explicit MapID(const ObjectChannel& objectChannel);
    // Rebuilds an identifier from its stored members; unreadable bytes leave `id` invalid.
    MapID(int32_t type, const QByteArray& storedBytes);

    QByteArray toStoredBytes() const;

    int32_t type() const { return m_type; }
    const QVariant& id() const { return m_id; }
    QString toString() const;
    // 0 when `id` does not hold or convert to an unsigned value.
    unsigned int toUInt() const;
    // The channel type of a document channel or an object channel; 0 when there is none.
    int32_t channelType() const;
    bool isChannel() const;
    // The name shown for the map: a constant's "Default black"/"Default white", a channel's user name or type
    // label (found in `stack`, which may be null), a converted map's or a mesh map's label; empty for an object
    // channel or an unknown name.
    QString label(const Object& stack = Object()) const;
    // Whether the map has one grey component; with a null `stack` a document channel is judged by its type.
    bool isSingleChannel(const Object& stack = Object()) const;

    bool operator==(const MapID& other) const;
    bool operator!=(const MapID& other) const { return !(*this == other); }
    // Type first, then the identifier values: the key order of every map keyed by identifiers.
    bool operator<(const MapID& other) const;

    // Makes the meta types known to Qt (both spellings of the object-channel name and its stream operators).
    // Runs at module start and again, harmlessly, before the first object-channel identifier.
    static void registerMetaTypes();

private:
    int32_t m_type = MapIdType::DocumentChannel;
    QVariant m_id;
};

uint qHash(const MapID& mapId, uint seed = 0);

QDataStream& operator<<(QDataStream& stream, const MapID::ObjectChannel& value);
QDataStream& operator>>(QDataStream& stream, MapID::ObjectChannel& value);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::MapID)
Q_DECLARE_METATYPE(Qvx::MapID::ObjectChannel)
