// The real sparse pool: what the factory makes and logs, the budgets, the hardware judgement, the registry and
// the callers' view of it, the worker protocol, and the visibility pass, checked against a decoder of our own in
// numpy on both marking paths (llvmpipe has image load/store; the point path runs with it switched off).

#include "svt/src/SVTSparsePool.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "svt/src/SVTJobVisibility.h"
#include "svt/src/SVTSharedState.h"
#include "svt/src/SVTSparsePoolFactory.h"
#include "svt/tests/pool/UvRenderDecoder.h"
#include "svt/tests/support/SVTFactoryLog.h"
#include "testsupport/src/ScopedGlCapability.h"
#include "utils/src/TempDirManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Qvx::SVT {
namespace {

// Contexts share with the global one only when this is set before the QApplication exists.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

// The cast comes before the shift, so products such as 16 * kGiB are worked out in 64 bits; as a
// plain int they would overflow.
constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kGiB = uint64_t(1) << 30;

using FactoryLines = TestSupport::FactoryLog;

TEST(SVTPoolSizesTest, RingsAndBudgetsFollowTheVideoMemory)
{
    // The upper limit is inclusive for the upload ring: exactly 3 GiB still gives 26, and a single
    // byte more gives 27.
    EXPECT_EQ(uploadRingLog2(3 * kGiB), 26u);
    EXPECT_EQ(uploadRingLog2(3 * kGiB + 1), 27u);
    // The readback ring steps the other way round: 7 GiB itself already gets the larger value,
    // while 1 MiB less does not. A reported size of 0 still yields 27, so an unknown memory size
    // ends in a usable ring.
    EXPECT_EQ(readbackRingLog2(0), 27u);
    EXPECT_EQ(readbackRingLog2(7 * kGiB - kMiB), 27u);
    EXPECT_EQ(readbackRingLog2(7 * kGiB), 28u);
    EXPECT_EQ(readbackRingLog2(15 * kGiB), 29u);

    struct Case
    {
        uint64_t vram, ram, vramBudget, ramBudget;
    };
    // The rows fit a quarter of each memory, with at least 512 MiB for video memory and a RAM
    // budget no smaller than the video one. With 8 GiB of video memory and 4 GiB of RAM, the
    // quarters are 2 GiB and 1 GiB, and the RAM budget is lifted to 2 GiB. Zero sizes fall back to
    // 512 MiB for both.
    for (const Case& c : { Case { 2 * kGiB, 1 * kGiB, 512 * kMiB, 512 * kMiB },
             Case { 8 * kGiB, 16 * kGiB, 2 * kGiB, 4 * kGiB }, Case { 8 * kGiB, 4 * kGiB, 2 * kGiB, 2 * kGiB },
             Case { 1 * kGiB, 8 * kGiB, 512 * kMiB, 2 * kGiB }, Case { 0, 0, 512 * kMiB, 512 * kMiB } }) {
        EXPECT_EQ(computeSVTBudgets(c.vram, c.ram), std::make_pair(c.vramBudget, c.ramBudget)) << c.vram;
    }
}

// Two tables run one after the other: the first maps a described device to a support level, and
// the second reuses three of those devices to see how the stored setting and the environment
// variable change the outcome. The second table writes to the real settings and process
// environment, so the test clears both at its end.
TEST(SVTHardwareSupportTest, TheDeviceDriverAndChoicesDecideTheSparsePath)
{
    using S = SVTHardwareSupport;
    struct Case
    {
        const char* name;
        SVTDeviceInfo device;
        SVTHardwareSupport support;
    };
    // This renderer string passes the model check, so the rows built on it differ only in the
    // extension flag and the driver version.
    const QString gtx = QStringLiteral("NVIDIA GeForce RTX 3070/PCIe/SSE2");
    // Append new rows at the end, because the choices below pick devices from here by position.
    // The pairs sit on the limits: driver 411.62 is discouraged and 411.63 supported, and an empty
    // version counts like one that is too old. "GTX 970" is discouraged but "GTX 9700" is not, so
    // a model number has to match as a whole and not as a prefix.
    const std::vector<Case> cases = {
        { "Mesa", { 0, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), false, {} }, { S::Unsupported, 1 } },
        { "Intel", { 3, QStringLiteral("Mesa Intel(R) UHD"), true, {} }, { S::Unsupported, 1 } },
        { "no extension", { 1, gtx, false, QStringLiteral("535.104.05") }, { S::Unsupported, 2 } },
        { "AMD", { 2, QStringLiteral("AMD Radeon"), true, QStringLiteral("22.20") }, { S::Discouraged, 1 } },
        { "no matching adapter", { 1, gtx, true, {} }, { S::Discouraged, 0 } },
        { "411.62", { 1, gtx, true, QStringLiteral("411.62") }, { S::Discouraged, 0 } },
        { "411.63", { 1, gtx, true, QStringLiteral("411.63") }, { S::Supported, 0 } },
        { "GTX 970", { 1, QStringLiteral("GeForce GTX 970/PCIe/SSE2"), true, QStringLiteral("535.104") },
            { S::Discouraged, 1 } },
        { "GTX 9700", { 1, QStringLiteral("GeForce GTX 9700/PCIe/SSE2"), true, QStringLiteral("535.104") },
            { S::Supported, 0 } },
        { "Quadro M2000", { 1, QStringLiteral("Quadro M2000/PCIe/SSE2"), true, QStringLiteral("535.104") },
            { S::Discouraged, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectHardwareSupport(c.device), c.support) << c.name;

    // The choices, read back from the settings file and the environment each time.
    const QString variable = hardwareAccelerationVariable();
    // The name is spelled out here, so renaming the variable fails the test instead of silently
    // ignoring what users have set.
    EXPECT_EQ(variable, QStringLiteral("TAVREL_LIMNEX_SVT_HARDWARE_ACCELERATION"));
    // One device for each support level: row 6 is Supported, row 3 Discouraged and row 1
    // Unsupported.
    const SVTDeviceInfo supported = cases[6].device, amd = cases[3].device, intel = cases[1].device;
    struct Choice
    {
        const char* name;
        SVTDeviceInfo device;
        // No value means that nothing is stored, which has to stay distinct from a stored false: a
        // supported device is on in the first case and off in the second.
        std::optional<bool> setting;
        const char* environment; // null: unset
        bool enabled;
    };
    // The rows fix the precedence. Unsupported hardware stays off even with the variable set to 1.
    // Otherwise a variable that is set beats the stored setting in both directions, and an empty
    // one counts as off. With no variable, a stored false turns supported hardware off, but a
    // stored true is not enough for a discouraged device.
    const std::vector<Choice> choices = {
        { "supported, no choice", supported, {}, nullptr, true },
        { "supported, turned off", supported, false, nullptr, false },
        { "supported, variable empty", supported, true, "", false },
        { "supported, variable FALSE", supported, true, "FALSE", false },
        { "AMD, setting on", amd, true, nullptr, false },
        { "AMD, variable true", amd, false, "true", true },
        { "Intel, variable 1", intel, true, "1", false },
    };
    for (const Choice& c : choices) {
        {
            // Without this removal, the setting of an earlier row would still be there for rows
            // that expect no stored choice. The inner scope destroys the QSettings object at once,
            // and its destructor writes the change out.
            QSettings settings;
            settings.remove(QStringLiteral("SVT"));
        }
        if (c.setting)
            setHardwareAccelerationSetting(*c.setting);
        // Null and "" take different branches, since an empty variable is a choice of its own. The
        // unset is needed because the environment belongs to the process and would carry the
        // previous row's value over.
        if (c.environment)
            qputenv(variable.toLatin1().constData(), c.environment);
        else
            qunsetenv(variable.toLatin1().constData());
        const SVTHardwareAccelerationConfig config = queryHardwareAcceleration(c.device);
        // The stored value is reported as it is, even in rows where the variable overrides it.
        EXPECT_EQ(config.settingValue, c.setting) << c.name;
        EXPECT_EQ(isHardwareAccelerationEnabled(config), c.enabled) << c.name;
        // A separate INI parser reads the file, which pins the section, the key and the spelling
        // of the value independently of QSettings. Rows that store nothing are left out, as the
        // key would not exist.
        if (c.setting) {
            QProcess crudini;
            crudini.start(QStringLiteral("crudini"),
                { QStringLiteral("--get"), QSettings().fileName(), QStringLiteral("SVT"),
                    QStringLiteral("HARDWARE_ACCELERATED") });
            // This is also false when crudini cannot be started, so the tool has to be installed
            // for the test to pass.
            ASSERT_TRUE(crudini.waitForFinished(30000)) << c.name;
            EXPECT_EQ(crudini.readAllStandardOutput().trimmed(), *c.setting ? "true" : "false") << c.name;
        }
    }
    // Tests that run later in this process would otherwise inherit the last row's variable and
    // setting.
    qunsetenv(variable.toLatin1().constData());
    QSettings().remove(QStringLiteral("SVT"));
    // llvmpipe: the vendor decides.
    EXPECT_EQ(detectHardwareSupport(), (SVTHardwareSupport { S::Unsupported, 1 }));
}

TEST(SVTVisibilityProgramsTest, AnOutsideCompilerAcceptsThePrograms)
{
    const SVTVisibilityPrograms& p = visibilityPrograms();
    QTemporaryDir dir;
    // The suffixes matter: glslangValidator takes the shader stage from .vert or .frag.
    const std::vector<std::pair<const char*, const char*>> stages
        = { { "fullscreen.vert", p.fullScreenVertex }, { "image.frag", p.imageFragment },
              { "point.vert", p.pointVertex }, { "point.frag", p.pointFragment }, { "pack.frag", p.packFragment } };
    for (const auto& [name, source] : stages) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source);
        // Closing flushes the buffered source to disk before the other process opens the file.
        file.close();
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"), { file.fileName() });
        ASSERT_TRUE(validator.waitForFinished(30000)) << name;
        // The validator reports errors on standard output, which is only read for the message when
        // the exit code is not 0.
        EXPECT_EQ(validator.exitCode(), 0) << name << ": " << validator.readAllStandardOutput().toStdString();
    }
}

