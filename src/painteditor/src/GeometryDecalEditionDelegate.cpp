/*
 * Turns a pointer gesture into one decal hit in the paint data and draws the rectangle of a drag.
 * beginEdition() only stores the gesture's inputs and must succeed before the other steps run,
 * since they use its camera. The first continueEdition() builds a rectangle hit and adds it to the
 * stack; later moves rewrite its second corner in place. endEdition() adds a point hit if no drag
 * made one, then lets go of the handle. That handle, null between gestures, tells a click from a
 * drag and tells gizmoViewport() whether there is a rectangle.
 */
#include "painteditor/src/GeometryDecalEditionDelegate.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/AddObject.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ToolPresenter.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeCamera.h"
#include "painteditor/src/FrameRenderContext.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/RenderableEntity.h"

#include <Eigen/LU>
#include <QCoreApplication>
#include <QUndoStack>
#include <QWidget>
#include <cmath>

namespace Qvx {

namespace {

const LogChannel kChannel = QStringLiteral("GeometryDecalEditionDelegate");

QString addGeometrySelectionText()
{
    return QCoreApplication::translate("Qvx::GeometryDecalEditionDelegate", "Add geometry selection");
}

PaintData::Float2 strokePosition(const StrokeCamera& camera, QPointF position)
{
    const std::array<float, 2> at = camera.toStrokePosition(position);
    return PaintData::Float2(at[0], at[1]);
}

} // namespace

struct GeometryDecalEditionDelegate::Impl_
{
    Object tool;
    Object stack;
    DataContext* context = nullptr;
    QUndoStack* undoStack = nullptr;
    QWidget* viewer = nullptr;
    bool textureView = false;
    std::shared_ptr<StrokeCamera> camera;
    uint32_t duplicateCount = 0;
    PaintData::Matrix4 duplicateMatrix = PaintData::Matrix4::Identity();
    // Both positions stay in widget pixels for the gizmo; the hit itself gets the camera's stroke
    // positions.
    QPointF startPosition;
    QPointF currentPosition;
    Object hit;
    Object selectionNode;

    // Makes a hit of the given class with the colour and granularity of the tool's first hit, so
    // the tool must hold at least one. Throws DataException when a 3D view's camera is not a
    // Stroke3DCamera; both callers run it under QVX_RUN_LOGGED.
    Object createHit(const char* className) const
    {
        Object made = context->createObject(className);
        const Object pattern = tool.getObjectAt("hits", 0);
        made.setPrimitive("color", pattern.getPrimitive("color"));
        made.setPrimitive("granularity", pattern.getPrimitive("granularity"));
        if (textureView) {
            made.setPrimitive("viewType", Primitive(PaintData::EnumBase(0)));
        } else {
            const auto* camera3D = dynamic_cast<const Stroke3DCamera*>(camera.get());
            if (!camera3D)
                throw DataException("Bad typed access : invalid type");
            // The inverse leads from clip space back to the space the view matrix starts from. It
            // is taken once, when the hit is made; later moves of the drag do not refresh it.
            const PaintData::Matrix4 projView = camera3D->projection() * camera3D->view();
            made.setPrimitive("projViewInvMatrix", Primitive(PaintData::Matrix4(projView.inverse())));
            made.setPrimitive("viewType", Primitive(PaintData::EnumBase(1)));
        }
        return made;
    }

    void writeDuplication()
    {
        // With a count of 0 the hit keeps what createObject() gave it for both fields.
        if (duplicateCount == 0)
            return;
        hit.setPrimitive("duplicateCount", Primitive(duplicateCount));
        hit.setPrimitive("duplicateMatrix", Primitive(duplicateMatrix));
    }

