#include "baking/src/GlRequirements.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"

#include <QCoreApplication>
#include <cstdio>

namespace Qvx::Baking {

bool currentContextHasVersion(int wantedMajor, int wantedMinor)
{
    if (!OglUtils::hasCurrentContext())
        return false;
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // Compatibility and core strings alike begin with "major.minor".
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return false;
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

bool checkGl33(QString* reason, const char* translationContext)
{
    if (currentContextHasVersion(3, 3))
        return true;
    // The trailing blank is part of the name, as a space-separated extension query has it.
    if (reason)
        *reason = QCoreApplication::translate(translationContext, "REQUIRED_EXTENSIONS_MISSING:\n%1")
                      .arg(QStringLiteral("GL_VERSION_3_3 "));
    return false;
}

} // namespace Qvx::Baking