// One GL manager for the suite: the workers need contexts of their own.
class SVTSparsePoolTest : public ::testing::Test
{
protected:
    // The surface format was already set when the constant was initialised; the cast merely uses
    // it. All tests of the suite share the manager made here.
    static void SetUpTestSuite()
    {
        (void)kDefaultFormatSet;
        manager = new QGLManager_();
    }
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        // Objects handed to deleteLater wait for an event loop, and none runs between the tests.
        // Sending the deferred deletions by hand destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void SetUp() override
    {
        QString message;
        // The skip returns from SetUp and keeps the test body from running, so a machine without a
        // usable GL context reports a skip and not a failure.
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(lines);
    }
    void TearDown() override { LogManager_::instance()->removeDelegate(lines); }

    // An ASSERT inside the task returns from the lambda alone, not from the test. The tests here
    // keep their whole body in the task, so nothing runs on after a failed one.
    void withGl(const std::function<void(OglUtils::OglContextData&)>& task) { manager->runWithContextData(task); }

    // Fixed budgets, video memory first and RAM second, make the tests independent of the
    // machine's memory. The folder is moved into the pool, which owns it from then on.
    static std::unique_ptr<SVTSparsePool> makePool()
    {
        auto folder = std::make_unique<QTemporaryDir>();
        return std::make_unique<SVTSparsePool>(SVTSparsePool::Budgets { 512 * kMiB, kGiB }, std::move(folder), 0);
    }

