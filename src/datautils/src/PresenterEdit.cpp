/*
 * Wraps a single document write in the logging guard, passing on the file and line that the macros
 * capture, so that a log entry names the presenter's code instead of this one.
 */
#include "datautils/src/PresenterEdit.h"

namespace Qvx {

void setPrimitiveThrough(DataModifier* modifier, const Object& target, const QString& memberName,
    const Primitive& value, const LogChannel& channel, const char* file, int line)
{
    editThroughModifier(modifier, channel, file, line,
        [&](DataModifier& edit) { edit.setPrimitive(target, memberName, value, QString()); });
}

void setRuntimeFlag(const Object& target, const QString& key, const QVariant& value, bool notify,
    const LogChannel& channel, const char* file, int line)
{
    runLoggingFailure(channel, file, line, [&] {
        Object writable = target;
        writable.setProperty(key, value, notify);
    });
}

} // namespace Qvx
