#pragma once

#include <QFile>
#include <QJSValue>
#include <QObject>

namespace Qvx {

class ScriptEngine;

// One file opened by `FileIO::open`, owned by the script heap; the file closes when the object goes. Binary
// files read into ArrayBuffers and write ArrayBuffers or byte arrays; text files read and write UTF-8 text.
// Every write is flushed.
//
// Main thread only.
class File : public QObject
{
    Q_OBJECT

public:
    // `engine` makes the ArrayBuffers read; it outlives the file, which its heap owns.
    File(const QString& path, bool binary, ScriptEngine& engine);
    ~File() override;

    bool open(QIODevice::OpenMode mode);

    Q_INVOKABLE QJSValue read(qint64 maxSize);
    Q_INVOKABLE QJSValue readLine();
    Q_INVOKABLE QJSValue readAll();
    // The bytes written, or -1 when nothing could be written (a value of the wrong kind among them).
    Q_INVOKABLE qint64 write(const QJSValue& data);
    Q_INVOKABLE bool atEnd() const;
    Q_INVOKABLE qint64 size() const;
    Q_INVOKABLE qint64 pos() const;
    Q_INVOKABLE bool seek(qint64 position);
    Q_INVOKABLE void close();
    Q_INVOKABLE bool isOpen() const;
    Q_INVOKABLE bool isBinary() const;
    // Closes the file first.
    Q_INVOKABLE bool remove();

private:
    QJSValue toScript(const QByteArray& bytes) const;

    QFile file_;
    bool binary_;
    ScriptEngine& engine_;
};

} // namespace Qvx
