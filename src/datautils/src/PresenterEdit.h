#pragma once

// How presenters change the documents they wrap.
// - A saved member goes through a DataModifier: the caller's, where the edit becomes one command of its undo
//   stack or open macro (labelled with the member name, since the text is left empty), or, when the caller gives
//   none, a temporary one without undo stack that applies the edit at once and records nothing.
// - A runtime flag ("used", "aligned", ...) is written straight into the object's runtime properties: not saved,
//   not undoable.
// Either way a DataException is logged on the presenter's channel and absorbed; the document keeps its value.

#include "data/src/Object.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"

#include <QVariant>

namespace Qvx {

// `edit` receives the modifier to use.
template <typename Edit>
void editThroughModifier(DataModifier* modifier, const LogChannel& channel, const char* file, int line, Edit&& edit)
{
    runLoggingFailure(channel, file, line, [&] {
        if (modifier) {
            edit(*modifier);
        } else {
            DataModifier immediate(nullptr);
            edit(immediate);
        }
    });
}

// Sends a primitive of the member's kind through `modifier` (or a temporary one), with an empty text.
void setPrimitiveThrough(DataModifier* modifier, const Object& target, const QString& memberName,
    const Primitive& value, const LogChannel& channel, const char* file, int line);

// Writes a runtime flag; `notify` sends the runtime-property change (flag 2048) to the context's listeners.
void setRuntimeFlag(const Object& target, const QString& key, const QVariant& value, bool notify,
    const LogChannel& channel, const char* file, int line);

} // namespace Qvx

#define QVX_SET_PRIMITIVE(modifier, target, member, value, channel)                                                    \
    ::Qvx::setPrimitiveThrough(modifier, target, member, value, channel, __FILE__, __LINE__)
#define QVX_SET_RUNTIME_FLAG(target, key, value, notify, channel)                                                      \
    ::Qvx::setRuntimeFlag(target, key, value, notify, channel, __FILE__, __LINE__)
