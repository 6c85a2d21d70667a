#pragma once

#include "renderer/src/SimpleRenderable.h"

#include <QObject>
#include <QPoint>
#include <array>
#include <memory>

class QMouseEvent;

namespace Qvx {

// Registers the stroke edition's Qt resources; start-up calls it with the other modules' bundles, and every
// stroke modifier makes sure of it. Registering again changes nothing.
void initPaintEditionResources();

class StrokeBindings;
namespace ecs {
struct World;
}

// Decides from the bindings how a press in the paint viewport paints: free form (0), a straight line from the
// end of the previous stroke (1), a straight line snapped to 15-degree steps (2), or not at all (3). It also
// carries the status flags a stroke reads when it starts: bit 0 paint without the stencil, bit 1 continue the
// previous action. Mode changes during a gesture wait until its release. While a line mode shows, it adds the
// dashed preview line from the last painted point to the (snapped) cursor to the frames of the pressed view
// (one line item in bucket 6, program "qt:///straightLines"). Main thread only; it draws with the viewer's GL
// context current and must be destroyed with it current once it has drawn.
class StrokeModifier : public QObject, public K7Renderer::SimpleRenderable
{
    Q_OBJECT

public:
    enum Mode
    {
        FreeForm = 0,
        StraightLines = 1,
        SnappedLines = 2,
        Idle = 3
    };
    enum Status : uint32_t
    {
        WithoutStencil = 1,
        ContinueAction = 2
    };

    // Without bindings the defaults are used. With a world, the modifier registers its preview there for the
    // viewers of `maskBits` (4 the 3D viewer, 8 the 2D one).
    explicit StrokeModifier(std::shared_ptr<const StrokeBindings> bindings = nullptr, ecs::World* world = nullptr,
        uint32_t maskBits = 12, QObject* parent = nullptr);
    ~StrokeModifier() override;

    // `key` is the held non-modifier key (0 when none), `viewFlag` 4 for the 3D view, 8 for the 2D view.
    bool acceptPress(const QMouseEvent& event, int key, int viewFlag);
    void endStroke();
    void notifyMove();
    // `modifiers` are the keyboard modifiers held now.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void focusIn(int viewFlag, Qt::KeyboardModifiers modifiers);
    void focusOut(int viewFlag);
    void setCursorPosition(QPoint point);
    void setHoverViewFlag(int flag);
    void resetReferencePosition();

    bool isStraightLineMode() const;
    int mode() const;
    uint32_t status() const;
    bool hasReferencePosition() const;
    QPoint referencePosition() const;
    void setReferencePosition(QPoint point);
    QPoint cursorPosition() const;
    // The point constrained by the current mode.
    QPoint snap(QPoint point) const;
    // Whether the preview line shows in a frame of that view mask.
    bool showsPreview(int viewMask) const;
    // The window-to-NDC transform of a viewport of w × h pixels (y down to y up), column by column.
    static std::array<float, 9> windowToNDC(int width, int height);

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

signals:
    void updateViewers();
    void updateStrokeStatus(uint32_t status);
    void updatePaintable();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
