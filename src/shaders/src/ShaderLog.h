#pragma once

#include <QString>
#include <QStringList>

namespace Qvx::OGLHelpers {

// One framed block of diagnostics about one stage or link of a user shader, printed on "ResourceShader"
// when the record is released: "----- title -----", the file index, the errors, the warnings,
// "--- title END ---". Prints nothing when it holds no line. Lines are placed in their files through the
// stage's file list. Keeps no state beyond its own lines; any thread may use its own record.
class ShaderLog
{
public:
    ShaderLog(const QString& title, const QStringList& files);
    ~ShaderLog();
    ShaderLog(const ShaderLog&) = delete;
    ShaderLog& operator=(const ShaderLog&) = delete;

    QString title;
    QStringList files;
    QStringList errors;
    QStringList warnings;
};

} // namespace Qvx::OGLHelpers
