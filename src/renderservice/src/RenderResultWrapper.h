#pragma once

#include "renderer/src/ITextureSource.h"
#include "renderservice/src/IEngineResult.h"

#include <QSharedPointer>
#include <QSize>
#include <memory>

// Users of `texture` and `takeTexture` include "oglutils/src/OglTexture.h": this header stays free of GL
// headers, which Qt's GL classes must not follow.
namespace Qvx::OglUtils {
struct OglTexture;
} // namespace Qvx::OglUtils

namespace Qvx {

// One registered engine output with its expected size in pixels and the markers the integration keeps
// between deliveries. Always held by QSharedPointer; it owns its engine result, so the last holder releases
// it with the main GL context current (the result owns GL objects). Main thread only; `texture` and
// `takeTexture` wait on the result's GL fence and need the consumer's context current. The viewport's texture
// groups take it as a texture source.
class RenderResultWrapper : public ITextureSource
{
public:
    // `size` is the expected texture size, (-1, -1) when the creator does not know it.
    explicit RenderResultWrapper(std::unique_ptr<IEngineResult> result, QSize size = QSize(-1, -1));
    ~RenderResultWrapper() override;
    RenderResultWrapper(const RenderResultWrapper&) = delete;
    RenderResultWrapper& operator=(const RenderResultWrapper&) = delete;

    IEngineResult* result() const { return result_.get(); }
    QSize size() const { return size_; }

    // Not taken, and the engine delivered something with a surface (status 2 or more).
    bool hasNewTexture() const override;
    // The engine delivered a whole texture (status 3).
    bool isComplete() const;
    // The engine finished the output without a surface (status 2).
    bool finishedWithoutTexture() const override;

    // The last delivery was a set of dirty tiles, or, for a delivery without data, the previous result's value.
    bool partialUpdate() const { return partialUpdate_; }
    void setPartialUpdate(bool on) { partialUpdate_ = on; }
    // The result has delivered a whole texture at least once.
    bool wasComplete() const { return wasComplete_; }
    void setWasComplete(bool on) { wasComplete_ = on; }
    bool isTaken() const { return taken_; }
    void markTaken() override { taken_ = true; }

    // The delivered texture after its fence; it stays the result's (name 0 when there is none).
    OglUtils::OglTexture texture() const override;
    // Marks the result taken and hands its texture over: the caller deletes it. Name 0 when the result owns
    // no texture; then nothing is left to delete.
    OglUtils::OglTexture takeTexture();

    // The expected size; the result's textures for sparse tiles. Neither marks the result taken.
    QSize outputSize() const override { return size_; }
    std::vector<PlacedTexture> takeTextures() override;
    void releaseTextures() override;

private:
    std::unique_ptr<IEngineResult> result_;
    QSize size_;
    bool partialUpdate_ = false;
    bool wasComplete_ = false;
    bool taken_ = false;
};

using RenderResultPtr = QSharedPointer<RenderResultWrapper>;

} // namespace Qvx
