#include "data/src/XMLDocumentDumper.h"

#include "data/src/DataClassType.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "log/src/LogManager.h"

#include <QFile>
#include <QTextStream>

namespace Qvx {

namespace {

const LogChannel DumpChannel = QStringLiteral("DataDump");

// Text as XML character data or attribute value: markup characters escaped, and characters XML 1.0 cannot hold
// (control characters other than tab and line breaks) replaced.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                out += QChar(0xFFFD);
            else if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QChar(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

QString escaped(const std::string& text)
{
    return escaped(QString::fromStdString(text));
}

// Takes the output of a dumper whose file could not be opened.
class DiscardDevice : public QIODevice
{
public:
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

} // namespace

struct XMLDocumentDumper::Impl_
{
    QFile file;
    DiscardDevice discard;
    QTextStream stream;
    int depth = 0;

    QTextStream& line()
    {
        for (int i = 0; i < depth; ++i)
            stream << "  ";
        return stream;
    }

    template <typename Vector> void components(const Vector& v, int count)
    {
        QTextStream& s = line();
        for (int i = 0; i < count; ++i)
            s << v[i];
        s << '\n';
    }

    // Rows of the column-major matrix bracketed over several lines: "/ ... \", "| ... |", "\ ... /".
    void matrix(const float* m, int n)
    {
        for (int row = 0; row < n; ++row) {
            const bool first = row == 0, last = row == n - 1;
            QTextStream& s = line();
            s << (first ? "/ " : last ? "\\ " : "| ");
            for (int i = 0; i < n; ++i)
                s << m[row * n + i];
            s << (first ? " \\" : last ? " /" : " |") << '\n';
        }
    }
};

XMLDocumentDumper::XMLDocumentDumper(const QString& name)
    : d(std::make_unique<Impl_>())
{
    d->file.setFileName(name + QStringLiteral(".dump.xml"));
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        logWarning(DumpChannel,
            QStringLiteral("Cannot open the document dump \"%1\": %2").arg(d->file.fileName(), d->file.errorString()));
        d->stream.setDevice(&d->discard);
        return;
    }
    d->stream.setDevice(&d->file);
    d->stream.setCodec("UTF-8");
    d->stream << "<?xml version=\"1.0\"?>\n";
}

XMLDocumentDumper::~XMLDocumentDumper()
{
    if (d->file.isOpen()) {
        d->stream.flush();
        d->file.close();
    }
}

QString XMLDocumentDumper::fileName() const
{
    return d->file.fileName();
}

bool XMLDocumentDumper::isOpen() const
{
    return d->file.isOpen();
}

bool XMLDocumentDumper::beginMember(const DataMemberType& member)
{
    d->line() << '<' << escaped(member.typeName) << " name=\"" << escaped(member.name) << "\">\n";
    ++d->depth;
    return true;
}

void XMLDocumentDumper::endMember(const DataMemberType& member)
{
    --d->depth;
    d->line() << "</" << escaped(member.typeName) << ">\n";
}

bool XMLDocumentDumper::beginObject(const Object& object)
{
    if (object.isValid())
        d->line() << '<' << escaped(object.typeName()) << ">\n";
    else
        d->line() << "<Object />\n";
    ++d->depth;
    return true;
}

void XMLDocumentDumper::endObject(const Object& object)
{
    --d->depth;
    if (object.isValid())
        d->line() << "</" << escaped(object.typeName()) << ">\n";
}

bool XMLDocumentDumper::beginStruct(const Struct& value)
{
    d->line() << '<' << escaped(value.typeName()) << ">\n";
    ++d->depth;
    return true;
}

void XMLDocumentDumper::endStruct(const Struct& value)
{
    --d->depth;
    d->line() << "</" << escaped(value.typeName()) << ">\n";
}

void XMLDocumentDumper::visitByteArray(const PaintData::ByteArray& value)
{
    d->line() << escaped(QString::fromUtf8(value.c_str())) << '\n'; // up to the first zero byte
}

void XMLDocumentDumper::visitWeakRef(const PaintData::DataWeakRefBase& value)
{
    d->line() << static_cast<qulonglong>(value.uid) << '\n';
}

void XMLDocumentDumper::visitMatrix4(const PaintData::Matrix4& value)
{
    d->matrix(value.data(), 4);
}

void XMLDocumentDumper::visitMatrix3(const PaintData::Matrix3& value)
{
    d->matrix(value.data(), 3);
}

void XMLDocumentDumper::visitUInt64(uint64_t value)
{
    d->line() << static_cast<qulonglong>(value) << '\n';
}

void XMLDocumentDumper::visitUInt(uint32_t value)
{
    d->line() << static_cast<uint>(value) << '\n';
}

void XMLDocumentDumper::visitBool(bool value)
{
    d->line() << (value ? "true" : "false") << '\n';
}

void XMLDocumentDumper::visitEnum(const PaintData::EnumBase& value)
{
    d->line() << static_cast<uint>(static_cast<uint32_t>(value.value)) << '\n';
}

void XMLDocumentDumper::visitInt4(const PaintData::Int4& value)
{
    d->components(value, 4);
}

void XMLDocumentDumper::visitInt3(const PaintData::Int3& value)
{
    d->components(value, 3);
}

void XMLDocumentDumper::visitInt2(const PaintData::Int2& value)
{
    d->components(value, 2);
}

void XMLDocumentDumper::visitInt(int32_t value)
{
    d->line() << value << '\n';
}

void XMLDocumentDumper::visitFloat4(const PaintData::Float4& value)
{
    d->components(value, 4);
}

void XMLDocumentDumper::visitFloat3(const PaintData::Float3& value)
{
    d->components(value, 3);
}

void XMLDocumentDumper::visitFloat2(const PaintData::Float2& value)
{
    d->components(value, 2);
}

void XMLDocumentDumper::visitFloat(float value)
{
    d->line() << value << '\n';
}

} // namespace Qvx
