#include "k7applicationstate/src/ToolButtonWithProperties.h"

#include <QStyle>

namespace Qvx {

ToolButtonWithProperties::ToolButtonWithProperties(const QString& name)
{
    setObjectName(QString(name).replace(QLatin1Char(' '), QLatin1Char('_')));
    ensurePolished(); // the style sheet's qproperty rules apply here, before the button is placed
}

} // namespace Qvx
