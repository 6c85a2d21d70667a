#pragma once

#include <QString>

namespace Qvx::Platform {

// A box that needs no QApplication, for the checks that run before it exists: "xmessage" on the X display,
// or, without a display (or without xmessage), the text on stderr and Ignore. Blocks until answered.
namespace NativeMessageBox {

enum Answer
{
    Abort = 2,
    Retry = 3,
    Ignore = 4,
};

// The error box with Abort, Retry and Ignore; `caption` is its title.
Answer abortRetryIgnore(const QString& caption, const QString& text);

} // namespace NativeMessageBox

} // namespace Qvx::Platform
