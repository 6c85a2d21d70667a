/*
 * Shows the filter resource, channels and parameters of a procedural effect and turns the user's
 * choices into requests. The drop zone's signals lead to the slots of Impl_, which read the
 * current effect from the view each time rather than keep a copy. A chosen filter is first matched
 * against the edited stack, and only a usable one reaches set_effect_requested. Changes come back
 * through updateFromData, whose refresh fills the shared column again.
 */
#include "views/src/EffectProceduralView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ProceduralChannelMapping.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceTavrel.h"
#include "views/src/AdvancedMenu.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/ProceduralPanelColumn.h"
#include "views/src/ProceduralView.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

class EffectProceduralView::Impl_ : public QObject
{
public:
    explicit Impl_(EffectProceduralView* owner)
        : view(owner)
        , column(buildForm(owner), owner, QStringLiteral("effect"), 4, 1)
    {
        column.zone->setResourcesFilterName(QStringLiteral("Filters picker"));
        connect(column.zone, &ResourceDropZone::resourceSelected, this, &Impl_::onEffectSelected);
        connect(column.zone, &ResourceDropZone::clearRequested, this, &Impl_::clearEffect);
        connect(column.zone, &ResourceDropZone::advancedOptionsRequested, this, &Impl_::editAdvancedOptions);
        column.zone->setTitle(tr("Filter"));
    }

    // Static because it runs in the initializer list, before `column` exists; the column is built
    // inside the widget it returns.
    static QWidget* buildForm(EffectProceduralView* view)
    {
        // A name the view already has is kept and passed on to the form; the default is only for a
        // view without one.
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("EffectProceduralView"));
        return buildLayerPropertiesForm(view, view->objectName(), QSize(664, 666),
            EffectProceduralView::tr("Layer properties"), "filter_label", tr("Filter"));
    }

    void refresh(const Object& effect)
    {
        // A null procedural is a normal state: the resource stays null, the zone shows "No filter
        // selected" and the parameter view is given the null object.
        const Object made = effect.getObject("procedural");
        ResourceTavrel* resource = nullptr;
        if (made.isValid()) {
            made.getByteArray("urlToTvsRes"); // a procedural without its URL ends the refresh
            resource = proceduralGraph(made);
        }
        column.showResource(resource, EffectProceduralView::tr("No filter selected"), QObject::tr("%1 (Outdated)"));
        column.zone->setAdvancedOptionsVisible(hasAdvancedOptions(effect));
        column.procedural->setData(made);
        column.showChannels(effect);
    }

    void onEffectSelected(AbstractResource* resource)
    {
        auto* graph = qobject_cast<ResourceTavrel*>(resource);
        // A resource of the wrong type leaves the present effect as it is, unlike an unsuitable
        // filter below, which clears it.
        if (!graph) {
            logWarning(kEffectProceduralViewLog, tr("Effect selected is not a tavrel file"));
            return;
        }
        const Object effect = view->data();
        if (!effect.isValid())
            return;
        // The checks run before the "Set effect" macro opens, so the early returns leave no macro
        // open, and clearEffect makes its own undo step instead of nesting in this one.
        QVX_RUN_LOGGED(kEffectProceduralViewLog, {
            K7AppState* state = K7AppState::instance();
            const bool mask = editionTargetInMask();
            const Object stack = state->editedStack();
            const ProceduralChannelMapping match(graph, stack);
            if (match.kind() == ProceduralChannelMapping::Invalid) {
                QString message = tr("Effect selected can't be used as an effect");
                const QStringList problems = match.errors();
                // Each problem gets its own line after "because:"; without problems the message
                // ends at its first sentence.
                if (!problems.isEmpty()) {
                    message += tr(" because:");
                    for (const QString& problem : problems)
                        message += QLatin1Char('\n') + problem;
                }
                logError(kEffectProceduralViewLog, message);
                clearEffect();
                return;
            }
            if (match.kind() == ProceduralChannelMapping::PerChannel && mask) {
                // A filter matched per channel needs several channels to write to, which a mask
                // doesn't offer.
                logWarning(
                    kEffectProceduralViewLog, tr("Material effect selected is not compatible with this content."));
                clearEffect();
                return;
            }
            emit view->startMacro(tr("Set effect"));
            emit view->set_effect_requested(effect, graph, stack);
            emit view->endMacro();
        });
    }

    void clearEffect()
    {
        const Object effect = view->data();
        if (!effect.isValid())
            return;
        // The count is read once, and every request names the last element. With three inputs,
        // three requests for -1 empty the array, as each finds a new last element when it is
        // applied. The procedural is reset only if there is one, so no request is made for a
        // member that is already null.
        QVX_RUN_LOGGED(kEffectProceduralViewLog, {
            emit view->startMacro(tr("Clear effect"));
            // Requests apply when the macro closes: the array keeps its size meanwhile.
            const std::size_t count = effect.arraySize("inputs");
            for (std::size_t i = 0; i < count; ++i)
                emit view->remove_struct_requested(effect, QStringLiteral("inputs"), -1);
            if (effect.getObject("procedural").isValid())
                emit view->set_object_requested(effect, QStringLiteral("procedural"), Object());
            emit view->endMacro();
        });
    }

    void editAdvancedOptions(const QPoint& pos)
    {
        // The menu works on the effect the view holds at the time of the click.
        QVX_RUN_LOGGED(kEffectProceduralViewLog, showAdvancedMenu(view, view->data(), pos));
    }

    EffectProceduralView* view;
    ProceduralPanelColumn column;
};

EffectProceduralView::EffectProceduralView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
}

EffectProceduralView::~EffectProceduralView() = default;

void EffectProceduralView::updateFromData(const Object& object)
{
    // A data error ends the refresh at the failing read and is logged; the widgets set before it
    // keep their new content.
    QVX_RUN_LOGGED(kEffectProceduralViewLog, impl_->refresh(object));
}

} // namespace Qvx
