#include "utils/src/ValueTypes.h"

#include <QMetaType>

namespace Qvx {

void registerValueTypes()
{
    const struct
    {
        const char* name;
        int id;
    } types[] = {
        { "QVXInt8", QMetaType::Char },
        { "QVXUInt8", QMetaType::UChar },
        { "QVXInt16", QMetaType::Short },
        { "QVXUInt16", QMetaType::UShort },
        { "QVXInt32", QMetaType::Int },
        { "QVXUInt32", QMetaType::UInt },
        { "QVXInt64", QMetaType::LongLong },
        { "QVXUInt64", QMetaType::ULongLong },
    };
    for (const auto& type : types)
        QMetaType::registerNormalizedTypedef(QMetaObject::normalizedType(type.name), type.id);
}

} // namespace Qvx
