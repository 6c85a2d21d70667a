/*
 * Lifts stored export presets to the current data version through a chain of steps, one for each
 * source version. The steps register themselves with the single serializer during static
 * initialisation, and their number is the current version. The only step that changes data walks
 * the tree, stops at each channel and rewrites its map id, which has to be unpacked from its
 * QDataStream form and packed again.
 */
#include "resourceexportpreset/src/DataExportPresetSerializer.h"

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVariant>

namespace Qvx {

namespace {

constexpr int kNamedMapIdType = 2;

// A missing member or empty bytes leave the variant invalid, so the result is an empty text, which
// matches no name.
QString mapIdText(const DynamicValue* mapId)
{
    const std::string& bytes = mapId ? mapId->byteArray() : std::string();
    QDataStream stream(QByteArray::fromStdString(bytes));
    QVariant value;
    stream >> value;
    return value.toString();
}

std::string mapIdBytes(const QString& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QVariant(text);
    return bytes.toStdString();
}

// A channel without an enum `mapIdType` throws, which ends the whole lift. The id is compared
// exactly, so "normal" stays as it is.
void renameOpenGlNormal(DynamicValue& channel)
{
    const DynamicValue* type = channel.findMember("mapIdType");
    if (!type || !type->holds<PaintData::EnumBase>())
        throw DataException("DataPrimitive: type mismatch");
    if (type->value<PaintData::EnumBase>().value != kNamedMapIdType)
        return;
    if (mapIdText(channel.findMember("mapId")) == QLatin1String("Normal"))
        channel.member("mapId") = DynamicValue::fromByteArray(mapIdBytes(QStringLiteral("Normal_OpenGL")));
}

// The steps are entered in this order before main; the serializer's file is always linked in with it.
const DataUpdaterRegistration<_DataExportPresetSerializer_0> step0(DataExportPresetSerializer::instance());
const DataUpdaterRegistration<_DataExportPresetSerializer_1> step1(DataExportPresetSerializer::instance());

} // namespace

DataExportPresetSerializer& DataExportPresetSerializer::instance()
{
    static DataExportPresetSerializer serializer;
    return serializer;
}

uint32_t DataExportPresetSerializer::version() const
{
    // Steps from 0 and from 1 give version 2; registering another step raises the version by
    // itself.
    return static_cast<uint32_t>(updaters().size());
}

void _DataExportPresetSerializer_0::update(DynamicValue&, DataSerializerUserData*) { }

void _DataExportPresetSerializer_1::update(DynamicValue& root, DataSerializerUserData*)
{
    const uint32_t channelClass = DynamicValue::nameId("DataExportChannel");
    DynamicValueVisitor visitor;
    visitor.addClassRule([channelClass](uint32_t name) { return name == channelClass; }, renameOpenGlNormal);
    visitor.visit(root);
}

} // namespace Qvx
