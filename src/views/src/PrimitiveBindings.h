#pragma once

#include "data/src/DataType.h"
#include "dataviews/src/WidgetCoordinator.h"

#include <QVariantMap>

class QWidget;

namespace Qvx {

class AbstractDataView;

// The value types an editor property can be bound to: the primitive kind the member must have and the variant
// the editor sees (Float as float, Int as int, Bool as bool, Enum as uint, the vectors and ByteArray as their
// registered "Qvx::PaintData::…" meta-types).
enum class BoundValue
{
    Float,
    Float2,
    Float3,
    Float4,
    Int,
    Int2,
    Int3,
    Int4,
    Bool,
    Enum,
    ByteArray,
};

// Binds `propertyName` of `editor` (its USER property when null) to the primitive `memberName` of the Object
// `view` shows: a WidgetCoordinator registered with the view, which owns it. The reader throws "DataPrimitive:
// type mismatch" for a member of another kind and passes the value through `toEditor` when set; the writer
// passes the editor's value through `toData` when set, converts it to the value type (an Int or a Bool that does
// not convert writes 0 or false, a vector or a ByteArray that does not convert sends nothing) and emits
// set_object_primitive_requested, nothing while the view shows no valid Object. `memberName` must outlive the
// view (a literal).
WidgetCoordinator* bindPrimitive(BoundValue type, AbstractDataView* view, const char* memberName, QWidget* editor,
    const QVariantMap& options = QVariantMap(), const char* propertyName = nullptr,
    WidgetCoordinator::Converter toEditor = WidgetCoordinator::Converter(),
    WidgetCoordinator::Converter toData = WidgetCoordinator::Converter());

// The bound value type of a primitive kind; false for the kinds no editor binds (UInt, UInt64, matrices, WeakRef).
bool boundValueOf(PaintData::DataType kind, BoundValue* type);

// The primitive `memberName` of `object` as the editor variant of `type`; "DataPrimitive: type mismatch" when it
// has another kind.
QVariant readBoundValue(BoundValue type, const Object& object, const std::string& memberName);
// `value` as a primitive of `type`; Void when it does not convert (never for Int, Float, Bool and Enum).
Primitive boundPrimitive(BoundValue type, const QVariant& value);

// Registers, once per process, the conversions between the vector and string meta-types and the variants editors
// use for them (QVariantList of numbers, QString), both ways, so that QVariant::convert works between them.
void registerBoundValueConverters();

} // namespace Qvx
