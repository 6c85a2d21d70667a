/*
 * Configures, fills and edits the brush rows that several views share through a BrushRows set of
 * widget pointers. setupBrushRows runs once on the created widgets, refreshBrushRows then copies a
 * tool's stored values into them, and requestEdit sends a change back through the view. Stored
 * fractions appear as percentages.
 */
#include "views/src/BrushParameterRows.h"

#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "paintdata/src/DataBrushActions.h"
#include "utils/src/SignalsBlocker.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <cmath>

namespace Qvx::detail {

namespace {

// The data are floats, as select() looks an action up by the emitter's stored float: 0 for no
// pressure, 1 for pen pressure.
void addPressureActions(ToolButtonMenu* button, QObject* parent)
{
    auto* none = new QAction(QIcon(QStringLiteral("style:views/icons/no_pressure.svg")),
        QCoreApplication::translate("BrushParametersView", "No pressure"), parent);
    none->setData(QVariant(0.f));
    auto* pen = new QAction(QIcon(QStringLiteral("style:views/icons/pressure.svg")),
        QCoreApplication::translate("BrushParametersView", "Pen pressure"), parent);
    pen->setData(QVariant(1.f));
    button->addActions({ none, pen });
}

int percent(float fraction)
{
    // Rounds to the nearest whole number where a plain cast would cut: 0.556 shows as 56, not 55.
    return static_cast<int>(std::lround(fraction * 100.f));
}

void show(Slider* slider, double value)
{
    const SignalsBlocker blocker(slider);
    slider->setValue(value);
}

void select(ToolButtonMenu* button, float value)
{
    const SignalsBlocker blocker(button);
    button->selectActionByData(QVariant(value));
}

} // namespace

void setupBrushRows(const BrushRows& rows, QObject* actionsParent)
{
    rows.size->setMin(0.1);
    rows.size->setMax(100.0);
    rows.size->setExponent(2.0);
    // The editor accepts a wider range than the slider covers, 0.01 to 400 against 0.1 to 100.
    rows.size->setEditorMin(0.01);
    rows.size->setEditorMax(400.0);
    for (Slider* slider : { rows.flow, rows.opacity }) {
        slider->setMin(1.0);
        slider->setMax(100.0);
        slider->setPrecision(0);
    }
    rows.spacing->setMin(5.0);
    rows.spacing->setMax(400.0);
    rows.spacing->setPrecision(0);
    rows.spacing->setEditorMin(1.0);
    rows.spacing->setEditorMax(400.0);
    for (ToolButtonMenu* button : { rows.sizeBinding, rows.flowBinding }) {
        button->setText(QString());
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        button->setMaximumHeight(18);
        addPressureActions(button, actionsParent);
    }
}

bool refreshBrushRows(const BrushRows& rows, const Object& tool)
{
    // The tool and its brush are both resolved before the first row changes, so a tool that fails
    // here leaves the rows as they were.
    const auto* action = tool.as<PaintData::DataActionBrushBase>();
    const Object brushObject = tool.getObject("brush");
    const auto* brush = brushObject.as<PaintData::DataBrush>();
    // Size is not rounded, because small brushes need the decimals: 0.004 shows as 0.4, which
    // percent() would turn into 0.
    show(rows.size, brush->brushSize * 100.f);
    show(rows.flow, percent(brush->flow));
    // Opacity belongs to the tool's action, while size and flow belong to its brush.
    show(rows.opacity, percent(action->opacity));

    const Object emitterObject = brushObject.getObject("stampsEmitter");
    const bool stroke = emitterObject.isValid() && emitterObject.typeName() == "DataEmitterStroke";
    // For another emitter these three rows keep their last values and are merely hidden below.
    if (stroke) {
        const auto* emitter = emitterObject.as<PaintData::DataEmitterStroke>();
        show(rows.spacing, percent(emitter->spacing));
        select(rows.sizeBinding, emitter->pressure2Size);
        select(rows.flowBinding, emitter->pressure2Flow);
    }
    rows.sizeBinding->setVisible(stroke);
    rows.flowBinding->setVisible(stroke);
    rows.spacing->setVisible(stroke);
    return stroke;
}

Object brushOf(const Object& tool)
{
    return ToolPresenter(tool).brush();
}

Object emitterOf(const Object& tool)
{
    return ToolPresenter(tool).stampsEmitter();
}

void requestEdit(AbstractDataView* view, const Object& target, const char* member, const Primitive& value)
{
    if (!view->data().isValid())
        return;
    emit view->set_object_primitive_requested(target, QString::fromLatin1(member), value);
}

} // namespace Qvx::detail
