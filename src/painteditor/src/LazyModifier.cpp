/*
 * Builds the lazy-mouse toggle and distance slider, and draws the disc that shows the distance at
 * the cursor. The toggle counts only while it is both checked and enabled, and it is enabled only
 * while the entity's mask is enabled and a brush tool is chosen; the signal, lazyDistance() and
 * draw() all depend on that one condition. The setters just store state, which the next draw()
 * reads. The GL program and vertex buffer are obtained at the first draw that needs them.
 */
#include "painteditor/src/LazyModifier.h"

#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "painteditor/src/DefaultToolResources.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/World.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <array>
#include <cmath>

namespace Qvx {

namespace {

// Tied to the factor 0.015625 (1/64) in discVertices(): a different count needs a different
// factor, or the disc no longer closes exactly once.
constexpr int kDiscTriangles = 64;
const OglUtils::VertexAttributeDesc kDiscLayout[] = { { OglUtils::Position, 3, 0, 0 }, {} };

// 64 separate triangles (centre, rim k - 1, rim k): 192 vertices of three floats.
std::array<float, kDiscTriangles * 9> discVertices()
{
    // Zero-filled, which already gives each triangle its centre and every vertex its z of 0; the
    // loop writes only the x and y of the two rim points.
    std::array<float, kDiscTriangles * 9> vertices {};
    auto rim = [](int k) {
        const float angle = float(k) * 6.2831855f * 0.015625f;
        // The start point is given exactly instead of computed. As an example, k = 16 is a quarter
        // turn, about (0, 1).
        return std::array<float, 2> { k == 0 ? 1.f : std::cos(angle), k == 0 ? 0.f : std::sin(angle) };
    };
    for (int k = 1; k <= kDiscTriangles; ++k) {
        float* t = vertices.data() + (k - 1) * 9;
        const auto a = rim(k - 1);
        const auto b = rim(k);
        t[3] = a[0];
        t[4] = a[1];
        t[6] = b[0];
        t[7] = b[1];
    }
    return vertices;
}

} // namespace

struct LazyModifier::Impl_
{
    // Declared first and therefore destroyed last, after the vertex buffer.
    ecs::ScopedEntity entity;
    QAction* action = nullptr;
    // Both belong to the container, which the tool bar may delete first when the main window goes.
    QPointer<Slider> slider;
    bool brushTool = false;
    QPoint cursor;
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    std::unique_ptr<OglUtils::VertexBuffer> discBuffer;
    QPointer<QFrame> container;
    LazyModifier* owner = nullptr;

    explicit Impl_(ecs::World& world, LazyModifier* modifier)
        : entity(K7Renderer::registerRenderable(world, modifier, 0, K7Renderer::RenderableSpace::Also3D))
        , owner(modifier)
    {
        // Runs in the body because its connections use `owner`, which has to be set by then.
        setupUi();
    }

    // Deleting the container takes the button and slider with it; if a tool bar deleted it
    // earlier, the pointer is null and the delete does nothing.
    ~Impl_()
    {
        // The action has no parent: the button only lists it.
        delete container.data();
        delete action;
    }

    // Looked up on each call, so no reference into the registry is kept. The flag in it serves
    // twice: for the entity and as one half of the toggle's enabled state.
    ecs::Mask& mask() const { return entity.world()->registry.get<ecs::Mask>(entity.entity()); }

    void setupUi()
    {
        container = new QFrame(); // deleted here, unless a tool bar it was given deleted it first
        container->hide();
        auto* layout = new QHBoxLayout(container.data());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        action = new QAction(nullptr);
        action->setCheckable(true);
        action->setChecked(false);
        action->setEnabled(false);
        action->setToolTip(LazyModifier::tr("Lazy Mouse"));
        action->setText(LazyModifier::tr("Lazy Mouse"));
        action->setObjectName(QStringLiteral("LAZYMOUSE"));
        // Without shortcut settings the toggle still works, only without its key.
        if (ShortcutSettings_* shortcuts = ShortcutSettings_::instance())
            shortcuts->registerAction(action, QKeySequence(Qt::Key_D), LazyModifier::tr("Lazy Mouse"));

        auto* button = new ToolButtonMenu(container.data());
        button->setObjectName(QStringLiteral("lazyDistance"));
        button->addActions({ action });
        layout->addWidget(button);

        slider = new Slider(container.data());
        slider->setMaximumWidth(120);
        slider->setToolTip(LazyModifier::tr("Lazy Distance"));
        slider->setText(LazyModifier::tr("Distance"));
        slider->setEnabled(false);
        // Dragging covers 0 to 20 and typing reaches 100. distance() divides by 100, so the
        // initial 8 means 0.08 and a typed 100 means 1.
        slider->setMin(0.0);
        slider->setMax(20.0);
        slider->setEditorMax(100.0);
        slider->setPrecision(2);
        slider->setValue(8.0);
        slider->setObjectName(QStringLiteral("lazyDistanceSlider"));
        layout->addWidget(slider);

        // Toggling a disabled action is ignored, since lazyDistance() is 0 before and after;
        // updateEnabled() brings the slider in line once the action is enabled.
        QObject::connect(action, &QAction::toggled, owner, [this](bool checked) {
            if (!action->isEnabled())
                return;
            if (slider)
                slider->setEnabled(checked);
            emit owner->lazyDistanceChanged();
        });
        // The signal's int is unused: listeners get the distance from lazyDistance(), which reads
        // the slider's full value.
        QObject::connect(slider, qOverload<int>(&Slider::valueChanged), owner, [this](int) {
            if (action->isChecked() && action->isEnabled())
                emit owner->lazyDistanceChanged();
        });
    }

