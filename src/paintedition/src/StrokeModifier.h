#pragma once

#include <QObject>
#include <QPoint>
#include <memory>

class QMouseEvent;
class QRect;

namespace Qvx {

class StrokeBindings;
namespace OglUtils {
class OglProgramCache;
}

// Decides from the bindings how a press in the paint viewport paints: free form (0), a straight line from the
// end of the previous stroke (1), a straight line snapped to 15-degree steps (2), or not at all (3). It also
// carries the status flags a stroke reads when it starts: bit 0 paint without the stencil, bit 1 continue the
// previous action. Mode changes during a gesture wait until its release. Main thread only.
class StrokeModifier : public QObject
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

    // Without bindings the defaults are used.
    explicit StrokeModifier(std::shared_ptr<const StrokeBindings> bindings = nullptr, QObject* parent = nullptr);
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
    // Draws the preview line of a frame of that view mask into the bound framebuffer when it shows; the
    // viewer's GL context must be current. False when nothing was drawn.
    bool drawPreview(OglUtils::OglProgramCache& cache, const QRect& viewport, int viewMask);

signals:
    void updateViewers();
    void updateStrokeStatus(uint32_t status);
    void updatePaintable();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
