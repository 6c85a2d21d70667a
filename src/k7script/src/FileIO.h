#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Qvx {

// The native side of `qvx.fileIO`, one per script engine, owned by it: opens local files and answers
// questions about paths. Failures come back as results (an error text from `open`, false, an empty text or
// list), never as script exceptions; the wrapper ":/js/fileio.js" throws them as FileIOError.
//
// Main thread only (the thread of its engine).
class FileIO : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~FileIO() override;

    // A `Qvx::File` owned by the script heap, or the error text. Modes: "r", "rb", "r+", "r+b", "w", "wb",
    // "a", "ab" (an empty one is "r"); the ones without "b" translate line ends.
    Q_INVOKABLE QJSValue open(const QString& path, const QString& mode);
    Q_INVOKABLE bool exists(const QString& path) const;
    // The local path of a file URL; empty for any other URL.
    Q_INVOKABLE QString urlToLocalFile(const QString& url) const;
    Q_INVOKABLE QString localFileToUrl(const QString& path) const;
    // Every entry's name, hidden ones included, without "." and ".."; unsorted.
    Q_INVOKABLE QStringList listDir(const QString& path) const;
    Q_INVOKABLE bool isFile(const QString& path) const;
    Q_INVOKABLE bool isDir(const QString& path) const;
};

} // namespace Qvx
