// The viewport editors' programs as the loader hands them to the driver: every one compiles with the reference
// compiler after the loader's substitutions and imports, and writes the one output "ocolor0".

#include "viewporteditors/src/ViewportEditorResources.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/ShaderDescription.h"
#include "shaders/src/ShaderResources.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Each program is loaded through the shader loader, its vertex and fragment sources are written to
// a temporary directory, and the external compiler checks the pair. The GL context, the GL
// initialisation and the resource registration come first, in that order, before anything is
// loaded. Without the compiler the test is skipped.
TEST(ViewportEditorPrograms, CompileWithTheReferenceCompilerAfterSubstitution)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "glslangValidator not installed";
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    registerViewportEditorResources();
    const QDir dir(testTempDir());
    const OGLHelpers::ShaderStageMask mask = OGLHelpers::vertexFragmentStages();
    for (const char* name : { "plane", "axis", "duplicationPreview", "planeIntersection", "axisIntersection" }) {
        SCOPED_TRACE(name);
        const OGLHelpers::ShaderDefines defines;
        OGLHelpers::ShaderDescriptions descriptions;
        ASSERT_TRUE(OGLHelpers::loadShaderDescriptions(
            QUrl(QStringLiteral("qt:///viewporteditors/") + QLatin1String(name)), &defines, descriptions, &mask));
        QStringList paths;
        // The number indexes the loaded stages, and the suffix is how glslangValidator tells which
        // stage a file holds.
        for (const auto& [stage, suffix] : { std::pair<int, const char*>(0, "vert"), { 4, "frag" } }) {
            const QString source = descriptions[size_t(stage)].source;
            ASSERT_FALSE(source.isEmpty()) << suffix;
            if (stage == 4) {
                EXPECT_TRUE(source.contains(QLatin1String("out vec4 ocolor0;")));
            }
            const QString path = dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(suffix)));
            // The file lives for one pass of the loop, so its destructor has flushed and closed it
            // before the validator reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(source.toUtf8());
            paths << path;
        }
        QProcess validator;
        // With -l the two stages are also linked, so a fragment input that the vertex stage does
        // not provide fails, even if each source compiles by itself.
        validator.start(QStringLiteral("/usr/bin/glslangValidator"), QStringList { QStringLiteral("-l") } + paths);
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

} // namespace
} // namespace Qvx
