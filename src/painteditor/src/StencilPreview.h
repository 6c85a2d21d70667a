#pragma once

#include "data/src/Object.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/EntityRef.h"
#include "renderer/src/SimpleRenderable.h"

#include <QImage>
#include <QMatrix4x4>
#include <QPointF>
#include <QRect>
#include <array>
#include <memory>

class QMouseEvent;
class QWidget;

namespace Qvx {

namespace ecs {
struct World;
}

// Everything the stencil program reads, copied into each draw item.
struct StencilParameters
{
    // The user's placement (pan, rotation, zoom); identity after a reset.
    QMatrix4x4 userMatrix;
    // Fits the stencil image into the unit texture square keeping its proportions.
    QMatrix4x4 aspectMatrix;
    float opacity = 1.f;
    // A stencil binding's modifiers and key are held.
    bool isActive = false;
    bool isLinear = false;
    bool isGrayscale = false;
    std::array<float, 2> screenScale { { 1.f, 1.f } };
    OglUtils::OglTexture texture;
    // Bit 0 repeats horizontally, bit 1 vertically.
    int tiling = 0;
};

// The stencil of the brush and projection tools shown over the whole viewer as a translucent layer, placed by
// the user with the stencil mouse bindings (S held: left rotates, Shift+left rotates by quarter turns, middle
// pans, right zooms) and written into the tool as its "projMatrix" when a stroke starts. While a stencil
// binding's keys are held the layer is emphasised, framed and marked at its centre, and a "Reset" label in the
// viewer's top-right corner puts the placement back on a release over it.
//
// Three spaces: widget pixels (y down); aspect-corrected coordinates, where the viewer's shorter side spans -1
// to 1 and y points up; stencil texture coordinates, where the image covers 0 to 1. One preview per paint
// viewer, which forwards its events and sets the tool, texture and visibility before each redraw. Its entity
// (bit 16 in a 3D viewer, 32 in a 2D one) is drawn by the viewer's interface pass. Main thread only; it draws
// with the viewer's GL context current.
class StencilPreview : public K7Renderer::SimpleRenderable
{
public:
    enum Mode : int
    {
        Zoom = 0,
        Rotate = 1,
        Pan = 2,
        NoMode = 3,
    };

    StencilPreview(QWidget* viewer, ecs::World& world, bool is2D);
    ~StencilPreview() override;

    void setVisible(bool visible);
    // A texture whose format the format table lacks counts as grey and linear.
    void setStencilTexture(const OglUtils::OglTexture& texture, float opacity);
    // Aspect x user in x, y and w (column by column): aspect-corrected coordinates to stencil coordinates.
    std::array<float, 9> stencilMatrix() const;

    // Recomputes the aspect fit and the tiling of the tool's stencil source.
    void onToolChanged(const Object& tool);
    // True when the press starts manipulating the stencil (the viewer enters its stencil state).
    bool onMousePress(const QMouseEvent& event, int heldKey, const Object& tool);
    void onMouseMove(const QPointF& position);
    void onMouseRelease(const QMouseEvent& event);
    void onModifiersChanged(Qt::KeyboardModifiers modifiers, int heldKey);
    int mode() const;

    // Lays out the "Reset" label (only while active) and keeps its image for the cursor's state; the viewer
    // draws `resetLabel()` at `resetRectangle()` with its interface.
    void drawResetButton(OglUtils::OglContextData& context);
    QRect resetRectangle() const;
    // The label as last laid out: hovered or not; null before the first layout.
    QImage resetLabel() const;

    // Stores the screen-to-stencil projection as the tool's "projMatrix": from aspect-corrected coordinates in
    // a 3D viewer, from the 2D view's scene coordinates (through `camera2D`) in a 2D one. A tool without the
    // member keeps its previous value; the failure is logged on "Stencil Preview".
    void writeProjection(Object tool, const ecs::EntityRef& camera2D = {});

    const StencilParameters& parameters() const;
    float freeAngle() const;

    // (fx, fy) of the aspect fit for an image of `size`: the longer side spans the unit square.
    static std::array<float, 2> bitmapFit(const QSize& size);
    // (fx, fy) for a procedural output of 2^log2Width x 2^log2Height.
    static std::array<float, 2> proceduralFit(int log2Width, int log2Height);

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