    // Both callers run this last, so the hit already carries its first position and its
    // duplication when the command takes it.
    void addGeometrySelection()
    {
        Object newAction = tool.clone(context);
        // The clone brings the tool's settings; its hits are the template and must not land in the
        // stack as picks.
        newAction.clearArray("hits");
        if (selectionNode.isValid())
            newAction.setPrimitive("selection", Primitive(PaintData::DataWeakRefBase(selectionNode.uid())));
        // Owned here until push(), which takes the command over and runs its redo() itself. On the
        // other branch redo() is called by hand and the command dies on return: the change stays,
        // without an undo step.
        std::unique_ptr<QUndoCommand> command;
        // The last item is asked for only when there is one; an empty stack gives an invalid
        // Object, which leads to the branch that adds a new action.
        const Object last = stack.arraySize("items") > 0 ? stack.getObjectAt("items", -1) : Object();
        if (last.isValid() && ToolPresenter(last).settingsHash() == ToolPresenter(newAction).settingsHash()) {
            command = std::make_unique<AddObject>(last, QStringLiteral("hits"), -1, hit, addGeometrySelectionText());
        } else {
            newAction.appendObject("hits", hit);
            command = std::make_unique<AddObject>(
                stack, QStringLiteral("items"), -1, newAction, addGeometrySelectionText());
        }
        // The quick mask's nodes are never on the undo stack.
        if ((editionLocation(stack) & InSelection) != 0 || !undoStack)
            command->redo();
        else
            undoStack->push(command.release());
    }
};

GeometryDecalEditionDelegate::GeometryDecalEditionDelegate(
    const Object& tool, DataContext* context, QUndoStack* undoStack, QWidget* viewer, bool textureView)
    : impl_(std::make_unique<Impl_>())
{
    impl_->tool = tool;
    impl_->context = context;
    impl_->undoStack = undoStack;
    impl_->viewer = viewer;
    impl_->textureView = textureView;
}

GeometryDecalEditionDelegate::~GeometryDecalEditionDelegate() = default;

Object GeometryDecalEditionDelegate::editedAction() const
{
    return impl_->hit;
}

// Read when a hit is made, so a call in the middle of a drag takes effect from the next hit.
void GeometryDecalEditionDelegate::setDuplication(uint32_t count, const PaintData::Matrix4& matrix)
{
    impl_->duplicateCount = count;
    impl_->duplicateMatrix = matrix;
}

bool GeometryDecalEditionDelegate::beginEdition(QPointF position, float pressure, const Object& stack,
    const Object& selectionNode, const std::shared_ptr<StrokeCamera>& camera)
{
    (void)pressure;
    // Checked before anything is stored: a refused gesture leaves the delegate as it was. Nothing
    // reaches the paint data here even on success.
    if (!stack.isValid() || !ToolPresenter(impl_->tool).isValid() || !camera || !impl_->context)
        return false;
    impl_->stack = stack;
    impl_->camera = camera;
    impl_->startPosition = position;
    impl_->selectionNode = selectionNode;
    return true;
}

void GeometryDecalEditionDelegate::continueEdition(QPointF position, float pressure)
{
    (void)pressure;
    Impl_& d = *impl_;
    if (d.hit.isNull()) {
        const bool made = QVX_RUN_LOGGED(kChannel, {
            d.hit = d.createHit("DataDecalHitRect");
            d.hit.setPrimitive("position0", Primitive(strokePosition(*d.camera, d.startPosition)));
            d.writeDuplication();
            d.addGeometrySelection();
        });
        // Dropping the half-made hit lets the next move try again from the same start position.
        if (!made)
            d.hit = Object();
    }
    d.currentPosition = position;
    // Straight into the hit: the rectangle follows the pointer, and undo removes the hit whole.
    QVX_RUN_LOGGED(kChannel, d.hit.setPrimitive("position1", Primitive(strokePosition(*d.camera, position))));
}

void GeometryDecalEditionDelegate::endEdition(QPointF position)
{
    Impl_& d = *impl_;
    // Without a hit from a drag the gesture counts as a click, placed where the pointer was
    // released and not where it was pressed.
    if (d.hit.isNull()) {
        d.currentPosition = position;
        QVX_RUN_LOGGED(kChannel, {
            d.hit = d.createHit("DataDecalHitPunctual");
            d.hit.setPrimitive("position", Primitive(strokePosition(*d.camera, position)));
            d.writeDuplication();
            d.addGeometrySelection();
        });
    }
    // Releases just the handle; the stack keeps the hit. Left set, it would make the next gesture
    // edit this hit, and the rectangle would stay on the viewer.
    d.hit = Object();
}

// Widget y runs downwards and the viewport's upwards, so the larger widget y gives the origin.
// With height 100, ratio 2 and a drag from (10, 20) to (30, 60): x is 20, y is (100 - 60) * 2 - 1
// = 79, the width is 40 and the height 80.
QRect GeometryDecalEditionDelegate::gizmoViewport(int screenHeight, qreal pixelRatio) const
{
    const Impl_& d = *impl_;
    if (d.hit.isNull())
        return QRect();
    const QPointF a = d.startPosition;
    const QPointF b = d.currentPosition;
    const float w = float(std::fabs(a.x() - b.x()));
    const float h = float(std::fabs(a.y() - b.y()));
    if (w < 1.f || h < 1.f)
        return QRect();
    // A ratio of 1.5 counts as 1, for the position and the size alike.
    const int k = int(pixelRatio);
    return QRect(int(std::min(a.x(), b.x()) * k), int((screenHeight - std::max(a.y(), b.y())) * k - 1),
        int(float(k) * w), int(float(k) * h));
}

void GeometryDecalEditionDelegate::drawRectangle(OglUtils::OglContextData& gl, int screenHeight, qreal pixelRatio) const
{
    const QRect viewport = gizmoViewport(screenHeight, pixelRatio);
    if (viewport.isNull())
        return;
    K7Renderer::initRendererResources();
    const OglUtils::OglProgram* program = K7Renderer::loadRenderableProgram(QStringLiteral("splat"), gl);
    if (!program)
        return; // the loader logged why
    OglUtils::OglStates states;
    states.set(OglUtils::OglStates::Blend, true);
    states.setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The viewport is the rectangle itself, so shapes that span clip space under an identity
    // transform land exactly on it and no vertex depends on the drag.
    states.viewport = { { viewport.x(), viewport.y(), viewport.width(), viewport.height() } };
    gl.setStates(states);

    OglUtils::OglProgram::Binder binder(*program);
    const Eigen::Matrix4f identity = Eigen::Matrix4f::Identity();
    OglUtils::setMat4(binder.uniform("transform"), identity.data());
    OglUtils::setInt(binder.uniform("combineMode"), 0);
    OglUtils::setInt(binder.uniform("isTextureView"), 0);
    const GLfloat fill[4] = { 0.9f, 0.1f, 0.1f, 0.1f };
    OglUtils::setVec4(binder.uniform("color"), fill);
    {
        // The inner scope ends the quad's binder before the frame's own vertices are bound.
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        quad.drawElements(GL_TRIANGLES);
    }
    const GLfloat outline[4] = { 0.9f, 0.1f, 0.1f, 1.0f };
    OglUtils::setVec4(binder.uniform("color"), outline);
    static const OglUtils::VertexAttributeDesc layout[] = { { OglUtils::Position, 3, 0, 0 }, {} };
    // The corners go round the square in order, as GL_LINE_LOOP needs; it closes the fourth side
    // itself, so four vertices are enough.
    const float corners[12] = { -1.f, -1.f, 0.f, 1.f, -1.f, 0.f, 1.f, 1.f, 0.f, -1.f, 1.f, 0.f };
    OglUtils::VertexBuffer frame(4, layout);
    frame.upload(corners, GL_STATIC_DRAW);
    OglUtils::OglVertexAttribBinder vertices(frame, program->attributeLocations());
    vertices.drawArrays(GL_LINE_LOOP);
}

void GeometryDecalEditionDelegate::drawGizmo(QWidget* viewer, FrameRenderContext& context)
{
    // The stored positions are pixels of the viewer the drag runs in and would mean nothing in
    // another one.
    if (viewer != impl_->viewer)
        return;
    drawRectangle(context.contextData(), context.size().height(), context.pixelRatio());
}

QWidget* GeometryDecalEditionDelegate::viewer() const
{
    return impl_->viewer;
}

} // namespace Qvx
