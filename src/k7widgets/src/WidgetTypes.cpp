#include "k7widgets/src/WidgetTypes.h"

#include "data/src/DataValueMetaTypes.h"
#include "k7widgets/src/ColorTypes.h"
#include "k7widgets/src/EnumComboBox.h"
#include "utils/src/ValueTypes.h"

namespace Qvx {

void registerWidgetTypes()
{
    registerValueTypes();
    registerDataValueMetaTypes();
    qRegisterMetaType<EnumValues>("Qvx::EnumValues");
    // The colour widgets' name of Float3, so that their signals queue and connect by signature under it.
    qRegisterMetaType<Rgb>("Rgb");
}

} // namespace Qvx
