#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Qvx {

// Given the names of the plug-ins that stored settings in the project, the name whose settings a plug-in takes
// over when it has none of its own; empty for none.
using NameChooser = std::function<QString(const QStringList& names)>;

} // namespace Qvx
