/*
 * Tests how the OpenGL render pool finds and loads its engine library, runs its ticks on a GL
 * thread and matches the CPU pool, and how the holder of both pools is created and dropped. The
 * rendering tests start a QThread, give it a GL context, move the pool there and request images
 * from the test thread; the pool sits in an inner block so that it is gone before the thread is
 * stopped. The fallback library path travels through QSettings, which outlives a test, so a test
 * that sets it removes it as soon as the constructor under test has run.
 */
#include "resources/src/TavrelsPoolGL.h"

#include "TavrelPoolTestSupport.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/QGLManager_.h"
#include "resources/src/TavrelPools_.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSettings>
#include <QThread>
#include <future>

namespace Qvx::ResourcesTest {
namespace {

using namespace Tavrels;

const QString kChannel = QStringLiteral("TavrelPool");

TavrelAir::RendererOptions glOptions()
{
    // 536870912 is 512 * 1024 * 1024, the same budget the holder's own GL pool has to report in
    // the last test.
    return { 536870912, 32 };
}

// 0x78F is 1935 in decimal, the allowedFormatClasses value expected of the holder's GL pool; the 2
// is the mipmap mode.
const TavrelAir::FormatOptions glFormats { 0x78F, 2 };

// A shared object that loads but exports no engine entry point.
QString someSharedLibrary()
{
    // zlib serves as the sample because it loads as a library; the two paths are the usual places
    // on x86-64 Debian-style systems.
    for (const char* path : { "/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1" }) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    // Empty means no sample was found, and the calling test then fails at its assertion instead of
    // passing without having tried a real library.
    return QString();
}

TEST(TavrelsPoolGL, TheNameFilterKeepsTheFirstTwoPartsOfTheFileName)
{
    // The name is cut before its second dot and a star is added: "a.b.c" becomes "a.b*", while
    // "plain" has no dot and stays whole. The star lets versioned names such as
    // libtavrel_ogl3.so.1 match.
    const std::pair<const char*, const char*> cases[] = {
        { "libtavrel_ogl3.so", "libtavrel_ogl3.so*" },
        { "tavrel_ogl3.dll", "tavrel_ogl3.dll*" },
        { "a.b.c", "a.b*" },
        { "plain", "plain*" },
    };
    for (const auto& [name, filter] : cases)
        EXPECT_EQ(TavrelsPoolGL::libraryNameFilter(QString::fromLatin1(name)), QString::fromLatin1(filter)) << name;
    EXPECT_EQ(TavrelsPoolGL::libraryFileName(), QStringLiteral("libtavrel_ogl3.so"));
}

TEST(TavrelsPoolGL, TheLibraryIsLookedForInTheApplicationFolderThenAtTheFallback)
{
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app")), other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(QDir().mkpath(other));
    const QString fallback = other + QStringLiteral("/engine.so");
    ASSERT_TRUE(writeFile(fallback, "x"));
    const QString name = TavrelsPoolGL::libraryFileName();

    QString error;
    EXPECT_EQ(TavrelsPoolGL::locateLibrary(app, name, fallback, &error), fallback) << "nothing in the folder";
    // A folder of that name and files of other names do not count.
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/libtavrel_ogl3.so.d")));
    ASSERT_TRUE(writeFile(app + QStringLiteral("/libtavrel_ogl2.so"), "x"));
    // The folder libtavrel_ogl3.so.d does match the name filter, so the fallback comes back only
    // because folders are left out. The ogl2 file fails on its name.
    EXPECT_EQ(TavrelsPoolGL::locateLibrary(app, name, fallback, &error), fallback);

    ASSERT_TRUE(writeFile(app + QStringLiteral("/libtavrel_ogl3.so.1"), "x"));
    EXPECT_EQ(TavrelsPoolGL::locateLibrary(app, name, fallback, &error), app + QStringLiteral("/libtavrel_ogl3.so.1"))
        << "the application folder wins over an existing fallback";
    ASSERT_TRUE(writeFile(app + QStringLiteral("/libtavrel_ogl3.so"), "x"));
    // Two files match now and their unsorted order depends on the file system, so the expected
    // path is taken from the same kind of listing instead of being written out.
    const QString first = QDir(app)
                              .entryInfoList({ QStringLiteral("libtavrel_ogl3.so*") }, QDir::Files, QDir::Unsorted)
                              .first()
                              .filePath();
    EXPECT_EQ(TavrelsPoolGL::locateLibrary(app, name, fallback, &error), first) << "the first one listed";

    // The string is reused from the searches above, so it is emptied to make sure the text checked
    // next comes from the failing call.
    error.clear();
    EXPECT_EQ(TavrelsPoolGL::locateLibrary(other + QStringLiteral("/none"), name, QString(), &error), QString());
    EXPECT_EQ(error, QStringLiteral("Failed to retrieve dynamic library.\n"));
    // A fallback that is set but does not exist is named after the newline of the message; with an
    // empty fallback, as above, nothing follows the newline.
    EXPECT_EQ(TavrelsPoolGL::locateLibrary(other, name, other + QStringLiteral("/missing.so"), &error), QString());
    EXPECT_EQ(error, QStringLiteral("Failed to retrieve dynamic library.\n") + other + QStringLiteral("/missing.so"));
}

TEST(TavrelsPoolGL, WithoutALibraryThePoolLogsOnceAndHoldsNone)
{
    // A library beside the test executable would be found by the constructor and no error would be
    // logged, so the test's premise is checked first.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrel_ogl3.so")));
    LogCapture log(kChannel);
    TavrelsPoolGL pool(glOptions(), glFormats);
    // The message stops at its newline, which is the form for an empty fallback path. A fallback
    // setting left behind by another test would change this text.
    EXPECT_EQ(log.all(), QStringList { QStringLiteral("Failed to retrieve dynamic library.\n") });
    EXPECT_EQ(log.messages(LogSeverity::Error).size(), 1);
    EXPECT_EQ(pool.engineLibrary(), nullptr);

    // qt_metacast compares class names as strings, so renaming a class or namespace shows up here
    // at run time and not when compiling.
    EXPECT_TRUE(pool.qt_metacast("Qvx::Tavrels::TavrelsPoolGL"));
    EXPECT_TRUE(pool.qt_metacast("Qvx::Tavrels::TavrelsPool"));
    EXPECT_TRUE(pool.qt_metacast("RenderCallbacks"));
    const QMetaObject* meta = pool.metaObject();
    // methodOffset skips the inherited methods, so the 2 counts what the GL pool itself adds. The
    // two signatures are then checked by position, and a newly declared signal or slot shifts
    // them.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 2);
    EXPECT_EQ(meta->method(meta->methodOffset()).methodSignature(), QByteArray("tickGLRenderProcess(void*,void*)"));
    EXPECT_EQ(meta->method(meta->methodOffset() + 1).methodSignature(), QByteArray("renderFence()"));
    // Equal counts mean the base pool adds no signals, slots or invokable methods to those of
    // QObject.
    EXPECT_EQ(TavrelsPool::staticMetaObject.methodCount(), QObject::staticMetaObject.methodCount());
}

TEST(TavrelsPoolGL, AFileThatIsNoEngineIsRefusedAndTheCurrentEngineKept)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("libtavrel_ogl3.so"));
    ASSERT_TRUE(writeFile(text, "not a library"));
    const QString library = someSharedLibrary();
    ASSERT_FALSE(library.isEmpty());

