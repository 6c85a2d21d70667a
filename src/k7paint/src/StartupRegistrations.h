#pragma once

#include <QString>
#include <QStringList>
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

// What the start-up sequence registers itself rather than through a service. Main thread, once per
// process (each is idempotent).
namespace Qvx {

// The fixed-width names QVXInt8 ... QVXUInt64 as aliases of Qt's built-in integer meta types.
void registerValueTypes();

// The three places of the "style" file search path, in order of precedence: the user's style folder in the
// user data folder, the installation's one beside the executable, the built-in resources.
QStringList styleSearchPaths();
void registerStyleSearchPaths();

} // namespace Qvx
