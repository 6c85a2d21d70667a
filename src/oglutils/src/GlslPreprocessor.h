#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <optional>
#include <string>

namespace Qvx {
namespace OGLHelpers {

// Placeholder values of a stage file, by name; substituted as "%{NAME}" in ascending name order.
using ShaderDefines = std::map<std::string, std::string>;

// The channel of program assembly.
extern const QString shaderHelpersChannel;

// Pre-processing of one stage file: placeholders, "import" lines spliced once each, "#line" directives that
// let the driver name the right file and line, compatibility defines for the texture2D family.
class GlslPreprocessor
{
public:
    // `lineOffset` is added to every line number written: -1 on drivers that count "#line" from 0.
    explicit GlslPreprocessor(int lineOffset = 0);

    // Processes `text` as the file `fileName`; modules it imports are read and processed by this same
    // preprocessor, so each enters `files()` once and is spliced in once.
    QString process(const QString& text, const ShaderDefines* defines, const QString& fileName);

    // The file names in the order they were entered: the source-string numbers of the "#line" directives.
    const QStringList& files() const { return files_; }
    const QSet<QString>& importedModules() const { return importedModules_; }
    int lineOffset() const { return lineOffset_; }

private:
    QStringList files_;
    int lineOffset_ = 0;
    QSet<QString> importedModules_;
};

// -1 when the GL vendor is NVIDIA (its compiler numbers the line after "#line N" as N + 1), else 0. Read
// from the first context current on any thread that asks; 0 while none was seen.
int shaderVendorLineOffset();

// The whole content of the entry at the URL, read as readShaderFile reads (mounted archives first, then the Qt
// resources, "file:" URLs and absolute paths); nothing when nothing serves the URL or it cannot be opened.
std::optional<QByteArray> readUrlBytes(const QUrl& url);

// The whole content of a shader file, decoded as UTF-8, read from the mounted archive that holds the URL
// (memory, HDF5, sub-archives, folders...). Where no archive holds it, "qt:///path" comes from the Qt resources
// and "file:" URLs and absolute paths from the file system. Null when nothing serves the URL or it cannot be
// opened.
QString readShaderFile(const QUrl& url);

// Prefixes one line of a driver's compile or link log with "file:line | " when it names a source string
// known in `files`. Lines it cannot place are left alone.
void annotateShaderLogLine(QString& line, const QStringList& files);

} // namespace OGLHelpers
} // namespace Qvx