    // Runs the pool's flushes until `done` holds.
    static void waitFor(SVTSparsePool& pool, const std::function<bool()>& done)
    {
        // The number of rounds is bounded, so a condition that never comes true ends in a failure
        // and not in a hang. Events are processed as well because the condition may depend on
        // something posted to this thread.
        for (int i = 0; i < 10000 && !done(); ++i) {
            pool.waitUntilReady();
            QCoreApplication::processEvents();
        }
        // A failure here returns from waitFor only; the caller carries on with its own checks.
        ASSERT_TRUE(done());
    }

    static inline QGLManager_* manager = nullptr;
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty log
    // of its own.
    QSharedPointer<FactoryLines> lines = QSharedPointer<FactoryLines>::create();
};

TEST_F(SVTSparsePoolTest, TheFactoryLogsItsConfigurationAndNeedsACacheFolder)
{
    withGl([&](OglUtils::OglContextData&) {
        // The test needs to start without a temp directory manager: that is the case in which the
        // factory returns null and logs nothing.
        ASSERT_EQ(TempDirManager_::instance(), nullptr);
        EXPECT_EQ(createSVTSparsePool(), nullptr);
        EXPECT_TRUE(lines->taken().isEmpty());

        TempDirManager_::createInstance(false);
        std::unique_ptr<SVTSparsePool> pool = createSVTSparsePool();
        ASSERT_NE(pool, nullptr);
        // The path is copied now because it is needed after the pool is gone, to see that the
        // folder went with it.
        const QString folder = pool->cacheFolderPath();
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_TRUE(QDir(folder).dirName().startsWith(QStringLiteral("svt-cache")));
        const SVTSparsePool::Budgets budgets = computeSVTBudgets();
        EXPECT_EQ(pool->budgets(), budgets);
        EXPECT_EQ(pool->configuration().videoMemoryBytes, budgets.first);
        // llvmpipe has no sparse textures, whatever was chosen.
        EXPECT_FALSE(pool->isSparseEnabled());
        // The whole list is compared, so an extra, missing or reordered line fails. The shifts by
        // 20 turn bytes into the logged MB.
        EXPECT_EQ(lines->taken(),
            (QStringList { QStringLiteral("Create SVT pool with the following configuration:"),
                QStringLiteral("- sparse enabled: 0"),
                QStringLiteral("- budget: RAM:%1MB, VRAM:%2MB").arg(budgets.second >> 20).arg(budgets.first >> 20),
                QStringLiteral("- location: %1").arg(folder) }));
        pool.reset();
        EXPECT_FALSE(QDir(folder).exists());
        // The pool is destroyed before the manager, and with the instance gone the first assertion
        // holds again if the test is repeated.
        TempDirManager_::destroyInstance();
    });
}

