#include "k7script/tests/ScriptTestSupport.h"

#include "netutils/src/NetUtilsLogger.h"

namespace Qvx::test {

QStringList takeLogged(RecordingDelegate& recorder, const QString& channel)
{
    QStringList out;
    for (const Recorded& r : recorder.taken()) {
        if (r.channel == channel)
            out << r.message;
    }
    return out;
}

} // namespace Qvx::test

namespace {
// The application installs the network classes' log hook at start-up; these tests read the server's messages
// on its channels as the application's log has them.
const bool g_netUtilsHooked = (Qvx::NetUtils::installNetUtilsLogHook(), true);
} // namespace
