/*
 * Shows the parameters of a brush tool as a page of rows and turns each user change into an edit
 * request. The constructor builds the widgets and then sets the ranges of the rows shared with
 * other views. Updates flow through refresh, which writes stored values into the widgets with
 * their signals blocked, so that showing a brush never requests an edit. Changes flow the other
 * way through the on_... slots, which Qt connects by object name and which convert the shown unit
 * back to the stored one. Each slot addresses the object that holds its value: the tool, its brush
 * or the brush's emitter.
 */
#include "views/src/BrushParametersView.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/BoolWidget.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "paintdata/src/DataBrushActions.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/BrushParameterRows.h"
#include "views/src/ViewsLogChannels.h"
#include "widgets/src/AngleWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace Qvx {

namespace {

// Single precision, as the stored brushes were written with it: 90 degrees store 1.5707964.
constexpr float kPi = 3.1415927f;

int roundedDegrees(float radians)
{
    return static_cast<int>(std::lround(radians / kPi * 180.f));
}

void selectByData(ComboBox* box, int value)
{
    const SignalsBlocker blocker(box);
    // The lookup goes by enum value, not by position. A value without an item gives index -1,
    // which leaves the box with nothing selected.
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// Plain pointers to the page's widgets and layouts. Qt parents own them all, so nothing is deleted
// here, and they are null until setupUi has run.
struct BrushParametersView::Impl_
{
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* normalBrushParams = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QGridLayout* gridLayout = nullptr;
    Slider* size = nullptr;
    ToolButtonMenu* size_binding_button = nullptr;
    Slider* flow = nullptr;
    ToolButtonMenu* flow_binding_button = nullptr;
    Slider* opacity = nullptr;
    Slider* spacing = nullptr;
    GroupWidget* advancedGroup = nullptr;
    QWidget* advancedBrushParams = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* angle_label = nullptr;
    AngleWidget* angle = nullptr;
    QLabel* follow_label = nullptr;
    BoolWidget* follow_path = nullptr;
    Slider* size_jitter = nullptr;
    Slider* flow_jitter = nullptr;
    Slider* angle_jitter = nullptr;
    Slider* position_jitter = nullptr;
    QLabel* alignment_label = nullptr;
    ComboBox* alignment = nullptr;
    QLabel* backface_culling_label = nullptr;
    // Holds the culling toggle and angle together, so that disabling this one widget disables
    // both.
    QWidget* culling_params = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    BoolWidget* culling_toggle = nullptr;
    Slider* culling_angle = nullptr;
    QLabel* size_space_label = nullptr;
    ComboBox* size_space = nullptr;

    // The order must follow the fields of BrushRows. Four of them are sliders and two are menu
    // buttons, so swapping two of the same type would still compile and would show and store the
    // wrong values.
    detail::BrushRows rows() const
    {
        return { size, size_binding_button, flow, flow_binding_button, opacity, spacing };
    }

    // Every widget gets its object name here because the name is functional: connectSlotsByName
    // matches slots against it and slider() searches by it.
    template <typename W> static W* make(QWidget* parent, const char* name)
    {
        auto* widget = new W(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // Builds the tree from the outside in: a frame with the everyday rows on top and the
    // collapsible group below. Ranges of the size, flow, opacity and spacing rows are left to
    // setupBrushRows, which needs these widgets to exist.
    void setupUi(QWidget* view)
    {
        // A name given by the creator of the view is kept.
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("BrushParametersView"));
        view->resize(763, 778);
        verticalLayout = new QVBoxLayout(view);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(4);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        frame = make<QFrame>(view, "frame");
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        verticalLayout->addWidget(frame);
        verticalLayout_3 = new QVBoxLayout(frame);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(10);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);

        normalBrushParams = make<QWidget>(frame, "normalBrushParams");
        verticalLayout_3->addWidget(normalBrushParams);
        verticalLayout_4 = new QVBoxLayout(normalBrushParams);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; addLayout below attaches it to the column.
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(10);
        gridLayout->setColumnStretch(1, 1);
        // The second grid uses the same minimum of 88 for its first column, which helps both sets
        // of rows line up.
        gridLayout->setColumnMinimumWidth(0, 88);
        verticalLayout_4->addLayout(gridLayout);
        size = make<Slider>(normalBrushParams, "size");
        size_binding_button = make<ToolButtonMenu>(normalBrushParams, "size_binding_button");
        flow = make<Slider>(normalBrushParams, "flow");
        flow_binding_button = make<ToolButtonMenu>(normalBrushParams, "flow_binding_button");
        opacity = make<Slider>(normalBrushParams, "opacity");
        spacing = make<Slider>(normalBrushParams, "spacing");
        // A slider carries its own caption, so it spans the label and value columns. The third
        // column is for the pressure buttons and stays empty beside opacity and spacing.
        gridLayout->addWidget(size, 0, 0, 1, 2);
        gridLayout->addWidget(size_binding_button, 0, 2);
        gridLayout->addWidget(flow, 1, 0, 1, 2);
        gridLayout->addWidget(flow_binding_button, 1, 2);
        gridLayout->addWidget(opacity, 2, 0, 1, 2);
        gridLayout->addWidget(spacing, 3, 0, 1, 2);

        // The rows set once per brush (angle, jitters, alignment, culling, size space) wait in a group collapsed
        // at first, so that the material's rows below show without scrolling in a dock of a laptop's height.
        advancedGroup
            = new GroupWidget(QCoreApplication::translate("BrushParametersView", "Angle, jitter and alignment"), frame);
        advancedGroup->setObjectName(QStringLiteral("advancedBrushGroup"));
        advancedGroup->setCollapsed(true);
        verticalLayout_3->addWidget(advancedGroup);
        advancedBrushParams = make<QWidget>(advancedGroup, "advancedBrushParams");
        advancedGroup->contentLayout()->addWidget(advancedBrushParams);
        verticalLayout_5 = new QVBoxLayout(advancedBrushParams);
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        verticalLayout_5->setSpacing(0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        gridLayout_2 = new QGridLayout();
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        // Only the top margin is removed; the other three keep what the style gave them.
        const QMargins margins = gridLayout_2->contentsMargins();
        gridLayout_2->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        gridLayout_2->setVerticalSpacing(10);
        gridLayout_2->setColumnStretch(1, 1);
        gridLayout_2->setColumnMinimumWidth(0, 88);
        verticalLayout_5->addLayout(gridLayout_2);
        angle_label = make<QLabel>(advancedBrushParams, "angle_label");
        angle_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        angle = make<AngleWidget>(advancedBrushParams, "angle");
        follow_label = make<QLabel>(advancedBrushParams, "follow_label");
        follow_path = make<BoolWidget>(advancedBrushParams, "follow_path");
        size_jitter = make<Slider>(advancedBrushParams, "size_jitter");
        flow_jitter = make<Slider>(advancedBrushParams, "flow_jitter");
        angle_jitter = make<Slider>(advancedBrushParams, "angle_jitter");
        position_jitter = make<Slider>(advancedBrushParams, "position_jitter");
        alignment_label = make<QLabel>(advancedBrushParams, "alignment_label");
        alignment = make<ComboBox>(advancedBrushParams, "alignment");
        backface_culling_label = make<QLabel>(advancedBrushParams, "backface_culling_label");
        culling_params = make<QWidget>(advancedBrushParams, "culling_params");
        horizontalLayout = new QHBoxLayout(culling_params);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        culling_toggle = make<BoolWidget>(culling_params, "culling_toggle");
        culling_angle = make<Slider>(culling_params, "culling_angle");
        // Stretch factors 1 and 3 give the toggle about a quarter of the row and the angle the
        // rest.
        horizontalLayout->addWidget(culling_toggle, 1);
        horizontalLayout->addWidget(culling_angle, 3);
        size_space_label = make<QLabel>(advancedBrushParams, "size_space_label");
        size_space = make<ComboBox>(advancedBrushParams, "size_space");
        gridLayout_2->addWidget(angle_label, 0, 0);
        gridLayout_2->addWidget(angle, 0, 1);
        gridLayout_2->addWidget(follow_label, 1, 0);
        gridLayout_2->addWidget(follow_path, 1, 1);
        gridLayout_2->addWidget(size_jitter, 2, 0, 1, 2);
        gridLayout_2->addWidget(flow_jitter, 3, 0, 1, 2);
        gridLayout_2->addWidget(angle_jitter, 4, 0, 1, 2);
        gridLayout_2->addWidget(position_jitter, 5, 0, 1, 2);
        gridLayout_2->addWidget(alignment_label, 6, 0);
        gridLayout_2->addWidget(alignment, 6, 1);
        gridLayout_2->addWidget(backface_culling_label, 7, 0);
        gridLayout_2->addWidget(culling_params, 7, 1);
        gridLayout_2->addWidget(size_space_label, 8, 0);
        gridLayout_2->addWidget(size_space, 8, 1);

        // Unlike flow and opacity, which start at 1, a jitter may be 0, meaning no variation.
        for (Slider* slider : { size_jitter, flow_jitter, position_jitter }) {
            slider->setMin(0.0);
            slider->setMax(100.0);
            slider->setPrecision(0);
        }
        // This jitter is in degrees, not percent, and the slot stores it in radians: the maximum
        // of 180 becomes pi.
        angle_jitter->setMin(0.0);
        angle_jitter->setMax(180.0);
        angle_jitter->setPrecision(0);
        // The slider covers 45 to 135 degrees; the constructor later opens its editor to 0 to 180.
        culling_angle->setMin(45.0);
        culling_angle->setMax(135.0);

        retranslateUi(view);
        // Has to come after all children exist and are named. It connects a slot such as
        // on_flow_valueChanged to the valueChanged signal of the child called "flow", so renaming
        // a widget or a slot on one side only leaves that row without effect.
        QMetaObject::connectSlotsByName(view);
    }

    void retranslateUi(QWidget* view)
    {
        // Impl_ is no QObject and has no tr of its own, so the translation context is spelled out.
        const auto tr = [](const char* text) { return QCoreApplication::translate("BrushParametersView", text); };
        view->setWindowTitle(tr("Form"));
        size->setText(tr("Size"));
        flow->setText(tr("Flow"));
        opacity->setText(tr("Stroke opacity"));
        spacing->setText(tr("Spacing"));
        angle_label->setText(tr("Angle"));
        follow_label->setText(tr("Follow Path"));
        size_jitter->setText(tr("Size Jitter"));
        flow_jitter->setText(tr("Flow Jitter"));
        angle_jitter->setText(tr("Angle Jitter"));
        position_jitter->setText(tr("Position Jitter"));
        alignment_label->setText(tr("Alignment"));
        backface_culling_label->setText(tr("Backface culling"));
        size_space_label->setText(tr("Size Space"));
        // Clearing first keeps a second call from doubling the items. It also drops the current
        // choice, which the next refresh selects again.
        alignment->clear();
        // Each item carries its enum value as data, so items can be reordered or reworded without
        // changing what is stored.
        alignment->addItem(tr("Camera"), int(PaintData::DataBrushAlignment_CameraPlane));
        alignment->addItem(tr("Tangent | Wrap"), int(PaintData::DataBrushAlignment_TangentWrap));
        alignment->addItem(tr("Tangent | Planar"), int(PaintData::DataBrushAlignment_Tangent));
        alignment->addItem(tr("UV"), int(PaintData::DataBrushAlignment_UV));
        size_space->clear();
        size_space->addItem(tr("Object"), int(PaintData::DataBrushSizeSpace_Object));
        size_space->addItem(tr("Viewport"), int(PaintData::DataBrushSizeSpace_Viewport));
        size_space->addItem(tr("Texture"), int(PaintData::DataBrushSizeSpace_Texture));
    }

    // Copies a tool into all rows. Every write goes through a blocker, since the slots are
    // connected by now and would otherwise send the value straight back as an edit.
    void refresh(const Object& tool)
    {
        // Runs first because it raises for an unfit tool before any row has changed, and because
        // its answer decides whether the emitter can be read below.
        const bool stroke = detail::refreshBrushRows(rows(), tool);
        const Object brushObject = tool.getObject("brush");
        const auto* brush = brushObject.as<PaintData::DataBrush>();
        const auto percent = [](float fraction) { return static_cast<int>(std::lround(fraction * 100.f)); };
        const auto show = [](Slider* slider, double value) {
            const SignalsBlocker blocker(slider);
            slider->setValue(value);
        };
        show(size_jitter, percent(brush->brushSizeJitter));
        show(flow_jitter, percent(brush->flowJitter));
        selectByData(size_space, static_cast<int>(brush->brushSizeSpace));
        selectByData(alignment, static_cast<int>(brush->alignment));
        // Culling is offered for every alignment but UV. The stored culling values are still shown
        // in that case, only greyed out.
        const bool cullable = brush->alignment != PaintData::DataBrushAlignment_UV;
        backface_culling_label->setEnabled(cullable);
        culling_params->setEnabled(cullable);
        {
            const SignalsBlocker blocker(culling_toggle);
            culling_toggle->setValue(brush->cullingEnabled ? 1u : 0u);
        }
        // This adds to the state of the enclosing widget: with UV alignment the slider stays
        // disabled even when culling is on, because its parent is disabled.
        culling_angle->setEnabled(brush->cullingEnabled);
        // Stored as a fraction of a half turn, not in radians: 0.5 shows as 90 degrees. It is
        // passed on without rounding.
        show(culling_angle, brush->cullingAngle * 180.f);

        // Rotation, path following and these two jitters live in the stroke emitter, so they are
        // read only when there is one.
        if (stroke) {
            const auto* emitter = brushObject.getObject("stampsEmitter").as<PaintData::DataEmitterStroke>();
            {
                const SignalsBlocker blocker(angle);
                angle->setValue(roundedDegrees(emitter->rotation));
            }
            {
                const SignalsBlocker blocker(follow_path);
                follow_path->setValue(emitter->followPath ? 1u : 0u);
            }
            show(angle_jitter, roundedDegrees(emitter->rotationJitter));
            show(position_jitter, percent(emitter->positionJitter));
        }
        // The element type is written out because the list mixes widget classes and could not be
        // deduced. Size and flow jitter are absent since they belong to the brush and apply
        // without a stroke emitter.
        for (QWidget* widget : std::initializer_list<QWidget*> {
                 angle, angle_label, follow_path, follow_label, angle_jitter, position_jitter })
            widget->setVisible(stroke);
    }
};

BrushParametersView::BrushParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    // The order matters: rows() hands out null pointers until setupUi has created the widgets.
    impl_->setupUi(this);
    // Passing the view as parent ties the lifetime of the pressure actions to it.
    detail::setupBrushRows(impl_->rows(), this);
    impl_->culling_angle->setEditorMin(0.0);
    impl_->culling_angle->setEditorMax(180.0);
}

BrushParametersView::~BrushParametersView() = default;

Slider* BrushParametersView::slider(const QString& name) const
{
    // Searches all descendants by object name, for example "size_jitter" inside the collapsed
    // group, and gives null when no slider has that name.
    return findChild<Slider*>(name);
}

ToolButtonMenu* BrushParametersView::sizeBindingButton() const
{
    return impl_->size_binding_button;
}

ToolButtonMenu* BrushParametersView::flowBindingButton() const
{
    return impl_->flow_binding_button;
}

AngleWidget* BrushParametersView::angle() const
{
    return impl_->angle;
}

BoolWidget* BrushParametersView::followPath() const
{
    return impl_->follow_path;
}

ComboBox* BrushParametersView::alignment() const
{
    return impl_->alignment;
}

ComboBox* BrushParametersView::sizeSpace() const
{
    return impl_->size_space;
}

BoolWidget* BrushParametersView::cullingToggle() const
{
    return impl_->culling_toggle;
}

QWidget* BrushParametersView::cullingParams() const
{
    return impl_->culling_params;
}

void BrushParametersView::updateFromData(const Object& object)
{
    // An unfit tool is logged and goes no further. Rows filled before the exception keep their new
    // values, and the rest keep the old ones.
    try {
        impl_->refresh(object);
    } catch (const DataException& error) {
        logCaught(kBrushParametersViewLog, __FILE__, __LINE__, error);
    }
}

// Nothing is reset: the rows go on showing the last brush.
void BrushParametersView::clearData() { }

int BrushParametersView::watchMode() const
{
    return 0;
}

// The slots taking an int serve rows that show whole numbers; here 30 is stored as 0.3 in the
// emitter.
void BrushParametersView::on_position_jitter_valueChanged(int value)
{
    detail::requestEdit(this, detail::emitterOf(data()), "positionJitter", detail::fromPercent(value));
}

// Takes a double, unlike the other percentage rows, because sizes below one percent matter: 0.5 is
// stored as 0.005.
void BrushParametersView::on_size_valueChanged(double value)
{
    detail::requestEdit(this, detail::brushOf(data()), "brushSize", detail::fromPercent(value));
}

void BrushParametersView::on_size_jitter_valueChanged(int value)
{
    detail::requestEdit(this, detail::brushOf(data()), "brushSizeJitter", detail::fromPercent(value));
}

void BrushParametersView::on_flow_valueChanged(int value)
{
    detail::requestEdit(this, detail::brushOf(data()), "flow", detail::fromPercent(value));
}

void BrushParametersView::on_opacity_valueChanged(int value)
{
    // The target is the tool itself and not its brush, matching where the refresh reads the
    // opacity from.
    detail::requestEdit(this, data(), "opacity", detail::fromPercent(value));
}

void BrushParametersView::on_flow_jitter_valueChanged(int value)
{
    detail::requestEdit(this, detail::brushOf(data()), "flowJitter", detail::fromPercent(value));
}

void BrushParametersView::on_angle_valueChanged(double value)
{
    // Degrees to radians in single precision: 45 / 180 * pi stores about 0.785398. The value is
    // not rounded here, while refresh shows whole degrees.
    detail::requestEdit(this, detail::emitterOf(data()), "rotation", static_cast<float>(value) / 180.f * kPi);
}

void BrushParametersView::on_angle_jitter_valueChanged(int value)
{
    detail::requestEdit(this, detail::emitterOf(data()), "rotationJitter", static_cast<float>(value) / 180.f * kPi);
}

void BrushParametersView::on_follow_path_valueChanged()
{
    // The comparison makes the value a bool, so the request carries a boolean and not the widget's
    // number.
    detail::requestEdit(this, detail::emitterOf(data()), "followPath", impl_->follow_path->value() != 0);
}

void BrushParametersView::on_size_space_activated(int index)
{
    // The index is only the position in the list; the enum value to store is the data attached to
    // that item.
    detail::requestEdit(this, detail::brushOf(data()), "brushSizeSpace",
        PaintData::EnumBase(impl_->size_space->itemData(index).toInt()));
}

void BrushParametersView::on_alignment_activated(int index)
{
    // Choosing UV does not touch the culling row here; refresh enables or disables it from the
    // stored alignment.
    detail::requestEdit(
        this, detail::brushOf(data()), "alignment", PaintData::EnumBase(impl_->alignment->itemData(index).toInt()));
}

void BrushParametersView::on_culling_toggle_valueChanged()
{
    // As with the alignment, the angle slider's enabled state follows in refresh, not here.
    detail::requestEdit(this, detail::brushOf(data()), "cullingEnabled", impl_->culling_toggle->value() != 0);
}

void BrushParametersView::on_culling_angle_valueChanged(double value)
{
    // Divided by 180 with no factor of pi, the inverse of what refresh shows: 90 degrees is stored
    // as 0.5.
    detail::requestEdit(this, detail::brushOf(data()), "cullingAngle", static_cast<float>(value) / 180.f);
}

void BrushParametersView::on_spacing_valueChanged(int value)
{
    // Spacing may exceed one: the row's maximum of 400 is stored as 4.
    detail::requestEdit(this, detail::emitterOf(data()), "spacing", detail::fromPercent(value));
}

void BrushParametersView::on_size_binding_button_triggered(QVariant variant)
{
    // The variant is the data of the chosen pressure action, so 0 or 1 is stored.
    detail::requestEdit(this, detail::emitterOf(data()), "pressure2Size", variant.toFloat());
}

void BrushParametersView::on_flow_binding_button_triggered(QVariant variant)
{
    detail::requestEdit(this, detail::emitterOf(data()), "pressure2Flow", variant.toFloat());
}

} // namespace Qvx
