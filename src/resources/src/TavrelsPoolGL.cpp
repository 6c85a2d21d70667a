#include "resources/src/TavrelsPoolGL.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "tavrelair/src/Renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <cstring>

namespace Qvx::Tavrels {

namespace {

const QString kChannel = QStringLiteral("TavrelPool");

QString translated(const char* text)
{
    return QCoreApplication::translate("Qvx::Tavrels::TavrelsPoolGL", text);
}

// What a tick starts from: nothing enabled, every channel written, plain blending, a 256 x 256 viewport.
OglUtils::OglStates defaultStates()
{
    OglUtils::OglStates states;
    states.viewport = { { 0, 0, 256, 256 } };
    return states;
}

} // namespace

struct TavrelsPoolGL::Impl_
{
    QSemaphore fenceDone { 0 };
};

TavrelsPoolGL::TavrelsPoolGL(
    const TavrelAir::RendererOptions& options, const TavrelAir::FormatOptions& formatOptions, QObject* parent)
    : TavrelsPool(options, formatOptions, parent)
    , impl_(std::make_unique<Impl_>())
{
    const QString fallback = QSettings().value(fallbackPathKey()).toString();
    QString error;
    const QString path = locateLibrary(QCoreApplication::applicationDirPath(), libraryFileName(), fallback, &error);
    if (path.isEmpty()) {
        logError(kChannel, error);
        return;
    }
    std::unique_ptr<QLibrary> library = loadEngine(path);
    if (!library)
        return;
    std::lock_guard<std::recursive_mutex> guard(rendererLock());
    setLibrary(std::move(library));
}

TavrelsPoolGL::~TavrelsPoolGL()
{
    purgeUnusedPackages();
    destroyRenderer();
    // Queued ticks and GL work end before the library goes.
    if (QThread::currentThread() != thread() && thread() && thread()->isRunning()) {
        QMetaObject::invokeMethod(this, "renderFence", Qt::QueuedConnection);
        impl_->fenceDone.acquire();
    }
}

QString TavrelsPoolGL::libraryFileName()
{
    return QStringLiteral("libtavrel_ogl3.so");
}

QString TavrelsPoolGL::fallbackPathKey()
{
    return QStringLiteral("TavrelPool/engineLibraryFallbackPath");
}

QString TavrelsPoolGL::libraryNameFilter(const QString& fileName)
{
    return fileName.split(QLatin1Char('.')).mid(0, 2).join(QLatin1Char('.')) + QLatin1Char('*');
}

QString TavrelsPoolGL::locateLibrary(
    const QString& folder, const QString& fileName, const QString& fallback, QString* error)
{
    const QFileInfoList matches = QDir(folder).entryInfoList(
        QStringList { libraryNameFilter(fileName) }, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (!matches.isEmpty())
        return matches.first().filePath();
    if (!fallback.isEmpty() && QFileInfo(fallback).isFile())
        return fallback;
    if (error)
        *error = translated("Failed to retrieve dynamic library.\n%1").arg(fallback);
    return QString();
}

std::unique_ptr<QLibrary> TavrelsPoolGL::loadEngine(const QString& path)
{
    auto library = std::make_unique<QLibrary>(path);
    std::lock_guard<std::recursive_mutex> guard(rendererLock());
    // A library that loads but is no engine of ours is given up: the renderer keeps the engine it had.
    if (!library->load() || !renderer().switchEngineLibrary(library.get())) {
        if (library->isLoaded())
            library->unload();
        logError(kChannel, translated("The dynamic library is not a valid OpenGL engine.\n%1").arg(path));
        return nullptr;
    }
    return library;
}

bool TavrelsPoolGL::setEngineLibrary(const QString& path)
{
    std::lock_guard<std::recursive_mutex> guard(rendererLock());
    if (path.isEmpty()) {
        renderer().switchEngineLibrary(nullptr);
        setLibrary(nullptr);
        return true;
    }
    std::unique_ptr<QLibrary> library = loadEngine(path);
    if (!library)
        return false;
    setLibrary(std::move(library));
    return true;
}

bool TavrelsPoolGL::runRenderProcess(ProcessFunction process, void* context)
{
    QMetaObject::invokeMethod(this, "tickGLRenderProcess", Qt::AutoConnection,
        Q_ARG(void*, reinterpret_cast<void*>(process)), Q_ARG(void*, context));
    return true;
}

void TavrelsPoolGL::tickGLRenderProcess(void* function, void* context)
{
    const auto process = reinterpret_cast<ProcessFunction>(function);
    bool ran = false;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) {
        ran = true;
        data.setStates(defaultStates());
        // Not under the renderer lock: the renderer's own waits (a flush, its destruction) need these ticks.
        renderer().restoreRenderStates();
        process(context);
        // The engine's GL calls went around the cache: forget it, and put back what the application relies on.
        data.resetStates();
        data.setStates(defaultStates());
        glBindFramebuffer(GL_FRAMEBUFFER, data.framebuffer.id());
        glPixelStorei(GL_PACK_ALIGNMENT, GLint(OglUtils::packAlignment()));
        glPixelStorei(GL_UNPACK_ALIGNMENT, GLint(OglUtils::unpackAlignment()));
    });
    // Without a GL context on this thread the loop still runs (an OpenGL engine draws nothing then), so that
    // no waiting call hangs on it.
    if (!ran)
        process(context);
}

void TavrelsPoolGL::prepareEngineContext(std::uint32_t, void* contextData)
{
    const std::uint32_t word = TAVREL_CONTEXT_GL_TEXTURES;
    std::memcpy(contextData, &word, sizeof word);
}

void TavrelsPoolGL::renderFence()
{
    OpenGlManager::runInContext([] { glFinish(); });
    impl_->fenceDone.release();
}

void TavrelsPoolGL::fence()
{
    if (QThread::currentThread() == thread())
        return;
    QMetaObject::invokeMethod(this, "renderFence", Qt::QueuedConnection);
    impl_->fenceDone.acquire();
}

} // namespace Qvx::Tavrels
