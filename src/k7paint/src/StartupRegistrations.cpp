#include "k7paint/src/StartupRegistrations.h"

#include "utils/src/FilePaths.h"

#include <QDir>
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

QStringList styleSearchPaths()
{
    return { documentsLocation() + QStringLiteral("/style"), QDir(resourcesPath()).filePath(QStringLiteral("style")),
        QStringLiteral(":/") };
}

void registerStyleSearchPaths()
{
    QDir::setSearchPaths(QStringLiteral("style"), styleSearchPaths());
}

} // namespace Qvx
