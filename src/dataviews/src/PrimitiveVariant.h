#pragma once

#include "data/src/Primitive.h"

#include <QVariant>

namespace Qvx {

// A primitive as the tree editor shows it: Float, Int, Bool, UInt and UInt64 as Qt's own types, the vector,
// matrix, Enum, WeakRef and string kinds as their registered "Qvx::PaintData::…" meta-types; Void as the
// text "unsupported format". A failing conversion gives an empty QString.
QVariant primitiveToVariant(const Primitive& primitive);

// An edited value back as a primitive, the first that fits of: Int2, Int3, Int4, Float2, Float3, Float4,
// Matrix3, Matrix4, the data model's string, Enum, WeakRef (each by conversion), then by the variant's own type
// QString (UTF-8), bool, float, int, uint, qulonglong. Void when none fits.
Primitive variantToPrimitive(const QVariant& value);
// variantToPrimitive for an edit of `member`; a value that fits no kind is logged on "DefaultDataView" (and
// gives Void, which the caller does not request).
Primitive editedPrimitive(const QVariant& value, const QString& member);

} // namespace Qvx
