/*
 * Translates between the data layer's Primitive and the QVariant that Qt's item views pass around.
 * primitiveToVariant() switches on the primitive's type and wraps vectors, matrices and the like
 * as their own metatypes; variantToPrimitive() goes back, trying those metatypes before Qt's
 * built-in ones. editedPrimitive() adds a log entry for a value that has no counterpart, which
 * callers can recognise by the void type.
 */
#include "dataviews/src/PrimitiveVariant.h"

#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/DataViewsConstants.h"

#include <QString>
#include <exception>
#include <optional>

namespace Qvx {

namespace {

// T must be the type the primitive holds, since the result of getIf() is dereferenced; each call
// sits under the case for its type.
template <typename T> QVariant typed(const Primitive& primitive)
{
    return QVariant::fromValue(*primitive.getIf<T>());
}

template <typename T> std::optional<Primitive> converted(const QVariant& value)
{
    if (!value.canConvert<T>())
        return std::nullopt;
    return Primitive(value.value<T>());
}

} // namespace

QVariant primitiveToVariant(const Primitive& primitive)
{
    using namespace PaintData;
    registerDataValueMetaTypes();
    try {
        switch (primitive.type()) {
        case DataType_Float:
            return QVariant(primitive.floatValue());
        case DataType_Float2:
            return typed<Float2>(primitive);
        case DataType_Float3:
            return typed<Float3>(primitive);
        case DataType_Float4:
            return typed<Float4>(primitive);
        case DataType_Int:
            return QVariant(int(primitive.intValue()));
        case DataType_Int2:
            return typed<Int2>(primitive);
        case DataType_Int3:
            return typed<Int3>(primitive);
        case DataType_Int4:
            return typed<Int4>(primitive);
        case DataType_Enum:
            return typed<EnumBase>(primitive);
        case DataType_Bool:
            return QVariant(primitive.boolValue());
        case DataType_UInt:
            return QVariant(uint(primitive.uint32Value()));
        case DataType_UInt64:
            // qulonglong is the type variantToPrimitive() matches as ULongLong, so the value
            // returns as 64 bits unsigned.
            return QVariant(qulonglong(primitive.uint64Value()));
        case DataType_Matrix3:
            return typed<Matrix3>(primitive);
        case DataType_Matrix4:
            return typed<Matrix4>(primitive);
        case DataType_WeakRef:
            return typed<DataWeakRefBase>(primitive);
        case DataType_ByteArray:
            return typed<ByteArray>(primitive);
        default:
            return QVariant(QStringLiteral("unsupported format"));
        }
    } catch (const std::exception&) {
        // A failed read shows as an empty cell instead of an exception passing into the view.
        return QVariant(QString());
    }
}

Primitive variantToPrimitive(const QVariant& value)
{
    using namespace PaintData;
    registerDataValueMetaTypes();
    for (auto attempt : { &converted<Int2>, &converted<Int3>, &converted<Int4>, &converted<Float2>, &converted<Float3>,
             &converted<Float4>, &converted<Matrix3>, &converted<Matrix4>, &converted<ByteArray>, &converted<EnumBase>,
             &converted<DataWeakRefBase> }) {
        // The first type that accepts the value wins, so the order of the list decides when a
        // value converts to several of them.
        if (std::optional<Primitive> primitive = attempt(value))
            return *primitive;
    }
    // Built-in types are matched exactly, not by convertibility: a double, unless taken above,
    // ends in the empty primitive, so an editor for a float has to supply a float.
    switch (value.userType()) {
    case QMetaType::QString:
        return Primitive(ByteArray(value.toString().toStdString()));
    case QMetaType::Bool:
        return Primitive(value.toBool());
    case QMetaType::Float:
        return Primitive(value.toFloat());
    case QMetaType::Int:
        return Primitive(int32_t(value.toInt()));
    case QMetaType::UInt:
        return Primitive(uint32_t(value.toUInt()));
    case QMetaType::ULongLong:
        return Primitive(uint64_t(value.toULongLong()));
    default:
        return Primitive();
    }
}

Primitive editedPrimitive(const QVariant& value, const QString& member)
{
    Primitive primitive = variantToPrimitive(value);
    if (primitive.type() == PaintData::DataType_Void)
        logDebugError(kDefaultDataViewLog)
            << QStringLiteral("No primitive value for %1 from a %2").arg(member, QString::fromLatin1(value.typeName()));
    return primitive;
}

} // namespace Qvx