    // The fallback setting names a library that loads but has no engine in it.
    QSettings().setValue(TavrelsPoolGL::fallbackPathKey(), library);
    // The capture has to exist before the pool, because the first of the three expected messages
    // is logged by the constructor.
    LogCapture log(kChannel);
    {
        TavrelsPoolGL pool(glOptions(), glFormats);
        // The constructor has read the setting by now; removing it here keeps it from the pools of
        // later tests.
        QSettings().remove(TavrelsPoolGL::fallbackPathKey());
        EXPECT_EQ(
            log.all(), QStringList { QStringLiteral("The dynamic library is not a valid OpenGL engine.\n") + library });
        EXPECT_EQ(pool.engineLibrary(), nullptr);

        // This file has the right name but holds plain text, so the refusal depends on the content
        // and not on the file name.
        EXPECT_FALSE(pool.setEngineLibrary(text));
        EXPECT_EQ(log.all().last(), QStringLiteral("The dynamic library is not a valid OpenGL engine.\n") + text);
        EXPECT_FALSE(pool.setEngineLibrary(dir.filePath(QStringLiteral("missing.so"))));
        EXPECT_EQ(pool.engineLibrary(), nullptr);
        EXPECT_TRUE(pool.setEngineLibrary(QString())) << "the built-in engine";
    }
    // One message each from the constructor, the text file and the missing file; the switch to the
    // built-in engine adds none.
    EXPECT_EQ(log.all().size(), 3);
}

