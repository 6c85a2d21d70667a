// Tile passes read back from the GPU: readers, read cursors, the output storage of the write cursor, the
// block-grid programs and the tile copier, and the three-input opener with folds of the test's own.
#include "TilePassFixture.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/EngineBlockGridProgram.h"
#include "paintengine/src/EngineSurfaceReader.h"
#include "paintengine/src/EngineTernaryPass.h"
#include "paintengine/src/EngineTileCopier.h"
#include "paintengine/src/EngineTileCursorSet.h"
#include "paintengine/src/EngineTileReadCursor.h"
#include "paintengine/src/EngineTileWriteCursor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gmock/gmock.h>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using namespace Test;

// Remembers the tiles it is told about, in order.
class RecordingReader : public EngineSurfaceReaderBase
{
public:
    using EngineSurfaceReaderBase::EngineSurfaceReaderBase;
    void tileConsumed(const EngineTileRect& t) override { consumed.push_back({ t.x, t.y }); }
    std::vector<std::pair<int32_t, int32_t>> consumed;
};

class EngineTilePassTest : public TilePassTest
{
protected:
    // Copies tile (x, y) of `from` into a fresh surface and reads it back as a whole tile.
    std::vector<uint8_t> copyBack(EngineTiledSurface& from, int32_t x, int32_t y, const PixelFormat& f)
    {
        auto target = gridSurface(from.desc().width, from.desc().height, f.internalFormat);
        EngineSurfaceReader reader(&from);
        EngineTileCopier copier(target.get(), &reader, context->programs());
        copier.copyTile(from.tileRect(x, y));
        const EngineTileGrid& g = from.grid();
        EXPECT_TRUE(target->tileAt(x, y));
        if (!target->tileAt(x, y))
            return {};
        return readPlainTile(*target->tileAt(x, y), uint32_t(g.tileWidth), uint32_t(g.tileHeight), f);
    }
};

TEST_F(EngineTilePassTest, CopierCopiesPlainAndPackedTilesExactly)
{
    for (const PixelFormat* f : { &kR8, &kRG8, &kRGBA8 }) {
        for (bool packed : { false, true }) {
            SCOPED_TRACE(testing::Message() << f->name << (packed ? " packed" : " plain"));
            const TileContent t = randomTile(256, 256, f->components, EngineRect::make(16, 32, 240, 192), 7);
            auto surface = gridSurface(256, 256, f->internalFormat);
            surface->tileAt(0, 0) = packed ? packedTile(t, f->internalFormat) : plainTile(t, f->internalFormat);
            ASSERT_TRUE(surface->tileAt(0, 0));
            EXPECT_EQ(surface->tileAt(0, 0)->isPacked(), packed);
            EXPECT_EQ(pixelDifference(copyBack(*surface, 0, 0, *f), t.pixels, 256, f->components), "");
        }
    }
}

} // namespace
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {
namespace {

// Every stage text of the block-grid pieces, checked by the reference GLSL compiler.
TEST(EngineBlockGridProgramTest, ReferenceCompilerAcceptsEveryAssembledStage)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "no glslangValidator";
    const QDir dir(testTempDir());
    int index = 0;
    for (const auto& [kind, text] : BlockGridText::allStageTexts()) {
        EXPECT_EQ(text.rfind("#version 330\n#define QVX_SL_330 1 \n", 0), 0u);
        const QString path = dir.filePath(QStringLiteral("grid%1.%2").arg(index++).arg(QString::fromStdString(kind)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        file.close();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/glslangValidator"), { path });
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << text << "\n" << p.readAllStandardOutput().toStdString();
    }
}

} // namespace
} // namespace Qvx::PaintEngine
