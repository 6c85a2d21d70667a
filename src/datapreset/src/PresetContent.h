#pragma once

// The content of a preset that holds one object under one member of its root (smart materials, smart masks):
// how a new root is made around a copy of the user's object.

#include "data/src/Object.h"

#include <QString>

namespace Qvx {

class DataContext;

// A new root of class `rootClass` in `context` whose `member` holds a deep copy of `content` (new uids); the
// source is left as it was. A null object for null content, an unknown class or a data error: the preset then
// has no valid data and its factories drop it.
Object createPresetRoot(DataContext& context, const QString& rootClass, const QString& member, const Object& content);

} // namespace Qvx