// A pool on a GL thread of its own, rendering with the built-in engine through its ticks.
TEST(TavrelsPoolGL, TicksRunOnThePoolsThreadInItsContextAndRestoreTheState)
{
    ShapeShelf shape;
    QGLManager_ manager;
    QThread thread;
    thread.setObjectName(QStringLiteral("GL Render Thread"));
    thread.start();
    manager.createThreadContext(&thread, false);
    {
        TavrelsPoolGL pool(glOptions(), glFormats);
        pool.moveToThread(&thread);
        // Runs work on the pool's thread and blocks until it has finished, which is why capturing
        // locals by reference is fine. Calling it from the pool's thread would deadlock, since the
        // queued call could not start while that thread waits.
        const auto onThread = [&](auto work) {
            std::promise<void> done;
            QMetaObject::invokeMethod(
                &pool,
                [&] {
                    work();
                    done.set_value();
                },
                Qt::QueuedConnection);
            done.get_future().get();
        };
        // Whatever state the thread's GL was left in before.
        onThread([&] {
            manager.runWithContextData([](OglUtils::OglContextData&) {
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            });
        });

        const QImage image = renderTavrelImage(&pool, shape.graph, QSize(64, 64), 3, hardnessTweak(1.f), SourceList());
        ASSERT_EQ(image.size(), QSize(64, 64));
        EXPECT_EQ(qRed(image.pixel(32, 32)), 255);
        EXPECT_EQ(qRed(image.pixel(0, 0)), 0);

        GLint pack = 0, unpack = 0, framebuffer = -1;
        GLuint own = 0;
        int viewport[4] = {};
        onThread([&] {
            manager.runWithContextData([&](OglUtils::OglContextData& data) {
                glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
                glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
                glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
                glGetIntegerv(GL_VIEWPORT, viewport);
                own = data.framebuffer.id();
            });
        });
        // The setup above left a pack alignment of 1 and framebuffer 0 behind, so these checks
        // cover state that was deliberately changed before the render.
        EXPECT_EQ(pack, GLint(OglUtils::packAlignment()));
        EXPECT_EQ(unpack, GLint(OglUtils::unpackAlignment()));
        EXPECT_EQ(GLuint(framebuffer), own);
        // The request was for 64 x 64, so a viewport still fitted to that image would show up here
        // as 64.
        EXPECT_EQ(viewport[2], 256);

        // From the pool's own thread a fence returns at once; from this one it waits for the queue.
        bool returned = false;
        onThread([&] {
            pool.fence();
            returned = true;
        });
        // A fence that queued work to its own thread and waited for it would block the loop that
        // has to run it, and this line would never be reached.
        EXPECT_TRUE(returned);
        pool.fence();

        // Requested on the pool's thread, the whole render runs inside the request.
        QImage inline_;
        // Waiting for queued ticks would hang here for the same reason, so the render has to do
        // its work directly when it is requested on the pool's thread.
        onThread([&] {
            inline_ = renderTavrelImage(&pool, shape.graph, QSize(64, 64), 3, hardnessTweak(0.f), SourceList());
        });
        ASSERT_EQ(inline_.size(), QSize(64, 64));
        // The points lie 0, 16 and about 32.4 pixels from the centre (32, 32). A difference of 1
        // is allowed for rounding to 8 bits.
        for (const QPoint p : { QPoint(32, 32), QPoint(16, 32), QPoint(5, 50) })
            EXPECT_NEAR(qRed(inline_.pixel(p)), shapeAt(p.x(), p.y(), 64, 64, 0.f) * 255, 1) << p.x() << " " << p.y();
    }
    // The thread must have finished before its QThread object is destroyed, because Qt aborts the
    // program when a running one is deleted.
    thread.quit();
    thread.wait();
}

