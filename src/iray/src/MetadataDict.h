#pragma once

// Free-form values some renderer objects carry beside their database element.

#include <QHash>
#include <QString>
#include <QVariant>

namespace Qvx {
namespace IRay {

using MetadataDict = QHash<QString, QVariant>;

} // namespace IRay
} // namespace Qvx
