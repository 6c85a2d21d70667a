#pragma once

#include "renderservice/src/RenderCallbacks.h"
#include "renderservice/src/RenderDesc.h"

#include <QSize>
#include <array>
#include <memory>

class QObject;

namespace Qvx {

class LayerThumbnails;

// Keeps one thumbnail per visible piece of the edited layer stack current: the content of every paint and fill
// layer, every mask, every folder's content and every instance layer's result. It asks the engine, through the
// render service, for each at the thumbnails' power-of-two size, reads the finished textures back into 8-bit
// images and hands them to the thumbnail store. It asks again only for new objects, results the engine marked
// dirty, and (masks excepted) after the shown channel changed.
//
// The paint viewer makes one right after each engine integration, once the render service's delegate renders
// with it, and destroys it first when the integration goes: the delegate keeps a single result callback, which
// the service installs and empties again. Main thread only; results arrive with the main GL context current.
class LayerPreviewService
{
public:
    // `integration` announces each batch of document changes it pushes into the engine
    // (`newChangesAvailable()`).
    explicit LayerPreviewService(QObject* integration, LayerThumbnails* thumbnails = nullptr);
    ~LayerPreviewService();
    LayerPreviewService(const LayerPreviewService&) = delete;
    LayerPreviewService& operator=(const LayerPreviewService&) = delete;

    void updatePreviews();
    // Paused (while a stroke is painted) it asks the engine for nothing; unpaused it makes one update for what
    // changed meanwhile.
    void setPaused(bool paused);
    bool isPaused() const;
    // How many times the stack was walked for thumbnails to ask for.
    int updateCount() const;
    // Result i answers request i.
    void onRenderResults(const RenderDescList& requests, const RenderResultList& results);

    // The exponents of the power of two covering each side: 256 gives 8, 300 gives 9.
    static std::array<int32_t, 2> sizeExponents(const QSize& size);
    // How many objects have an entry (requested or delivered).
    int entryCount() const;

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