TEST(TavrelPools, TheHolderMakesTheStoreAndTheCpuPoolAndDropsAGlPoolWithoutLibrary)
{
    // Holds only if earlier tests have let go of their holder, as a second one cannot be created
    // beside it.
    EXPECT_EQ(TavrelPools_::instance(), nullptr);
    LogCapture log(kChannel);
    std::unique_ptr<TavrelPools_> pools = TavrelPools_::create();
    ASSERT_TRUE(pools);
    EXPECT_EQ(TavrelPools_::instance(), pools.get());
    EXPECT_FALSE(TavrelPools_::create()) << "one holder at a time";
    EXPECT_EQ(TavrelAir::GlobalCallbacks::getInstance(), &pools->cache());
    ASSERT_TRUE(pools->pool(0));
    EXPECT_FALSE(qobject_cast<TavrelsPoolGL*>(pools->pool(0)));
    // 268435456 is 256 MiB, half the budget of the GL pool.
    EXPECT_EQ(pools->pool(0)->currentBudget(), 268435456u);
    EXPECT_EQ(pools->pool(0)->formatOptions().allowedFormatClasses, 1u);
    EXPECT_EQ(pools->pool(0)->formatOptions().mipmapMode, 2);
    // Slot 1 belongs to the GL pool and is empty because no engine library was found; 2 is past
    // the last slot and also gives null.
    EXPECT_EQ(pools->pool(1), nullptr);
    EXPECT_EQ(pools->pool(2), nullptr);
    EXPECT_EQ(log.messages(LogSeverity::Error).size(), 1);
    QThread thread;
    pools->moveGLPoolToThread(&thread); // nothing to move

    // The set's CPU pool is what image renders use.
    ShapeShelf shape;
    const QImage image = renderTavrelImage(shape.graph, QSize(32, 32), 3, hardnessTweak(0.5f), SourceList());
    EXPECT_EQ(image.size(), QSize(32, 32));

    pools.reset();
    EXPECT_EQ(TavrelPools_::instance(), nullptr);
    // The engine's global callbacks can still be asked for after the holder is gone, but they no
    // longer offer cache eviction.
    EXPECT_FALSE(TavrelAir::GlobalCallbacks::getInstance()->cacheEvictionEnabled());
    // The overload without a pool argument depends on the holder, so the call that worked above
    // now gives a null image.
    EXPECT_TRUE(renderTavrelImage(shape.graph, QSize(32, 32), 3, hardnessTweak(0.5f), SourceList()).isNull());
}

