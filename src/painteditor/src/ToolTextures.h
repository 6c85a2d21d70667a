#pragma once

#include "data/src/Object.h"
#include "oglutils/src/OglTexture.h"

#include <QObject>
#include <memory>

namespace Qvx {

class IToolTextureSampler;

// Three small textures that show in the viewport what the current tool paints: the source of the channel the
// viewer displays (of the mask when painting in one), the tool's transparency source and its stencil source.
// Each is sampled from the tool's source objects through the sampler, and again only when the source's content
// (uids left out) or the wanted channel changes; until a sample arrives a slot shows its fallback (black,
// black, white after resetTextures). Every request carries its slot's generation, so a late result for an
// older source never replaces a newer texture. Requests, getters and the signal live on the thread that made
// the object (the main thread); results delivered on another thread are handed over through its event loop.
class ToolTextures : public QObject
{
    Q_OBJECT

public:
    // `viewerSettings` is the viewer settings root ("currentMode", "perModeData"); the sampler must outlive
    // this object.
    ToolTextures(const Object& viewerSettings, IToolTextureSampler* sampler, QObject* parent = nullptr);
    ~ToolTextures() override;

    void setViewerSettings(const Object& viewerSettings);
    void updateFromTool(const Object& tool);
    // With a GL context current: the fallbacks, opaque black for the main and transparency slots and white
    // for the stencil slot.
    void resetTextures();

    OglUtils::OglTexture mainTexture() const;
    OglUtils::OglTexture transparencyTexture() const;
    OglUtils::OglTexture stencilTexture() const;
    // The main slot's channel types while it shows a sample, else 0.
    uint32_t mainChannel() const;

    // Log2 of a sample's size: (11, 11) for a tool that uses a stencil, else the thumbnail size rounded up to
    // powers of two.
    static std::pair<int, int> sampleSize(bool usesStencil, const QSize& thumbnail);

signals:
    void toolTextureChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
