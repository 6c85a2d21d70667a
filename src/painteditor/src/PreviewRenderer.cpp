/*
 * Holds the one process-wide factory that makes preview renderers, and the neutral defaults a
 * renderer inherits for whatever its kind does not use.
 */
#include "painteditor/src/PreviewRenderer.h"

namespace Qvx {

namespace {

PreviewRendererFactory& installedFactory()
{
    // Created on first use, so installing a factory does not depend on the order of static
    // initialisation.
    static PreviewRendererFactory factory;
    return factory;
}

} // namespace

void PreviewRenderer::setShader(AbstractResource*, const Object&) { }

void PreviewRenderer::setExposure(float) { }

void PreviewRenderer::setEnvironmentUrl(const QString&) { }

void PreviewRenderer::addEnvironmentRotation(float) { }

uint32_t PreviewRenderer::channelType() const
{
    // The first user channel: the stroke preview shows coverage, not a material.
    return 0x4000u;
}

PaintData::Matrix4 PreviewRenderer::projection() const
{
    return PaintData::Matrix4::Identity();
}

PaintData::Matrix4 PreviewRenderer::view() const
{
    return PaintData::Matrix4::Identity();
}

void setPreviewRendererFactory(PreviewRendererFactory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<PreviewRenderer> createPreviewRenderer(PreviewRenderer::Kind kind)
{
    // Calling an empty std::function would throw, hence the test.
    return installedFactory() ? installedFactory()(kind) : nullptr;
}

} // namespace Qvx
