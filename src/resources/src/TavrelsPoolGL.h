#pragma once

#include "resources/src/TavrelsPool.h"

#include <QString>
#include <memory>

namespace Qvx::Tavrels {

// The pool of the OpenGL material engine. The engine is a library of its own ("libtavrel_ogl3.so"), found
// in the application's folder, else at the fallback path of the setting `fallbackPathKey()` (empty by
// default), and loaded when the pool is made; the renderer switches to it only when it passes the binding.
// The pool takes the render loop over and runs it, tick by tick, on the thread it lives on, inside that
// thread's GL context, with the application's GL state restored around each tick.
//
// Threads: lives on the GL render thread, whose event loop runs the two slots; `fence` and every pool
// operation may be called from any thread (`fence` returns at once on the pool's own). The destructor may
// run anywhere while the pool's thread still runs its event loop.
class TavrelsPoolGL : public TavrelsPool
{
    Q_OBJECT

public:
    TavrelsPoolGL(const TavrelAir::RendererOptions& options, const TavrelAir::FormatOptions& formatOptions,
        QObject* parent = nullptr);
    ~TavrelsPoolGL() override;

    // The engine library's file name.
    static QString libraryFileName();
    // The settings key of the library's fallback full path.
    static QString fallbackPathKey();
    // "name.ext*" from the first two dot-separated parts of a file name.
    static QString libraryNameFilter(const QString& fileName);
    // Where the library is: the first file of `folder` matching the filter, else `fallback` when it names a
    // file, else empty with `error` set to the message to log.
    static QString locateLibrary(
        const QString& folder, const QString& fileName, const QString& fallback, QString* error = nullptr);

    // Switches the renderer to the engine at `path` (empty: the built-in engine). False, keeping the current
    // engine, when the file does not load or is not an engine.
    bool setEngineLibrary(const QString& path);

    bool runRenderProcess(ProcessFunction process, void* context) override;
    void fence() override;
    // The engine hands image results as GL textures of the pool thread's context: users on that thread (the
    // paint engine) adopt them as they are, without a read-back.
    void prepareEngineContext(std::uint32_t engineWord, void* contextData) override;

public slots:
    void tickGLRenderProcess(void* function, void* context);
    void renderFence();

private:
    // The loaded engine, or null after logging why not.
    std::unique_ptr<QLibrary> loadEngine(const QString& path);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Tavrels
