/*
 * Links the four mode buttons and the colour editor to the first hit of a fill action. setup must
 * run first, since refresh works on the widgets it makes. From there data runs two ways: firstHit
 * picks the hit and refresh shows it, while a button switched on goes through requestGranularity,
 * which looks the hit up again and only emits a request, leaving the change to the receiver.
 */
#include "views/src/DecalControls.h"

#include "data/src/DataException.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataEnums.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ColorEditors.h"
#include "views/src/PrimitiveView.h"

#include <QCoreApplication>
#include <QToolButton>

namespace Qvx::detail {

void DecalControls::setup(AbstractDataView* view, const char* context)
{
    // view is the parent of each button, which auto-exclusion needs: it works among siblings under
    // one parent.
    const auto button = [&](const char* name, const char* tip) {
        auto* made = new QToolButton(view);
        made->setObjectName(QLatin1String(name));
        made->setCheckable(true);
        made->setAutoExclusive(true);
        made->setText(QString());
        made->setToolTip(QCoreApplication::translate(context, tip));
        return made;
    };
    triangle = button("triangle", "Triangle fill");
    polygon = button("polygon", "Polygon fill");
    element = button("element", "Mesh fill");
    uvchunk = button("uvchunk", "UV chunk fill");
    color = new PrimitiveView(view);
    color->setObjectName(QStringLiteral("color"));
    color->setEditor(QStringLiteral("color"), nullptr);
    connectSignalsByName(color, view);
}

Object DecalControls::firstHit(const Object& action, const LogChannel& channel)
{
    try {
        return action.getObjectAt("hits", 0);
    } catch (const DataException& error) {
        logCaught(channel, __FILE__, __LINE__, error);
        return Object();
    }
}

void DecalControls::refresh(const Object& hit)
{
    const bool inMask = EditionTargetPresenter(K7AppState::instance()->editionTarget()).isInMask();
    // editor_ is a QPointer and turns null when the editor is destroyed elsewhere, so the next
    // refresh builds a new one even if inMask is unchanged.
    if (!editor_ || inMask != editorInMask_) {
        editorInMask_ = inMask;
        PrimitiveEditor* made = nullptr;
        if (inMask) {
            made = new GrayScaleEditor(false, false);
        } else {
            auto* colour = new Color3Editor(true);
            colour->setColorDialogTitle(QCoreApplication::translate("GeometryDecalView", "Color selection"));
            made = colour;
        }
        made->widget()->setToolTip(QCoreApplication::translate("GeometryDecalView", "Color selection"));
        editor_ = made;
        color->setEditor(made);
    }
    color->setData(hit);
    if (!hit.isValid())
        return;

    const int granularity = hit.getPrimitive("granularity").enumValue().value;
    // The array order is the granularity numbering, not the order of the members: 0 checks polygon
    // and 1 checks triangle. It must match the numbers the toggled slots send.
    QToolButton* const buttons[] = { polygon, triangle, element, uvchunk };
    if (granularity >= 0 && granularity < 4) {
        QToolButton* checked = buttons[granularity];
        // Blocks only the newly checked button; the one that auto-exclusion switches off still
        // emits toggled(false), which requestGranularity drops because checked is false.
        const SignalsBlocker blocker(checked);
        checked->setChecked(true);
    }
}

void DecalControls::requestGranularity(AbstractDataView* view, bool checked, int granularity, const LogChannel& channel)
{
    if (!checked || !view->data().isValid())
        return;
    const Object hit = firstHit(view->data(), channel);
    if (!hit.isValid())
        return;
    emit view->set_object_primitive_requested(
        hit, QStringLiteral("granularity"), Primitive(PaintData::EnumBase(granularity)));
}

PrimitiveEditor* DecalControls::editor() const
{
    return qobject_cast<PrimitiveEditor*>(editor_.data());
}

} // namespace Qvx::detail
