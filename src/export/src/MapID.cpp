/*
 * Implements the identifier of an export's source map as a type plus a QVariant, and derives
 * labels, grey or colour answers, an order, a hash and stored bytes from the two. The type decides
 * how the variant is read: an unsigned number for constants, document channels and mesh maps, a
 * name for converted maps, an ObjectChannel for one object's channel. The stored bytes hold the
 * variant alone, so the type must be kept beside them. Comparing, hashing and storing object
 * channels depend on the meta types being registered first.
 */
#include "export/src/MapID.h"

#include "data/src/Object.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportConstants.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <boost/functional/hash.hpp>
#include <mutex>

namespace Qvx {

namespace {

// Registered when the library is loaded, so that stored object-channel bytes read back before any identifier
// of that kind was built in this process.
const bool s_registeredAtStart = (MapID::registerMetaTypes(), true);

} // namespace

void MapID::registerMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<MapID>("Qvx::MapID");
        qRegisterMetaType<MapID::ObjectChannel>("Qvx::MapID::ObjectChannel");
        qRegisterMetaType<MapID::ObjectChannel>("MapID::ObjectChannel");
        // QVariant writes a user type under its registered name and looks that name up when
        // reading, so without these operators a stored object channel could not be read back.
        qRegisterMetaTypeStreamOperators<MapID::ObjectChannel>("Qvx::MapID::ObjectChannel");
        // Without comparators Qt compares user-type variants by address, so equal identifiers would differ.
        QMetaType::registerComparators<MapID::ObjectChannel>();
        // The exporter's signals name their results by this spelling.
        qRegisterMetaType<QMap<Object, ExportedMaps>>("QMap<Object,ExportedMaps>");
        qRegisterMetaType<ExportConfig>("Qvx::ExportConfig");
        qRegisterMetaType<ExportedMap>("Qvx::ExportedMap");
    });
}

MapID::MapID() = default;

MapID::MapID(int32_t type, unsigned int value)
    : m_type(type)
    , m_id(QVariant::fromValue(value))
{
}

MapID::MapID(const QString& virtualMap)
    : m_type(MapIdType::VirtualMap)
    , m_id(virtualMap)
{
}

MapID::MapID(const ObjectChannel& objectChannel)
    : m_type(MapIdType::ObjectChannel)
{
    // Needed before the variant is built, because a static initialiser elsewhere may create an
    // identifier before this unit's own initialiser has run.
    registerMetaTypes();
    m_id = QVariant::fromValue(objectChannel);
}

MapID::MapID(int32_t type, const QByteArray& storedBytes)
    : m_type(type)
{
    registerMetaTypes();
    QDataStream stream(storedBytes);
    stream >> m_id;
    // Empty or cut-off bytes and an unknown type name set the stream status; whatever was read up
    // to then is dropped.
    if (stream.status() != QDataStream::Ok)
        m_id = QVariant();
}

// Document channel 7 gives nine big-endian bytes: a four-byte type id, a null flag and the
// four-byte value. The reading constructor uses the same default stream settings, so both must
// change together.
QByteArray MapID::toStoredBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_id;
    return bytes;
}

QString MapID::toString() const
{
    return m_id.toString();
}

unsigned int MapID::toUInt() const
{
    // A converted map's name passes this test, since strings are convertible, but then fails to
    // parse; `ok` turns that into 0.
    if (!m_id.canConvert<unsigned int>())
        return 0;
    bool ok = false;
    const unsigned int value = m_id.toUInt(&ok);
    return ok ? value : 0;
}

int32_t MapID::channelType() const
{
    if (m_type == MapIdType::DocumentChannel)
        return static_cast<int32_t>(toUInt());
    // Decided by the content of the variant, not by m_type: numbers and names are no ObjectChannel
    // and give 0.
    if (!m_id.canConvert<ObjectChannel>())
        return 0;
    return m_id.value<ObjectChannel>().channel;
}

bool MapID::isChannel() const
{
    return m_type == MapIdType::DocumentChannel || m_type == MapIdType::ObjectChannel;
}

namespace {

// L8, L16, L16F and L32F.
bool isGreyFormat(int format)
{
    return format == 1 || format == 3 || format == 5 || format == 7;
}

} // namespace

QString MapID::label(const Object& stack) const
{
    switch (m_type) {
    case MapIdType::Constant:
        switch (toUInt()) {
        case 0:
            return QCoreApplication::translate("PresetMapView", "Default black");
        case 1:
            return QCoreApplication::translate("PresetMapView", "Default white");
        default:
            return QString();
        }
    case MapIdType::DocumentChannel:
        return ChannelPresenter::createForType(int(toUInt()), stack).label();
    case MapIdType::VirtualMap: {
        const ConvertedMapDesc* desc = findConvertedMap(toString());
        return desc ? desc->label : QString();
    }
    case MapIdType::MeshMap: {
        const unsigned int usage = toUInt();
        // The bound is checked before the cast, so a stored usage beyond the table gives an empty
        // label.
        return usage < unsigned(meshMapUsageCount) ? meshMapUsageLabel(MeshMapUsage(usage), false) : QString();
    }
    default:
        return QString();
    }
}

bool MapID::isSingleChannel(const Object& stack) const
{
    switch (m_type) {
    case MapIdType::Constant:
        return true;
    case MapIdType::DocumentChannel:
    case MapIdType::ObjectChannel: {
        const MaterialStackPresenter presenter(stack);
        if (!presenter.isValid())
            return !isRgbChannel(channelType());
        // With a valid stack the channel's actual format decides, not its type: format 3 is grey,
        // format 2 is not.
        return isGreyFormat(presenter.channelFormat(channelType()));
    }
    case MapIdType::VirtualMap: {
        const ConvertedMapDesc* desc = findConvertedMap(toString());
        return desc && !desc->isColor;
    }
    case MapIdType::MeshMap: {
        const unsigned int usage = toUInt();
        return usage == 1 || usage == 2 || usage == 5;
    }
    default:
        return false;
    }
}

bool MapID::operator==(const MapID& other) const
{
    return m_type == other.m_type && m_id == other.m_id;
}

bool MapID::operator<(const MapID& other) const
{
    // A constant (0) sorts before a document channel (1) whatever values they hold; the variants
    // are compared only within one type.
    if (m_type != other.m_type)
        return m_type < other.m_type;
    // Qt's own ordering of variants is what stored tables were sorted by; it is only marked for removal.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return m_id < other.m_id;
    QT_WARNING_POP
}

// Qt's seed argument is ignored, as a varying seed would change the result.
uint qHash(const MapID& mapId, uint)
{
    // Stable across processes and builds: the hash of the type and of the stored bytes, as the tools that
    // shipped identifier tables computed it.
    std::size_t seed = 0;
    boost::hash_combine(seed, static_cast<long long>(mapId.type()));
    const QByteArray bytes = mapId.toStoredBytes();
    // Signed bytes keep the hash independent of the platform's plain char: 0xff always enters as
    // -1.
    const signed char* begin = reinterpret_cast<const signed char*>(bytes.constData());
    boost::hash_combine(seed, boost::hash_range(begin, begin + bytes.size()));
    return static_cast<uint>(seed & 0xffffffffu);
}

QDataStream& operator<<(QDataStream& stream, const MapID::ObjectChannel& value)
{
    // Twelve bytes, the uid in eight and the channel in four; the reading operator must keep this
    // order.
    return stream << value.objectUid << value.channel;
}

QDataStream& operator>>(QDataStream& stream, MapID::ObjectChannel& value)
{
    return stream >> value.objectUid >> value.channel;
}

} // namespace Qvx
