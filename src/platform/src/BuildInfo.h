#pragma once

#include <QString>

namespace Qvx::Platform {

// The version constants of this build, written by the build system.
struct BuildInfo
{
    static QString softwareVersion(); // the project version, "0.1.0"
    static QString softwareVersionName(); // the release name, empty for builds without one
    static QString sourcesVersion(); // the revision of the sources, 40 hexadecimal digits, or "Unknown"
    static int buildNumber(); // the build counter, 0 for local builds
    // The version, the release name after "-" when there is one, then "+", the build number, "." and the first
    // seven digits of the revision: "0.1.0+0.f603e65".
    static QString fullVersion();
};

} // namespace Qvx::Platform
