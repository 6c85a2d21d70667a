/*
 * Keeps the current host in a plain global pointer, which a host clears on destruction so that
 * current() does not dangle.
 */
#include "k7paint/src/ShellHost.h"

namespace Qvx {

namespace {
ShellHost* g_current = nullptr;
}

ShellHost::~ShellHost()
{
    if (g_current == this)
        g_current = nullptr;
}

ShellHost* ShellHost::current()
{
    return g_current;
}

void ShellHost::setCurrent(ShellHost* host)
{
    g_current = host;
}

QString ShellHost::styleSheetGradients(const QString& line)
{
    return line;
}

} // namespace Qvx