// The OpenGL engine library on the pool's GL thread renders what the CPU engine renders.
TEST(TavrelsPoolGL, TheGlEngineRendersTheShapeAsTheCpuEngineDoes)
{
    ShapeShelf shape;
    QGLManager_ manager;
    QThread thread;
    thread.setObjectName(QStringLiteral("GL Render Thread"));
    thread.start();
    manager.createThreadContext(&thread, false);
    {
        TavrelsPool cpu(TavrelAir::RendererOptions { 268435456, 2 }, TavrelAir::FormatOptions { 0x1, 2 });
        TavrelsPoolGL gl(glOptions(), glFormats);
        // The engine is chosen while the pool still belongs to this thread, before moveToThread
        // hands it to the GL thread. LIMNEX_GL_ENGINE must be defined by the build as a string
        // literal.
        ASSERT_TRUE(gl.setEngineLibrary(QStringLiteral(LIMNEX_GL_ENGINE)));
        ASSERT_TRUE(gl.engineLibrary());
        gl.moveToThread(&thread);
        QTemporaryDir dir;
        for (const float hardness : { 0.f, 0.5f, 1.f }) {
            const QImage fromCpu
                = renderTavrelImage(&cpu, shape.graph, QSize(256, 256), 3, hardnessTweak(hardness), SourceList());
            const QImage fromGl
                = renderTavrelImage(&gl, shape.graph, QSize(256, 256), 3, hardnessTweak(hardness), SourceList());
            ASSERT_EQ(fromGl.size(), QSize(256, 256)) << hardness;
            // Both files are overwritten for each hardness. PNG is lossless, so saving adds no
            // error to the comparison.
            const QString a = dir.filePath(QStringLiteral("cpu.png")), b = dir.filePath(QStringLiteral("gl.png"));
            ASSERT_TRUE(fromCpu.save(a));
            ASSERT_TRUE(fromGl.save(b));
            // ImageMagick's root mean square error, normalised to [0, 1]: at most a tenth of an 8-bit step.
            QProcess compare;
            // The metric goes to standard error and null: discards the difference image. The exit
            // code is not checked, because compare also returns non-zero for images that merely
            // differ.
            compare.start(QStringLiteral("compare"),
                { QStringLiteral("-metric"), QStringLiteral("RMSE"), a, b, QStringLiteral("null:") });
            ASSERT_TRUE(compare.waitForFinished(20000));
            const QString report = QString::fromUtf8(compare.readAllStandardError());
            const int open = report.indexOf(QLatin1Char('(')), close = report.indexOf(QLatin1Char(')'));
            // The normalised value stands in parentheses after the absolute one. Without
            // parentheses both positions are -1, and the check fails with the tool's own text.
            ASSERT_GT(close, open) << report.toStdString();
            bool ok = false;
            const double rmse = report.mid(open + 1, close - open - 1).toDouble(&ok);
            ASSERT_TRUE(ok) << report.toStdString();
            // As a scale for the limit: one pixel in a hundred being off by one step gives
            // sqrt(0.01) = 0.1 step, which just passes.
            EXPECT_LE(rmse, 0.1 / 255.0) << "hardness " << hardness << ": " << report.toStdString();
            // Two equally black images would pass the comparison, so the centre is also checked
            // against a fixed value.
            EXPECT_NEAR(qRed(fromGl.pixel(128, 128)), 255, 1);
        }
    }
    thread.quit();
    thread.wait();
}

TEST(TavrelPools, WithTheLibraryAtTheFallbackTheHolderKeepsTheGlPool)
{
    QSettings().setValue(TavrelsPoolGL::fallbackPathKey(), QStringLiteral(LIMNEX_GL_ENGINE));
    std::unique_ptr<TavrelPools_> pools = TavrelPools_::create();
    // Removed before the first assertion, since a failing ASSERT leaves the test and the setting
    // would stay behind.
    QSettings().remove(TavrelsPoolGL::fallbackPathKey());
    ASSERT_TRUE(pools);
    // The pointer is borrowed from the holder and is invalid after the reset below.
    auto* gl = qobject_cast<TavrelsPoolGL*>(pools->pool(1));
    ASSERT_TRUE(gl);
    EXPECT_TRUE(gl->engineLibrary());
    EXPECT_EQ(gl->currentBudget(), 536870912u);
    EXPECT_EQ(gl->formatOptions().allowedFormatClasses, 1935u);
    EXPECT_TRUE(pools->pool(0));
    QThread thread;
    // The thread is never started; only the pool's change of thread is of interest.
    pools->moveGLPoolToThread(&thread);
    EXPECT_EQ(gl->thread(), &thread);
    // Locals are destroyed in reverse order, so without this the thread object would go before the
    // pool that was moved to it.
    pools.reset();
    EXPECT_EQ(TavrelPools_::instance(), nullptr);
}

} // namespace
} // namespace Qvx::ResourcesTest