TEST_F(SVTSparsePoolTest, TexturesAreNumberedInKeyOrderAndSeenThroughCurrentViews)
{
    withGl([&](OglUtils::OglContextData& gl) {
        std::unique_ptr<SVTSparsePool> pool = makePool();
        // Calls through the base class are what the rest of the program sees; the derived pointer
        // is kept for looking at the registry.
        SVTPool& callers = *pool;
        std::vector<uint64_t> keys;
        // The four sets differ in their third field alone, so their order by key is their order of
        // creation.
        for (int32_t v = 0; v < 4; ++v)
            keys.push_back(callers.createTextureSet(gl, { 0xABCDu, 1001, v, 1024, 512, 1 }, { 0, 0 }));
        EXPECT_EQ(keys[2], SVTVirtualTexture::computeKey({ 0xABCDu, 1001, 2, 1024, 512, 1, 0 }));
        const auto positions = [&] {
            std::vector<int32_t> p;
            for (std::size_t i = 0; i < pool->textureCount(); ++i)
                p.push_back(pool->textureAt(i)->index);
            return p;
        };
        EXPECT_EQ(positions(), (std::vector<int32_t> { 0, 1, 2, 3 }));
        callers.removeTexture(gl, keys[1]);
        callers.removeTexture(gl, keys[1]); // absent: ignored
        // Removal closes the gap, so the textures behind the removed one move down by one. An
        // index is therefore only good until the next removal, while the key stays valid.
        EXPECT_EQ(positions(), (std::vector<int32_t> { 0, 1, 2 }));
        EXPECT_FALSE(callers.contains(keys[1]));

        // Channels are the callers' tiles; the view follows every operation.
        SVTTextureHandle view = callers.texture(keys[0]);
        callers.addTile(gl, keys[0], { 11, GL_RGBA8, false });
        callers.addTile(gl, keys[0], { 12, 0, true });
        callers.addTile(gl, keys[0], { 13, GL_RGB8, false });
        callers.addTile(gl, keys[0], { 13, GL_R8, false }); // present: ignored
        ASSERT_EQ(view->tiles.size(), 3u);
        // A tile added with format 0 reads back as GL_RGBA8.
        EXPECT_EQ(SVTPool::tileRecord(view, 12).descriptor.internalFormat, GLenum(GL_RGBA8));
        EXPECT_TRUE(SVTPool::tileRecord(view, 12).descriptor.streamed);
        // GL_RGB8 is held as GL_RGBA8, and the later GL_R8 request for the same tile key left that
        // unchanged.
        EXPECT_EQ(SVTPool::tileRecord(view, 13).descriptor.internalFormat, GLenum(GL_RGBA8));
        EXPECT_FALSE(SVTPool::tileRecord(view, 11).page.allocated); // whole levels on llvmpipe
        EXPECT_EQ(view->description.tileWidth, 1024u);
        const SVTEntry& entry = callers.entry(keys[0]);
        EXPECT_EQ(entry.slot, pool->virtualTexture(keys[0])->index);
        // The grid comes from 64-texel tiles: 1024 / 64 = 16 = 2^4 columns and 512 / 64 = 8 = 2^3
        // rows.
        EXPECT_EQ(entry.visibilitySizeLog2, (std::array<uint32_t, 2> { 4, 3 }));
        EXPECT_EQ(entry.layout.fields[2], 1024u);

        // What the materials write into a record survives the next operation and reads back as last use.
        SVTPool::tileRecord(view, 11).lastUse = 41;
        callers.setVisibility(keys[0], { 11 }, 1);
        callers.removeTile(gl, keys[0], 13);
        EXPECT_EQ(view->tiles.size(), 2u);
        EXPECT_EQ(SVTPool::tileRecord(view, 11).lastUse, 41u);
        const std::vector<SVTTextureVisibility> visibility = callers.tileVisibility();
        ASSERT_EQ(visibility.size(), 3u);
        // The search by key avoids relying on the order of the list. Dereferencing the result is
        // fine because keys[0] is still registered.
        const auto& first = *std::find_if(visibility.begin(), visibility.end(),
            [&](const SVTTextureVisibility& t) { return t.textureId == keys[0]; });
        ASSERT_EQ(first.tiles.size(), 2u);
        EXPECT_EQ(first.tiles[0].tileKey, 11u);
        EXPECT_EQ(first.tiles[0].generation, 41u);
        // Viewer 1 reads back as 2, which matches one bit per viewer: 1 << 1.
        EXPECT_EQ(first.tiles[0].visibility, 2u);

        // Unlike removeTexture, which ignores an absent key, these four calls have to throw, and
        // the message is compared as well as the type.
        for (const auto& lookup :
            std::vector<std::function<void()>> { [&] { callers.texture(keys[1]); }, [&] { callers.entry(keys[1]); },
                [&] {
                    callers.addTile(gl, keys[1], { 1, GL_R8, false });
                },
                [&] { pool->virtualTexture(keys[1]); } }) {
            try {
                lookup();
                ADD_FAILURE() << "an absent key was found";
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "flat_map::at key not found");
            }
        }
        callers.clearTextures();
        EXPECT_EQ(callers.visibilityTextureCount(), 0u);
    });
}