    // Enabling the action never toggles it, so this emits nothing.
    void updateEnabled()
    {
        action->setEnabled(mask().enabled && brushTool);
        if (slider)
            slider->setEnabled(action->isChecked() && action->isEnabled());
    }

    // The slider's distance, 0 once the slider is gone.
    float distance() const { return slider ? float(slider->value()) / 100.f : 0.f; }

    bool active() const { return action->isChecked() && action->isEnabled(); }
};

// The implementation is made in the body so that the resources are initialised before it.
LazyModifier::LazyModifier(ecs::World& world)
    : QObject(nullptr)
{
    initPaintEditorResources();
    impl_ = std::make_unique<Impl_>(world, this);
}

LazyModifier::~LazyModifier() = default;

// Null once the tool bar that took the container has deleted it.
QWidget* LazyModifier::widget() const
{
    return impl_->container.data();
}

QAction* LazyModifier::action() const
{
    return impl_->action;
}

Slider* LazyModifier::slider() const
{
    return impl_->slider;
}

bool LazyModifier::isActive() const
{
    return impl_->active();
}

float LazyModifier::lazyDistance() const
{
    if (!isActive())
        return 0.f;
    return impl_->distance();
}

void LazyModifier::setToolType(int toolType)
{
    impl_->brushTool = toolType < 5;
    impl_->updateEnabled();
}

void LazyModifier::setEnabled(bool enabled)
{
    // Written before updateEnabled(), which reads the flag back from the mask.
    impl_->mask().enabled = enabled;
    impl_->updateEnabled();
}

void LazyModifier::setViewMask(int mask)
{
    impl_->mask().bits = uint32_t(mask);
}

void LazyModifier::setCursorPosition(const QPoint& cursor)
{
    impl_->cursor = cursor;
}

void LazyModifier::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.active())
        return;
    const float distance = d.distance();
    // Written as a negation so that a NaN is turned away along with zero.
    if (!(distance > 0.f))
        return;
    // A failed load leaves the pointer null, so the next draw tries again.
    if (!d.program) {
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("lazyDisc"), context);
        if (!d.program)
            return; // the loader logged why
    }
    // Uploaded once as a unit disc; distance and position come from the matrix alone, so the
    // buffer never needs refilling.
    if (!d.discBuffer) {
        const auto vertices = discVertices();
        d.discBuffer = std::make_unique<OglUtils::VertexBuffer>(uint32_t(kDiscTriangles * 3), kDiscLayout);
        d.discBuffer->upload(vertices.data(), GL_STATIC_DRAW);
    }

    const ecs::Camera::Viewport& viewport = parameters.camera.viewport;
    const float w = float(viewport.max().x() - viewport.min().x());
    const float h = float(viewport.max().y() - viewport.min().y());
    // An empty viewport would make the divisions below divide by zero.
    if (!(w > 0.f) || !(h > 0.f))
        return;
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();
    if (parameters.cameraMaskBits() & 8u) {
        // In the 2D view's units, so the disc follows the zoom (which the 2D camera's view matrix carries).
        Eigen::Matrix4f scale = Eigen::Matrix4f::Identity();
        scale(0, 0) = scale(1, 1) = distance;
        Eigen::Matrix4f linearView = Eigen::Matrix4f::Identity();
        // Keeps the view's rotation and zoom and its depth but drops its x and y shift, because
        // the cursor decides the position.
        linearView.topLeftCorner<3, 3>() = parameters.camera.view.topLeftCorner<3, 3>();
        linearView(2, 3) = parameters.camera.view(2, 3);
        transform = parameters.camera.projection * linearView * scale;
    } else {
        // The radius is a fraction of the shorter side, and dividing by each side keeps the disc
        // round. At 1600 x 800 and distance 0.08 the scales are 0.08 and 0.16, which is 64 pixels
        // both ways.
        const float m = std::min(w, h);
        transform(0, 0) = 2.f * m * distance / w;
        transform(1, 1) = 2.f * m * distance / h;
    }
    // Overwrites the x and y translation of either branch with the cursor in clip coordinates.
    // Widget y runs downwards, hence the sign: pixel (0, 0) becomes (-1, 1) and the viewport's
    // centre (0, 0).
    transform(0, 3) = float(d.cursor.x()) * (2.f / w) - 1.f;
    transform(1, 3) = -float(d.cursor.y()) * (2.f / h) + 1.f;

    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.discBuffer.get());
    item.primitive = GL_TRIANGLES;
    item.program = d.program;
    // The matrix is captured by value, so the item does not depend on locals of this call.
    item.setUniforms = [transform](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                           const K7Renderer::RendererParameters&) {
        OglUtils::setMat4(binder.uniform("mvp_transform"), transform.data());
    };
    item.setStates = [](OglUtils::OglStates* states) { K7Renderer::setOverlayBlending(*states); };
    list.add(6, std::move(item));
}

} // namespace Qvx
