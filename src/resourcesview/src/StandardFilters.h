#pragma once

#include "resourcesview/src/ResourcesFilter.h"

#include <QList>
#include <QString>

namespace Qvx {

// The filters of the resource slots, one pair per kind of slot for the whole run: a default that never
// changes and a working copy of it ("Textures picker", "Alphas picker", …) that pickers edit in place and
// that resetToDefault brings back. Widgets get the working copies; the defaults are reached through their
// defaultFilter. Built on first use, the defaults before the copies. Main thread only: the working copies
// are shared and not locked.
namespace StandardFilters {

// Every working copy, in the order of their names.
const QList<ResourcesFilter*>& all();
// The working copy of that name; null for any other name.
ResourcesFilter* find(const QString& name);
// The working copy a resource parameter's filter key stands for ("TEXTURE", "ENVIRONMENT", "LUT",
// "MATERIAL"); null for any other key.
ResourcesFilter* forParameterKey(const QString& key);

} // namespace StandardFilters

} // namespace Qvx
