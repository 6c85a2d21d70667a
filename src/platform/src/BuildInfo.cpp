/*
 * Turns the build's version macros into strings and joins them into one full version.
 */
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

QString BuildInfo::fullVersion()
{
    QString version = softwareVersion();
    if (!softwareVersionName().isEmpty())
        version += QLatin1Char('-') + softwareVersionName();
    // For example, version 1.2.0, name beta, build 57 and sources abcdef0123 give
    // 1.2.0-beta+57.abcdef0; with an empty name the dash goes too.
    return QStringLiteral("%1+%2.%3").arg(version).arg(buildNumber()).arg(sourcesVersion().left(7));
}

} // namespace Qvx::Platform
