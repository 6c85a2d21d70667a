#pragma once

#include "data/src/DataClassType.h"

#include <QMetaType>

namespace Qvx {

// The kind of a member (1 primitive, 2 object, 4 struct, 8 object array, 16 struct array), also the kind of
// the class an array edit creates (2 object class, 4 struct class), as the tree editor's requests carry it.
using MemberClass = MemberKind;

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::MemberClass)
