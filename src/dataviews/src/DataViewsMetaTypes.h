#pragma once

#include "data/src/Primitive.h"
#include "data/src/Struct.h"

#include <QMetaType>

namespace Qvx {

// Registers the types the views' signals and properties carry: the Object handle (also under "Qvx__Object",
// the type name of a view's data property), Struct, Primitive, GenericAction, MemberClass and the data model's
// string, which also converts to QString (UTF-8) so that Qt's own item views and delegates can show it. Once
// per process.
void registerDataViewsMetaTypes();

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::Struct)
Q_DECLARE_METATYPE(Qvx::Primitive)