// A UV render of `width` x `height` texels made in code over three textures, with the edge cases the decoders
// must agree on.
struct UvRender
{
    int width = 48;
    int height = 40;
    // Four bytes per texel, row after row without padding: width * height * 4 in total.
    std::vector<uint8_t> texels;
};

uint8_t texel(uint32_t x, bool left)
{
    // The low seven bits hold the position, so 128 wraps to 0, and the top bit holds the flag:
    // texel(3, true) is 0x83.
    return uint8_t((x & 0x7F) | (left ? 0x80 : 0));
}

UvRender makeUvRender(uint32_t textureCount)
{
    UvRender r;
    r.texels.resize(std::size_t(r.width) * r.height * 4);
    uint32_t state = 12345;
    const auto next = [&state] {
        // A linear congruential generator with a fixed seed, so a failure can be reproduced. The
        // unsigned product is meant to wrap modulo 2^32, and the shift drops the low bits, which
        // have short periods in such generators.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (std::size_t i = 0; i < std::size_t(r.width) * r.height; ++i) {
        // Slot 0 is no texture, and one past the registry is a stale render's.
        const uint32_t slot = next() % (textureCount + 2);
        const uint32_t level = next() % 8;
        // The third byte packs the level into bits 0 to 2, the level-up flag into bit 3 and the
        // low half of the slot into bits 4 to 7; the rest of the slot goes into the fourth byte.
        // Slot 2 at level 7 with the flag set gives 7 + 8 + 32 = 47 and a fourth byte of 0.
        const uint32_t b = (level & 7) | ((next() & 1) << 3) | ((slot & 15) << 4);
        r.texels[i * 4 + 0] = texel(next(), next() % 3 == 0);
        r.texels[i * 4 + 1] = texel(next(), next() % 3 == 0);
        r.texels[i * 4 + 2] = uint8_t(b);
        r.texels[i * 4 + 3] = uint8_t(slot >> 4);
    }
    // x = 0 with a left border at level 0 of slot 1; a level-up at the last level of slot 2.
    const uint8_t edge[2][4] = { { texel(0, true), texel(3, false), uint8_t(0 | (1 << 4)), 0 },
        { texel(0, true), texel(0, true), uint8_t(7 | 8 | (2 << 4)), 0 } };
    // Copying after the loop puts the two edge texels, eight bytes, over the first two random
    // ones.
    std::copy(&edge[0][0], &edge[0][0] + 8, r.texels.begin());
    return r;
}

