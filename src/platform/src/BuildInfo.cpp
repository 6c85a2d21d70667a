#include "platform/src/BuildInfo.h"

#include "platform/BuildInfoValues.h"

namespace Qvx::Platform {

QString BuildInfo::softwareVersion()
{
    return QStringLiteral(LIMNEX_SOFTWARE_VERSION);
}

QString BuildInfo::softwareVersionName()
{
    return QStringLiteral(LIMNEX_SOFTWARE_VERSION_NAME);
}

QString BuildInfo::sourcesVersion()
{
    return QStringLiteral(LIMNEX_SOURCES_VERSION);
}

int BuildInfo::buildNumber()
{
    return LIMNEX_BUILD_NUMBER;
}

} // namespace Qvx::Platform
