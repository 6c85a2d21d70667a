/*
 * Assembles GLSL source for the driver and maps the driver's log lines back to file names. A
 * preprocessor object carries its state through a recursive walk: process numbers each text it
 * enters in files_, and an import line makes it read the module and call itself, while
 * importedModules_ stops a second splice. The line offset must be known when the object is built,
 * because the directives it writes depend on it. Afterwards files() is the list that
 * annotateShaderLogLine needs to turn source numbers into names.
 */
#include "oglutils/src/GlslPreprocessor.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveRegistry.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <climits>
#include <optional>

namespace Qvx {
namespace OGLHelpers {

const QString shaderHelpersChannel = QStringLiteral("Shader Helpers");

namespace {

// The context must equal the one given to QT_TRANSLATE_NOOP in the table below; otherwise the
// lookup finds no entry and the English text comes back.
QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::OGLHelpers::GlslPreprocessor", text);
}

struct DeprecatedFunction
{
    QRegularExpression pattern;
    const char* message;
};

// The entry with a null message ends the table and stops the loop in process, so new functions go
// before it. Each pattern requires the parenthesis after the name, which keeps texture2DLod( from
// also being reported as texture2D.
const DeprecatedFunction* deprecatedFunctions()
{
    static const DeprecatedFunction table[] = {
        { QRegularExpression(QStringLiteral("texture2D\\s*\\(")),
            QT_TRANSLATE_NOOP("Qvx::OGLHelpers::GlslPreprocessor",
                "[GLSL] texture2D() at line %1 is deprecated. Please use texture() instead.") },
        { QRegularExpression(QStringLiteral("texture2DLod\\s*\\(")),
            QT_TRANSLATE_NOOP("Qvx::OGLHelpers::GlslPreprocessor",
                "[GLSL] texture2DLod() at line %1 is deprecated. Please use textureLod() instead.") },
        { QRegularExpression(QStringLiteral("texture2DGrad\\s*\\(")),
            QT_TRANSLATE_NOOP("Qvx::OGLHelpers::GlslPreprocessor",
                "[GLSL] texture2DGrad() at line %1 is deprecated. Please use textureGrad() instead.") },
        { QRegularExpression(), nullptr },
    };
    return table;
}

// The file name of a URL or module name: the last component of its fully decoded path.
QString lastPathComponent(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

GlslPreprocessor::GlslPreprocessor(int lineOffset)
    : lineOffset_(lineOffset)
{
}

QString GlslPreprocessor::process(const QString& input, const ShaderDefines* defines, const QString& fileName)
{
    // The position in files_ is the source number used in the directives. A second top-level call
    // on the same object therefore gets the next number and skips modules that are already spliced
    // in.
    const int fileIndex = int(files_.size());
    files_.append(fileName);
    if (fileIndex == 0 && input.isEmpty())
        return QString();

    QString text = input;
    // Substitution runs on the whole text before it is split, so a value can supply complete
    // lines, even an import line.
    if (defines) {
        // Ascending name order: a value may hold the placeholder of a define that comes later, not earlier.
        for (const auto& [name, value] : *defines)
            text.replace(QStringLiteral("%{") + QString::fromStdString(name) + QLatin1Char('}'),
                QString::fromLatin1(value.data(), int(value.size())));
    }

    QString output;
    output.reserve(text.size() + 256);
    if (fileIndex != 0)
        output += QStringLiteral("#line %1 %2\n").arg(lineOffset_ + 1).arg(fileIndex);

    static const QRegularExpression versionLine(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*#version\\s*(\\d*)\\s*")));
    static const QString importPrefix = QStringLiteral("import ");

    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the line break ending the last line opens no new line
    int n = 0;
    for (QString& line : lines) {
        ++n;
        // The patterns only run on the rare lines that can match them.
        if (line.contains(QLatin1String("texture2D"))) {
            for (const DeprecatedFunction* f = deprecatedFunctions(); f->message; ++f) {
                if (f->pattern.match(line).hasMatch())
                    logWarning(shaderHelpersChannel, tr(f->message).arg(n + lineOffset_));
            }
        }

        // Only an import at the very start of a line counts; an indented one passes through
        // unchanged.
        if (line.startsWith(importPrefix)) {
            const QString name = QString(line).remove(importPrefix).trimmed();
            line.clear();
            if (!importedModules_.contains(name)) {
                // Recorded before it is read, so a module that imports itself (directly or through others)
                // is spliced once instead of recursing without end.
                importedModules_.insert(name);
                const QUrl nameUrl(name);
                const QUrl url = nameUrl.isRelative() ? QUrl(QStringLiteral("qt:///%1").arg(name)) : nameUrl;
                const QString content = readShaderFile(url);
                if (!content.isEmpty())
                    line = process(content, defines, lastPathComponent(nameUrl));
                else
                    logError(shaderHelpersChannel, tr("Module %1 doesn't exist.").arg(name));
            }
            line += QStringLiteral("#line %1 %2").arg(n + lineOffset_ + 1).arg(fileIndex);
        } else if (line.trimmed().startsWith(QLatin1String("#version "))) {
            const QRegularExpressionMatch version = versionLine.match(line);
            // "#version 330" captures 330 and gets the defines, while 140 does not. They are added
            // after the line because #version must stay first.
            if (version.hasMatch() && version.captured(1).toInt() > 140) {
                line += QStringLiteral("\n#define texture2D texture"
                                       "\n#define texture2DLod textureLod"
                                       "\n#define texture2DGrad textureGrad");
            }
        }
        output += line;
        output += QLatin1Char('\n');
    }
    return output;
}

int shaderVendorLineOffset()
{
    // INT_MIN means not determined yet, since the real results are -1 and 0.
    static std::atomic<int> cached { INT_MIN };
    int value = cached.load(std::memory_order_acquire);
    if (value != INT_MIN)
        return value;
    // The 0 returned without a context or vendor string is not cached, so a later call with a
    // context can still find the real value.
    if (!OglUtils::hasCurrentContext())
        return 0;
    const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (!vendor)
        return 0;
    value = QByteArray(vendor).contains("NVIDIA") ? -1 : 0;
    cached.store(value, std::memory_order_release);
    return value;
}

std::optional<QByteArray> readUrlBytes(const QUrl& url)
{
    const ArchiveRegistry* registry = ArchiveRegistry::existingInstance();
    if (AbstractArchive* archive = registry ? registry->archiveForUrl(url) : nullptr) {
        QIODevice* device = archive->open(url, QIODevice::ReadOnly);
        // An archive that claims the URL has the last word: if it cannot open the entry, the
        // direct reads below are not tried.
        if (!device)
            return std::nullopt;
        QByteArray bytes = device->readAll();
        archive->close(device);
        return bytes;
    }
    // Without a mounted archive: the Qt resources, "file:" URLs and absolute paths are still read directly.
    QString path;
    if (url.scheme() == QLatin1String("qt"))
        path = QLatin1Char(':') + url.path(QUrl::FullyDecoded);
    else if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme().isEmpty() && QFileInfo(url.path()).isAbsolute())
        path = url.path(QUrl::FullyDecoded);
    // Other schemes and relative paths leave the path empty and end here.
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString readShaderFile(const QUrl& url)
{
    const std::optional<QByteArray> bytes = readUrlBytes(url);
    if (!bytes)
        return QString();
    // An empty file is still a file: keep the difference with "cannot be read" visible.
    return bytes->isEmpty() ? QStringLiteral("") : QString::fromUtf8(*bytes);
}

// With files holding main.frag and noise.glsl, "ERROR: 1:12: msg" becomes "noise.glsl:12 | ERROR:
// 1:12: msg". The patterns must match the whole line, and their dot does not match a line break,
// so pass the line without one.
void annotateShaderLogLine(QString& line, const QStringList& files)
{
    // Forms "0:12: ...", "ERROR: 0:12: ..." and Mesa's "0:12(7): ...", then "0(12) : ...". The index is
    // anchored at the start: a leading ".*" would swallow the digits and always name file 0.
    static const QRegularExpression forms[] = {
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(?:[a-z]+:\\s*)?(\\d*):(\\d*)[:(].*")),
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(\\d*)\\((\\d*)\\) :.*")),
            QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression& form : forms) {
        const QRegularExpressionMatch match = form.match(line);
        if (!match.hasMatch())
            continue;
        bool ok = true;
        const int index = match.captured(1).isEmpty() ? 0 : match.captured(1).toInt(&ok);
        // A number that is too large for int or beyond the list leaves this form, and the next one
        // is tried.
        if (ok && index < files.size()) {
            // Both values go into one arg call, so a "%2" inside a file name is not taken for a
            // placeholder.
            line.prepend(QStringLiteral("%1:%2 | ").arg(files[index], match.captured(2)));
            return;
        }
    }
}

} // namespace OGLHelpers
} // namespace Qvx
