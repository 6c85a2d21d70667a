/*
 * Wraps a QFile for scripts, with the binary flag fixed at construction deciding how bytes become
 * script values and back. open must succeed before reads and writes can work; both directions
 * share the one file position.
 */
#include "k7script/src/File.h"

#include "k7script/src/ScriptEngine.h"

#include <algorithm>

namespace Qvx {

File::File(const QString& path, bool binary, ScriptEngine& engine)
    : file_(path)
    , binary_(binary)
    , engine_(engine)
{
}

File::~File() = default;

bool File::open(QIODevice::OpenMode mode)
{
    return file_.open(mode);
}

QJSValue File::toScript(const QByteArray& bytes) const
{
    if (binary_)
        return engine_.qmlEngine()->toScriptValue(bytes); // an ArrayBuffer
    return QJSValue(QString::fromUtf8(bytes));
}

QJSValue File::read(qint64 maxSize)
{
    // A negative size counts as 0 and gives an empty result.
    return toScript(file_.read(std::max<qint64>(maxSize, 0)));
}

QJSValue File::readLine()
{
    return toScript(file_.readLine());
}

QJSValue File::readAll()
{
    return toScript(file_.readAll());
}

qint64 File::write(const QJSValue& data)
{
    QByteArray bytes;
    if (binary_) {
        const QVariant value = data.toVariant();
        // An ArrayBuffer arrives as a QByteArray; another type is refused before the file is
        // touched.
        if (value.userType() != QMetaType::QByteArray)
            return -1;
        bytes = value.toByteArray();
    } else {
        // Values that are not strings are converted as JavaScript would: the number 12 is written
        // as "12".
        bytes = data.toString().toUtf8();
    }
    const qint64 written = file_.write(bytes);
    file_.flush();
    return written;
}

bool File::atEnd() const
{
    return file_.atEnd();
}

qint64 File::size() const
{
    return file_.size();
}

qint64 File::pos() const
{
    return file_.pos();
}

bool File::seek(qint64 position)
{
    return file_.seek(position);
}

void File::close()
{
    file_.close();
}

bool File::isOpen() const
{
    return file_.isOpen();
}

bool File::isBinary() const
{
    return binary_;
}

bool File::remove()
{
    // Closing first releases the handle, which some platforms require before deletion.
    file_.close();
    return file_.remove();
}

} // namespace Qvx
