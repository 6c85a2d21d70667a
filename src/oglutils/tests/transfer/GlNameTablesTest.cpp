#include "TransferTools.h"
#include "image/src/PixelFormat.h"
#include "oglutils/src/GlStateQuery.h"
#include "oglutils/src/GlslPreprocessor.h"
#include "oglutils/src/ImageSurfaceGL.h"

#include <QDir>
#include <fstream>

namespace Qvx::TransferTest {

namespace GL = Qvx::OglUtils;

namespace {

// "table<TAB>label<TAB>kind<TAB>enumerant" for every entry, kinds numbered as the variant's alternatives.
void dump(std::ofstream& out, const char* table, const std::vector<GL::GlStateQuery>& list)
{
    for (const GL::GlStateQuery& query : list) {
        std::visit(
            [&](const auto& entry) {
                out << table << '\t' << entry.label << '\t' << query.index() << '\t' << entry.pname << '\n';
            },
            query);
    }
}

} // namespace

// The state tables of the diagnostics: names, kinds and order as listed in tests/data, each enumerant the one
// the system's glcorearb.h gives to the name (checked by a script of ours that reads the header itself).
TEST(GlNameTables, StateTablesMatchTheirNamesInTheSystemHeader)
{
    const char* header = "/usr/include/GL/glcorearb.h";
    if (!QFile::exists(QString::fromLatin1(header)))
        GTEST_SKIP() << "no " << header;
    const std::string path = QDir(testTempDir()).filePath(QStringLiteral("gl-state-tables.tsv")).toStdString();
    {
        std::ofstream out(path);
        dump(out, "texture", GL::textureStateList());
        dump(out, "context", GL::contextStateList());
    }
    std::string output;
    const std::string command = std::string("python3 ") + LIMNEX_TEST_DATA_DIR + "/check_gl_state_tables.py " + path
        + " " + LIMNEX_TEST_DATA_DIR + "/gl_state_tables.txt " + header;
    EXPECT_EQ(runTool(command, &output), 0) << output;
}

// Texture formats and the surface formats they read back as; three-channel formats read as four channels.
TEST(GlNameTables, InternalFormatsMapToSurfaceFormats)
{
    const std::pair<GLenum, unsigned> table[] = {
        { GL_R8, 1 },
        { GL_R16, 7 },
        { GL_R16F, 11 },
        { GL_R32F, 15 },
        { GL_RG8, 2 },
        { GL_RG16, 8 },
        { GL_RG16F, 12 },
        { GL_RG32F, 16 },
        { GL_RGB8, 5 },
        { GL_RGB16, 10 },
        { GL_RGB16F, 14 },
        { GL_RGB32F, 18 },
        { GL_RGBA8, 5 },
        { GL_RGBA16, 10 },
        { GL_RGBA16F, 14 },
        { GL_RGBA32F, 18 },
        { GL_SRGB8_ALPHA8, 5 },
    };
    for (const auto& [internalFormat, value] : table)
        EXPECT_EQ(unsigned(Image::pixelFormatForGlInternalFormat(internalFormat)), value) << internalFormat;
    EXPECT_EQ(Image::pixelFormatForGlInternalFormat(GL_RGB16F), Image::RGBA16F);
    for (GLenum unsupported :
        { GLenum(GL_DEPTH_COMPONENT32F), GLenum(GL_RGBA8UI), GLenum(GL_R11F_G11F_B10F), GLenum(0) })
        EXPECT_EQ(Image::pixelFormatForGlInternalFormat(unsupported), Image::UNKNOWN) << unsupported;
}

TEST(GlNameTables, ProgramAssemblySpeaksOnShaderHelpers)
{
    EXPECT_EQ(OGLHelpers::shaderHelpersChannel, QStringLiteral("Shader Helpers"));
}

} // namespace Qvx::TransferTest
