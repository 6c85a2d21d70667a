#include "k7widgets/src/WidgetTypes.h"

#include "data/src/DataValueMetaTypes.h"
#include "k7widgets/src/EnumComboBox.h"
#include "utils/src/ValueTypes.h"

namespace Qvx {

void registerWidgetTypes()
{
    registerValueTypes();
    registerDataValueMetaTypes();
    qRegisterMetaType<EnumValues>("Qvx::EnumValues");
}

} // namespace Qvx
