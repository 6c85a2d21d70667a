#include "k7script/tests/ScriptTestSupport.h"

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