TEST_F(SVTSparsePoolTest, TheVisibilityPassMarksWhatADecoderOfTheUvRenderFinds)
{
    withGl([&](OglUtils::OglContextData& gl) {
        std::unique_ptr<SVTSparsePool> pool = makePool();
        // 4096 square (64 x 64 tiles), 8192 x 4096 (128 x 64), 1024 x 512 (16 x 8).
        const std::vector<std::pair<int32_t, int32_t>> sizes = { { 4096, 4096 }, { 8192, 4096 }, { 1024, 512 } };
        for (uint32_t i = 0; i < sizes.size(); ++i)
            pool->createTexture({ 100 + i, 0, 0, sizes[i].first, sizes[i].second, 1, 0 }, {});
        const UvRender render = makeUvRender(uint32_t(sizes.size()));
        SVTVisibilityTarget target;
        target.create(render.width, render.height, 0);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        // The rows are tightly packed, so the upload must not depend on an alignment left behind
        // by earlier GL calls.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The integer format hands the bytes over unchanged; a normalised one would not fit packed
        // bit fields.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, render.width, render.height, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
            render.texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        QString error;
        const std::map<int32_t, QByteArray> expected
            = decodeUvRenderWithNumpy(render.width, render.height, render.texels, *pool, &error);
        // A failed decoder run shows up as a map of the wrong size, and its error text goes into
        // the message.
        ASSERT_EQ(expected.size(), pool->textureCount()) << error.toStdString();
        // If nothing were expected, a pass that marks nothing would also compare equal.
        for (const auto& [slot, bytes] : expected)
            EXPECT_NE(bytes.count('\0'), bytes.size()) << "slot " << slot << " marks something";

        QSignalSpy changed(pool.get(), &SVTPool::visibilityChanged);
        for (const bool imagePath : { true, false }) {
            // The override lasts for one round of the loop, and the scope's end puts the
            // capability back.
            ScopedGlCapability images(&OglUtils::GlCapabilities::shaderImageLoadStore, imagePath);
            // Clearing viewer 1 keeps the second path from passing on bits that the first one left
            // behind.
            pool->resetVisibility(1);
            const int before = changed.count();
            // A second request of the viewer cancels the first.
            pool->computeVisibility(gl, 1, target);
            pool->computeVisibility(gl, 1, target);
            EXPECT_TRUE(pool->hasPendingVisibility());
            EXPECT_FALSE(pool->isBusy()) << "the visibility worker does not make the pool busy";
            waitFor(*pool, [&] { return changed.count() > before; });
            for (std::size_t i = 0; i < pool->textureCount(); ++i) {
                SVTVirtualTexture* t = pool->textureAt(i);
                // Slots in the render start at 1, because 0 means no texture, so the texture at
                // index i is found under i + 1.
                EXPECT_EQ(bitmapBytes(t->viewerBitmaps[1]), expected.at(t->index + 1))
                    << (imagePath ? "image" : "point") << " path, slot " << t->index + 1;
                EXPECT_TRUE(t->viewerBitmaps[0].allClear());
            }
            EXPECT_FALSE(pool->enforceBudgets(gl));
            EXPECT_FALSE(pool->hasPendingVisibility()) << "applied passes are pruned";
        }
        // Four requests were made, two on each path, and just one per path may signal.
        EXPECT_EQ(changed.count(), 2) << "the cancelled passes were never applied";

        // A pool destroyed right after a request waits for its worker.
        pool->computeVisibility(gl, 0, target);
        // The target is released only after the pool is gone, since the worker may still be
        // reading its texture until then.
        pool.reset();
        target.release();
    });
}

