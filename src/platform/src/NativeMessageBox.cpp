/*
 * Runs xmessage as a child process and turns its exit code into an answer; every path without one
 * prints the text to stderr and returns Ignore.
 */
#include "platform/src/NativeMessageBox.h"

#include <QProcess>
#include <cstdio>

namespace Qvx::Platform::NativeMessageBox {

Answer abortRetryIgnore(const QString& caption, const QString& text)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        QProcess box;
        // The text is one argument: xmessage shows it and runs nothing of it.
        box.start(QStringLiteral("xmessage"),
            { QStringLiteral("-center"), QStringLiteral("-title"), caption, QStringLiteral("-buttons"),
                QStringLiteral("Abort:2,Retry:3,Ignore:4"), QStringLiteral("-default"), QStringLiteral("Ignore"),
                text });
        // The -1 waits without a time limit. A crashed child is ruled out first, because its exit
        // code means nothing.
        if (box.waitForStarted() && box.waitForFinished(-1) && box.exitStatus() == QProcess::NormalExit) {
            // The button string carries the same numbers as the enumerators, so the two must
            // change together.
            switch (box.exitCode()) {
            case Abort:
                return Abort;
            case Retry:
                return Retry;
            case Ignore:
                return Ignore;
            default:
                break; // the window closed without an answer
            }
        }
    }
    std::fprintf(stderr, "%s\n%s\n", qPrintable(caption), qPrintable(text));
    return Ignore;
}

} // namespace Qvx::Platform::NativeMessageBox
