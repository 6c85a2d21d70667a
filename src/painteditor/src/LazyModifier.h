#pragma once

#include "renderer/src/SimpleRenderable.h"

#include <QObject>
#include <QPoint>
#include <memory>

class QAction;
class QWidget;

namespace Qvx {

class Slider;
namespace ecs {
struct World;
}

// The lazy-mouse option of the brush tools: the "Lazy Mouse" toggle (binding "LAZYMOUSE", default key D) with
// its distance slider for the context tool bar, the distance a stroke records when it starts, and a
// translucent black disc at the cursor whose radius shows that distance. It never delays the pointer itself.
// The disc is a renderable of the viewer's world drawn for the viewers of its view mask (0 until the viewer
// sets 4 or 8), only while the toggle is checked and enabled. Main thread only; it draws with the viewer's GL
// context current and must be destroyed with it current once it has drawn.
class LazyModifier : public QObject, public K7Renderer::SimpleRenderable
{
    Q_OBJECT

public:
    explicit LazyModifier(ecs::World& world);
    ~LazyModifier() override;

    // The tool button and the slider, for the paint editor's context tool bar.
    QWidget* widget() const;
    QAction* action() const;
    Slider* slider() const;

    // The toggle is checked and enabled.
    bool isActive() const;
    // Slider value / 100 while active (up to 1 when typed), else 0.
    float lazyDistance() const;
    // Brush tools are the types 0 to 4; any other disables the toggle and keeps its checked state.
    void setToolType(int toolType);
    // Painting is possible: shows the disc's entity and lets the toggle be used.
    void setEnabled(bool enabled);
    // The viewers that draw the disc: 4 the 3D viewer, 8 the 2D viewer, 0 none.
    void setViewMask(int mask);
    // Viewer-widget pixels; no redraw of its own.
    void setCursorPosition(const QPoint& cursor);

signals:
    void lazyDistanceChanged();

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