TEST_F(SVTSparsePoolTest, MarkedUvRectsReplaceTheViewersBits)
{
    withGl([&](OglUtils::OglContextData&) {
        std::unique_ptr<SVTSparsePool> pool = makePool();
        const uint64_t key = pool->createTexture({ 5, 0, 0, 1024, 1024, 1, 0 }, {});
        SVTVirtualTexture* t = pool->virtualTexture(key);
        // One texel per screen pixel: level 0, the left half.
        const SVTUVRect rects[] = { { key, 1.0f / 1024, 1.0f / 1024, 0.0f, 0.0f, 0.5f, 1.0f },
            { key, 1.0f / 1024, 1.0f / 1024, 0.7f, 0.2f, 0.7f, 0.3f } };
        // The rectangles are passed as a begin and end pointer, and both belong to the same call
        // for viewer 1.
        pool->markVisibleUVRects(1, rects, rects + 2);
        // 1024 / 64 gives 16 tiles a side, so u from 0 to 0.5 covers columns 0 to 7, with 8 as the
        // exclusive end. One set tile satisfies anyInRect: this proves that something was marked,
        // not that the half is full.
        EXPECT_TRUE(t->viewerBitmaps[1].anyInRect(0, 0, 0, 8, 16));
        // The empty rectangle lies at u = 0.7, which is column 11 of 16, so a stray mark from it
        // would show up in this half.
        EXPECT_FALSE(t->viewerBitmaps[1].anyInRect(0, 8, 0, 16, 16)) << "an empty rectangle marks nothing";
        // A new call starts from nothing.
        const SVTUVRect right[] = { { key, 1.0f / 1024, 1.0f / 1024, 0.5f, 0.0f, 1.0f, 1.0f } };
        pool->markVisibleUVRects(1, right, right + 1);
        // This also shows that a left edge at exactly 0.5 starts at column 8 and does not spill
        // into column 7.
        EXPECT_FALSE(t->viewerBitmaps[1].anyInRect(0, 0, 0, 8, 16));
        EXPECT_TRUE(t->viewerBitmaps[1].anyInRect(0, 8, 0, 16, 16));
        EXPECT_FALSE(pool->isBusy());
        EXPECT_FALSE(pool->isStreaming());
        pool->waitUntilReady(); // idle: returns at once
    });
}

} // namespace
} // namespace Qvx::SVT
