/*
 * Moves values between the primitives of a data object and the properties of Qt editors.
 * bindPrimitive joins two closures in a WidgetCoordinator: the reader goes through readBoundValue,
 * the writer through boundPrimitive and then a request signal of the view. kindOf is the single
 * table from bound types to stored kinds, used for the type check and for the reverse search in
 * boundValueOf. Vectors and byte strings are written with the help of Qt meta-type converters, so
 * registerBoundValueConverters has to run before such a conversion.
 */
#include "views/src/PrimitiveBindings.h"

#include "data/src/DataException.h"
#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataViewsMetaTypes.h"

#include <QString>
#include <QVariantList>

namespace Qvx {

namespace {

// The length comes from the vector type at compile time, so a Float3 of 1, 2, 3 gives a list of
// three numbers in that order.
template <typename Vector> QVariantList toList(const Vector& vector)
{
    QVariantList out;
    for (int i = 0; i < int(Vector::RowsAtCompileTime); ++i)
        out << QVariant::fromValue(vector[i]);
    return out;
}

// A list of exactly as many numbers as the vector has components; zeros otherwise (the converter cannot refuse).
template <typename Vector> Vector fromList(const QVariantList& list)
{
    using Scalar = typename Vector::Scalar;
    // A list of two numbers for a Float3 returns these zeros, and to Qt the conversion has
    // succeeded, so take reports a value and not a failure.
    Vector out = Vector::Zero();
    if (list.size() != int(Vector::RowsAtCompileTime))
        return out;
    // Items convert one by one, and an item that is no number becomes 0 without touching its
    // neighbours: "1", "x", 3 gives 1, 0, 3.
    for (int i = 0; i < list.size(); ++i)
        out[i] = list[i].value<Scalar>();
    return out;
}

// To be run once per vector type, since Qt refuses a second converter for the same pair of types
// and prints a warning. The static in registerBoundValueConverters sees to that.
template <typename Vector> void registerVector()
{
    QMetaType::registerConverter<Vector, QVariantList>(&toList<Vector>);
    QMetaType::registerConverter<QVariantList, Vector>(&fromList<Vector>);
}

void typeMismatch()
{
    throw DataException("DataPrimitive: type mismatch");
}

// The switch has no default, so a compiler can warn when a new BoundValue lacks its case. No
// enumerator maps to Void, which is why boundValueOf answers false for it.
PaintData::DataType kindOf(BoundValue type)
{
    switch (type) {
    case BoundValue::Float:
        return PaintData::DataType_Float;
    case BoundValue::Float2:
        return PaintData::DataType_Float2;
    case BoundValue::Float3:
        return PaintData::DataType_Float3;
    case BoundValue::Float4:
        return PaintData::DataType_Float4;
    case BoundValue::Int:
        return PaintData::DataType_Int;
    case BoundValue::Int2:
        return PaintData::DataType_Int2;
    case BoundValue::Int3:
        return PaintData::DataType_Int3;
    case BoundValue::Int4:
        return PaintData::DataType_Int4;
    case BoundValue::Bool:
        return PaintData::DataType_Bool;
    case BoundValue::Enum:
        return PaintData::DataType_Enum;
    case BoundValue::ByteArray:
        return PaintData::DataType_ByteArray;
    }
    return PaintData::DataType_Void;
}

// The value as T when it is one or converts to one; none otherwise.
template <typename T> bool take(const QVariant& value, T* out)
{
    if (value.userType() == qMetaTypeId<T>()) {
        *out = value.value<T>();
        return true;
    }
    // convert changes the variant in place, so it works on a copy. When it fails, `out` is left as
    // it was.
    QVariant converted = value;
    if (!converted.convert(qMetaTypeId<T>()))
        return false;
    *out = converted.value<T>();
    return true;
}

// Serves ByteArray as well as the vectors. `vector` may hold no defined value until take succeeds,
// so it is used only in that case; otherwise the empty Primitive tells the caller that nothing
// converted.
template <typename T> Primitive vectorPrimitive(const QVariant& value)
{
    T vector;
    return take(value, &vector) ? Primitive(vector) : Primitive();
}

} // namespace

void registerBoundValueConverters()
{
    // The initialiser of a local static runs once, even with several threads calling, so later
    // calls register nothing again.
    static const bool registered = [] {
        registerDataValueMetaTypes();
        registerDataViewsMetaTypes(); // holds std::string -> QString
        registerVector<PaintData::Float2>();
        registerVector<PaintData::Float3>();
        registerVector<PaintData::Float4>();
        registerVector<PaintData::Int2>();
        registerVector<PaintData::Int3>();
        registerVector<PaintData::Int4>();
        // Stores the text as UTF-8. The opposite direction comes from the data views registration
        // above.
        QMetaType::registerConverter<QString, PaintData::ByteArray>(
            [](const QString& text) { return text.toStdString(); });
        return true;
    }();
    (void)registered;
}

bool boundValueOf(PaintData::DataType kind, BoundValue* type)
{
    // A new BoundValue must be added to this list as well as to kindOf, or its kind is reported as
    // not bindable. When nothing matches, `*type` is not written.
    static const BoundValue all[] = { BoundValue::Float, BoundValue::Float2, BoundValue::Float3, BoundValue::Float4,
        BoundValue::Int, BoundValue::Int2, BoundValue::Int3, BoundValue::Int4, BoundValue::Bool, BoundValue::Enum,
        BoundValue::ByteArray };
    for (BoundValue candidate : all) {
        if (kindOf(candidate) == kind) {
            *type = candidate;
            return true;
        }
    }
    return false;
}

QVariant readBoundValue(BoundValue type, const Object& object, const std::string& memberName)
{
    const Primitive primitive = object.getPrimitive(memberName);
    // Checked before a typed accessor is called, so an Int member bound as Float throws and is not
    // converted silently.
    if (primitive.type() != kindOf(type))
        typeMismatch();
    switch (type) {
    case BoundValue::Float:
        return QVariant::fromValue(primitive.floatValue());
    case BoundValue::Float2:
        return QVariant::fromValue(primitive.float2Value());
    case BoundValue::Float3:
        return QVariant::fromValue(primitive.float3Value());
    case BoundValue::Float4:
        return QVariant::fromValue(primitive.float4Value());
    case BoundValue::Int:
        return QVariant::fromValue(primitive.intValue());
    case BoundValue::Int2:
        return QVariant::fromValue(primitive.int2Value());
    case BoundValue::Int3:
        return QVariant::fromValue(primitive.int3Value());
    case BoundValue::Int4:
        return QVariant::fromValue(primitive.int4Value());
    case BoundValue::Bool:
        return QVariant::fromValue(primitive.boolValue());
    case BoundValue::Enum:
        // Leaves as unsigned, and boundPrimitive casts it back to int32_t: a stored -1 reaches the
        // editor as 4294967295 and returns as -1.
        return QVariant::fromValue(uint(primitive.enumValue().value));
    case BoundValue::ByteArray:
        return QVariant::fromValue(primitive.stringValue());
    }
    return QVariant();
}

Primitive boundPrimitive(BoundValue type, const QVariant& value)
{
    // Repeated here because this function can be called without bindPrimitive having run first.
    registerBoundValueConverters();
    switch (type) {
    case BoundValue::Float:
        return Primitive(value.toFloat());
    case BoundValue::Float2:
        return vectorPrimitive<PaintData::Float2>(value);
    case BoundValue::Float3:
        return vectorPrimitive<PaintData::Float3>(value);
    case BoundValue::Float4:
        return vectorPrimitive<PaintData::Float4>(value);
    case BoundValue::Int:
        return Primitive(int32_t(value.toInt()));
    case BoundValue::Int2:
        return vectorPrimitive<PaintData::Int2>(value);
    case BoundValue::Int3:
        return vectorPrimitive<PaintData::Int3>(value);
    case BoundValue::Int4:
        return vectorPrimitive<PaintData::Int4>(value);
    case BoundValue::Bool:
        return Primitive(value.toBool());
    case BoundValue::Enum:
        return Primitive(PaintData::EnumBase(int32_t(value.toUInt())));
    case BoundValue::ByteArray:
        return vectorPrimitive<PaintData::ByteArray>(value);
    }
    return Primitive();
}

WidgetCoordinator* bindPrimitive(BoundValue type, AbstractDataView* view, const char* memberName, QWidget* editor,
    const QVariantMap& options, const char* propertyName, WidgetCoordinator::Converter toEditor,
    WidgetCoordinator::Converter toData)
{
    registerBoundValueConverters();
    const std::string member = memberName;
    // Captures its values by copy because it runs long after this call has returned. A type
    // mismatch thrown by readBoundValue passes through to the coordinator.
    auto reader = [type, member, toEditor](const Object& object) {
        const QVariant value = readBoundValue(type, object, member);
        return toEditor.empty() ? value : toEditor(value);
    };
    const QString field = QString::fromLatin1(memberName);
    auto writer = [type, field, toData](AbstractDataView* target, const Object& object, QVariant value) {
        // The coordinator keeps the Object of its last refresh: a view that shows none since sends nothing.
        if (!object.isValid() || !target->data().isValid())
            return;
        // Runs before the conversion, so `toData` may return any variant that boundPrimitive can
        // turn into the bound type.
        if (!toData.empty())
            value = toData(value);
        const Primitive primitive = boundPrimitive(type, value);
        // Void means the value did not convert; sending it would ask the view to replace the
        // member's value with nothing.
        if (primitive.type() == PaintData::DataType_Void)
            return;
        emit target->set_object_primitive_requested(object, field, primitive);
    };
    auto* coordinator = new WidgetCoordinator(view, reader, writer, editor, options, propertyName);
    view->addListener(coordinator);
    return coordinator;
}

} // namespace Qvx
