/*
 * Lays out the brush sliders and pressure buttons in one row and turns their changes into edit
 * requests. Values come in through updateFromData, which leaves the rows to the shared detail
 * functions, and go out through the on_ slots, each naming the object and member it edits. Those
 * slots are connected by object name, so names, slot names and parameter types have to stay in
 * step.
 */
#include "views/src/ToolBarBrushParametersView.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "views/src/BrushParameterRows.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace Qvx {

class ToolBarBrushParametersView::Impl_ : public QObject
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    // Pointers to widgets that the view owns as their parent.
    detail::BrushRows rows;

    void setupUi(QWidget* view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("ToolBarBrushParametersView"));
        view->resize(750, 20);
        horizontalLayout = new QHBoxLayout(view);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 6, 0);
        // Names the widget and appends it, so the order of the calls below is the order from left
        // to right.
        const auto add = [&](auto* widget, const char* name) {
            widget->setObjectName(QLatin1String(name));
            horizontalLayout->addWidget(widget);
            return widget;
        };
        rows.size = add(new Slider(view), "size");
        rows.sizeBinding = add(new ToolButtonMenu(view), "size_binding_button");
        rows.flow = add(new Slider(view), "flow");
        rows.flowBinding = add(new ToolButtonMenu(view), "flow_binding_button");
        rows.opacity = add(new Slider(view), "opacity");
        rows.spacing = add(new Slider(view), "spacing");
        // The context is spelled out because Impl_ declares no Q_OBJECT, so a plain tr() would
        // look in the context of its base class.
        const auto tr
            = [](const char* text) { return QCoreApplication::translate("ToolBarBrushParametersView", text); };
        view->setWindowTitle(tr("Form"));
        rows.size->setText(tr("Size"));
        rows.flow->setText(tr("Flow"));
        rows.opacity->setText(tr("Stroke opacity"));
        rows.spacing->setText(tr("Spacing"));
        // Has to follow the naming above: it pairs a child's signal with the slot on_<object
        // name>_<signal>, and finds nothing for a child not yet named.
        QMetaObject::connectSlotsByName(view);
    }
};

ToolBarBrushParametersView::ToolBarBrushParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->setupUi(this);
    // Needs the row pointers that setupUi has just filled in.
    detail::setupBrushRows(impl_->rows, this);
}

ToolBarBrushParametersView::~ToolBarBrushParametersView() = default;

Slider* ToolBarBrushParametersView::slider(const QString& name) const
{
    // Looks up by object name: "size", "flow", "opacity" or "spacing". Null for an unknown name.
    return findChild<Slider*>(name);
}

ToolButtonMenu* ToolBarBrushParametersView::sizeBindingButton() const
{
    return impl_->rows.sizeBinding;
}

ToolButtonMenu* ToolBarBrushParametersView::flowBindingButton() const
{
    return impl_->rows.flowBinding;
}

void ToolBarBrushParametersView::updateFromData(const Object& object)
{
    try {
        detail::refreshBrushRows(impl_->rows, object);
    } catch (const DataException& error) {
        // An unreadable member ends the refresh here, so the exception does not reach the caller.
        logCaught(kToolbarBrushParametersViewLog, __FILE__, __LINE__, error);
    }
}

// The widgets keep their last values.
void ToolBarBrushParametersView::clearData() { }

int ToolBarBrushParametersView::watchMode() const
{
    return 0;
}

void ToolBarBrushParametersView::on_size_valueChanged(double value)
{
    // Size and flow belong to the brush, spacing and both pressure members to the emitter, and
    // opacity to the tool object itself. Size arrives as a double and so keeps fractions, while
    // the other sliders deliver whole numbers.
    detail::requestEdit(this, detail::brushOf(data()), "brushSize", detail::fromPercent(value));
}

void ToolBarBrushParametersView::on_flow_valueChanged(int value)
{
    detail::requestEdit(this, detail::brushOf(data()), "flow", detail::fromPercent(value));
}

void ToolBarBrushParametersView::on_spacing_valueChanged(int value)
{
    detail::requestEdit(this, detail::emitterOf(data()), "spacing", detail::fromPercent(value));
}

void ToolBarBrushParametersView::on_opacity_valueChanged(int value)
{
    detail::requestEdit(this, data(), "opacity", detail::fromPercent(value));
}

void ToolBarBrushParametersView::on_size_binding_button_triggered(QVariant variant)
{
    detail::requestEdit(this, detail::emitterOf(data()), "pressure2Size", variant.toFloat());
}

void ToolBarBrushParametersView::on_flow_binding_button_triggered(QVariant variant)
{
    detail::requestEdit(this, detail::emitterOf(data()), "pressure2Flow", variant.toFloat());
}

} // namespace Qvx
