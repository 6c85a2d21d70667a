#pragma once

#include <QtGlobal>

// The fixed-width names that signals, slots and properties may declare; registerValueTypes makes the
// meta-type system resolve each to the built-in type it stands for.
using QVXInt8 = char;
using QVXUInt8 = unsigned char;
using QVXInt16 = short;
using QVXUInt16 = unsigned short;
using QVXInt32 = int;
using QVXUInt32 = unsigned int;
using QVXInt64 = qlonglong;
using QVXUInt64 = qulonglong;

namespace Qvx {

// The fixed-width names QVXInt8 ... QVXUInt64 as aliases of Qt's built-in integer meta types. Main thread;
// any number of calls.
void registerValueTypes();

} // namespace Qvx
