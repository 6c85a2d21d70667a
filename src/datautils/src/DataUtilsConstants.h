#pragma once

#include <QString>

namespace Qvx {

// The runtime (additional-data) entry of a document object that holds whether it is selected.
extern const QString kSelectedKey;

} // namespace Qvx
