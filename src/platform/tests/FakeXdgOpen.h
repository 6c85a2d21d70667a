#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace Qvx::test {

// An "xdg-open" of the test's own, first on PATH while it lives: it records every address it is given, one a
// line, and opens nothing.
class FakeXdgOpen
{
public:
    FakeXdgOpen()
        : path_(qgetenv("PATH"))
    {
        QFile script(folder_.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n")
                             .arg(folder_.filePath(QStringLiteral("opened.txt")))
                             .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + path_);
    }
    ~FakeXdgOpen() { qputenv("PATH", path_); }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    QStringList opened() const
    {
        QFile file(folder_.filePath(QStringLiteral("opened.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The addresses once `count` have been opened, or what there is after ten seconds: the script runs
    // detached.
    QStringList waitForOpened(int count) const
    {
        QElapsedTimer clock;
        clock.start();
        while (opened().size() < count && !clock.hasExpired(10000)) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return opened();
    }

private:
    QTemporaryDir folder_;
    QByteArray path_;
};

} // namespace Qvx::test
