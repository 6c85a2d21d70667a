/*
 * Shows a source as text and icon on a drop zone, and turns a resource or anchor picked there into
 * new source objects. For display, updateFromData and clearData lead to Impl_::display, while
 * watchData installs a watcher that reloads the selector when the watched object changes. A pick
 * runs the other way: the zone signals Impl_, a static creator builds the sources in the current
 * mode, and sourcesSelected hands them out, leaving it to the receiver to put them in place.
 * setMode therefore has to come before the pick it is meant for. Previews that arrive later
 * replace just the icon.
 */
#include "views/src/SourceSelector.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataSources.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceUrl.h"
#include "resourcesview/src/ResourcePicker.h"
#include "toolpreset/src/ResourcePreset.h"
#include "views/src/AdvancedMenu.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace Qvx {

namespace {

using PaintData::DataSourceBitmap;
using PaintData::DataSourceProcedural;
using PaintData::DataSourceReference;
using PaintData::DataSourceUniform;

// The selector's numbers for single channel and material are the sources' the other way round.
int sourceModeFor(SourceSelector::SelectorMode mode)
{
    // Other modes, UNKNOWN_MODE among them, give 0, the value that createSourcesFromResource
    // treats as not yet chosen when it reads a preset.
    switch (mode) {
    case SourceSelector::SINGLE_CHANNEL:
        return 2;
    case SourceSelector::MATERIAL:
        return 1;
    default:
        return 0;
    }
}

void setSourceMode(Object& source, int mode)
{
    source.setPrimitive("mode", Primitive(PaintData::EnumBase(mode)));
}

// Tells which sources may have "mode" read and written; bitmap and uniform sources are passed over
// when a preset's modes are filled in.
bool hasMode(const Object& source)
{
    return source.is<DataSourceProcedural>() || source.is<DataSourceReference>();
}

QString stringMember(const Object& object, const char* member)
{
    return QString::fromStdString(object.getPrimitive(member).stringValue());
}

// A deleted anchor lives on in the undo history, detached: it is gone all the same.
bool isInDocument(const Object& object)
{
    // Without a context or a root there is nothing to compare with, and the object counts as
    // present.
    const Object root = object.context() ? object.context()->root() : Object();
    if (!root.isValid())
        return true;
    Object top = object;
    // Climbs to the topmost ancestor. For an anchor in the document that is the root; for a
    // detached one it is the top of the removed branch, or the anchor itself.
    for (Object up = top.parent(); up.isValid(); up = up.parent())
        top = up;
    return top == root;
}

ResourceContext* resourceContextOf(const Object& object)
{
    // The cast is unchecked: the user data of a document's context has to be a ResourceContext or
    // null.
    DataContext* context = object.context();
    return context ? static_cast<ResourceContext*>(context->userData()) : nullptr;
}

} // namespace

// Not a moc'd class: the document's enumeration tables are beyond moc.
class SourceSelector::Impl_ : public QObject
{
public:
    explicit Impl_(SourceSelector* selector)
        : QObject(selector)
        , owner(selector)
    {
    }
    ~Impl_() override
    {
        watcher.reset();
        hover.reset();
    }

    // The anchor a reference source points at; null for any other source, a gone anchor or a data error.
    static Object currentAnchor(const Object& source)
    {
        return readOrDefault(kSourceSelectorLog, __FILE__, __LINE__, Object(), [&] {
            if (!source.is<DataSourceReference>())
                return Object();
            const Object anchor = source.getObject("reference").getObject("source");
            return anchor.isValid() && isInDocument(anchor) ? anchor : Object();
        });
    }

    // Sets text, clear button, icon and menu button together, so nothing of the former source
    // stays on the zone.
    void display(const Object& source)
    {
        // Declared outside the guarded block: if a read fails part way, the zone still gets what
        // was found up to then.
        QString text;
        bool clearable = false;
        const Object anchor = currentAnchor(source);
        runLoggingFailure(kSourceSelectorLog, __FILE__, __LINE__, [&] {
            if (source.is<DataSourceReference>()) {
                // Set before the anchor is looked at, so that a broken reference can be cleared
                // too.
                clearable = true;
                if (anchor.isValid()) {
                    text = stringMember(anchor, "label");
                    return;
                }
                text = SourceSelector::tr("(Broken reference)");
                // The label saved in the reference names an anchor that is gone: "Rust" gives
                // "Rust (Broken reference)".
                const QString saved = stringMember(source.getObject("reference"), "sourceLabel");
                if (!saved.isEmpty())
                    text = QStringLiteral("%1 %2").arg(saved, text);
            } else if (source.is<DataSourceUniform>()) {
                text = SourceSelector::tr("uniform color");
            } else if (source.isValid()) {
                const ResourceUrl url = ResourceUrl::fromString(sourceResourceUrl(source), resourceContextOf(source));
                if (!url.isValid())
                    return;
                // A source without a valid address returns above and shows neither text nor clear
                // button; one whose address is an alias can still be cleared.
                clearable = true;
                text = resourceUrlLabel(url);
                if (url.isAlias())
                    text += SourceSelector::tr(" not found");
            } else {
                text = SourceSelector::tr("No Resource Selected");
            }
        });
        zone->setText(text);
        zone->setClearable(clearable);
        // The empty Previews makes updateIcon ask the previews manager.
        updateIcon(source, anchor, Previews());
        // A live anchor always has a menu, the one with the jump; for other sources
        // hasAdvancedOptions decides, and a failed read counts as no.
        const bool advanced = anchor.isValid()
            || readOrDefault(kSourceSelectorLog, __FILE__, __LINE__, false, [&] { return hasAdvancedOptions(source); });
        zone->setAdvancedOptionsVisible(advanced);
    }

    // `given` holds previews that have just been generated; when empty, the manager is asked for
    // them. A reference shows an anchor icon and uses no previews.
    void updateIcon(const Object& source, const Object& anchor, const Previews& given)
    {
        QIcon icon;
        runLoggingFailure(kSourceSelectorLog, __FILE__, __LINE__, [&] {
            if (!source.isValid() || source.is<DataSourceUniform>())
                return;
            if (source.is<DataSourceReference>()) {
                if (!anchor.isValid())
                    icon = QIcon(QStringLiteral("style:views/icons/anchor_broken.svg"));
                else if (isInMask(editionLocation(anchor)))
                    icon = QIcon(QStringLiteral("style:views/icons/anchor_mask.svg"));
                else
                    icon = QIcon(QStringLiteral("style:views/icons/anchor.svg"));
                return;
            }
            Previews previews = given;
            if (previews.isEmpty()) {
                if (PreviewsManager_* manager = PreviewsManager_::instance())
                    previews = manager->previews(source);
            }
            const uint32_t channels = source.getIntegerMember("channelTypes");
            // True for exactly one channel bit. 8 & 7 is 0, so 8 is a single channel; 6 & 5 is 4,
            // so 6 is several. Zero would pass the second test and is therefore excluded first.
            if (channels != 0 && (channels & (channels - 1)) == 0)
                icon = previewIcon(UniformValue::channelDefault(int(channels)), source, previews);
            // Sources with several channels, and single ones that gave no icon, use the default
            // preview.
            if (icon.isNull())
                icon = previews.value(kDefaultPreviewKey);
        });
        // The returns above leave only the lambda, so this line runs for every source and passes a
        // null icon for a uniform or absent one.
        zone->setIcon(icon);
    }

    // Follows the object whose members are displayed: the inner "reference" for a reference
    // source, the source itself for a bitmap. Other kinds get no watcher. The old watcher goes
    // first, so that it cannot reload the selector on behalf of the former source.
    void watch(const Object& source)
    {
        dropWatcher();
        runLoggingFailure(kSourceSelectorLog, __FILE__, __LINE__, [&] {
            // Channel bindings affect neither the text nor the icon, so a change to them needs no
            // reload.
            const QList<std::string> ignored { std::string("bindings") };
            if (source.is<DataSourceReference>())
                watcher = std::make_unique<ObjectWatcher>(source.getObject("reference"), false, ignored);
            else if (source.is<DataSourceBitmap>())
                watcher = std::make_unique<ObjectWatcher>(source, true, ignored);
            if (watcher)
                connect(watcher.get(), &ObjectWatcher::dataChanged, owner, &AbstractDataView::reloadData);
        });
    }

    // A replaced watcher may be the one emitting: it goes once the emission is over.
    void dropWatcher()
    {
        if (!watcher)
            return;
        // Until its deferred deletion the old watcher may still emit, so it is cut off from the
        // selector now.
        watcher->disconnect(owner);
        watcher.release()->deleteLater();
    }

    void onResourceSelected(AbstractResource* resource)
    {
        // Uses the mode as it stands at the time of the pick. An empty result emits nothing, and
        // the slot keeps its source.
        const QList<Object> sources
            = createSourcesFromResource(resource, K7AppState::instance()->documentRoot(), mode);
        if (!sources.isEmpty())
            emit owner->sourcesSelected(sources);
    }

    void onAnchorSelected(const Object& anchor)
    {
        const QList<Object> sources = createReferenceSources(anchor, K7AppState::instance()->documentRoot(), mode);
        if (!sources.isEmpty())
            emit owner->sourcesSelected(sources);
    }

    // Ties the highlight of the anchor's layer to the pointer being over the zone. It returns
    // false throughout, so the zone still handles its own events.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != zone)
            return false;
        switch (event->type()) {
        case QEvent::HoverEnter: {
            // Looked up on each entry, since the anchor may have been deleted or replaced since
            // the last one.
            const Object anchor = currentAnchor(owner->data());
            hover = anchor.isValid() ? std::make_unique<ReferenceHoverScope>(anchor) : nullptr;
            break;
        }
        case QEvent::HoverLeave:
        case QEvent::Leave:
        case QEvent::FocusOut:
            hover.reset();
            break;
        default:
            break;
        }
        return false;
    }

public:
    // A source with a live anchor gets a menu with the jump; any other source gets the general
    // advanced menu.
    void advancedOptions(QPoint pos)
    {
        const Object source = owner->data();
        const Object anchor = currentAnchor(source);
        if (!anchor.isValid()) {
            runLoggingFailure(kSourceSelectorLog, __FILE__, __LINE__, [&] { showAdvancedMenu(owner, source, pos); });
            return;
        }
        // The layer stays lit while the menu is open, though the pointer leaves the zone for it.
        std::unique_ptr<ReferenceHoverScope> scope = std::move(hover);
        // The scope was moved out of `hover`, so a HoverLeave handled while the menu runs finds
        // nothing to reset. A new one is made when the menu was opened without a hover in
        // progress.
        if (!scope)
            scope = std::make_unique<ReferenceHoverScope>(anchor);
        QMenu menu;
        QAction* jump = menu.addAction(QCoreApplication::translate("Qvx::SourceSelector::Impl_", "Jump to the anchor point"));
        const QAction* chosen = menu.exec(pos);
        scope.reset();
        // A dismissed menu returns null, which also differs from the jump action.
        if (chosen != jump)
            return;
        // Changing the edition target may delete this selector with its panel: jump once this call is over.
        K7AppState* state = K7AppState::instance();
        // The lambda holds copies of the pointer and the anchor and nothing of this object, so it
        // can run after the selector is gone. With the state as context object, the call is
        // dropped if the state is destroyed first.
        QMetaObject::invokeMethod(
            state, [state, anchor] { state->setEditedActionAndTarget(anchor); }, Qt::QueuedConnection);
    }

    // The manager reports previews for any source, so the key is checked against the one shown
    // now. The new previews are passed on to spare a second request.
    void onPreviewGenerated(const PreviewsKey& key, const Previews& previews)
    {
        const Object source = owner->data();
        if (source.isValid() && key.matches(source))
            updateIcon(source, currentAnchor(source), previews);
    }

public:
    SourceSelector* owner;
    QVBoxLayout* verticalLayout = nullptr;
    ResourceDropZone* zone = nullptr;
    ResourcePicker::Anchors anchors;
    // Set while the pointer is over the zone and the source has a live anchor; destroying it ends
    // the highlight.
    std::unique_ptr<ReferenceHoverScope> hover;
    std::unique_ptr<ObjectWatcher> watcher;
    // Applied to sources created from now on; it plays no part in displaying the current one.
    SelectorMode mode = UNKNOWN_MODE;
};

SourceSelector::SourceSelector(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(new Impl_(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SourceSelector"));
    resize(400, 300);
    impl_->verticalLayout = new QVBoxLayout(this);
    impl_->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    impl_->verticalLayout->setSpacing(4);
    impl_->verticalLayout->setContentsMargins(0, 0, 0, 0);
    impl_->zone = ResourceDropZone::create(this);
    impl_->zone->setObjectName(QStringLiteral("source"));
    impl_->verticalLayout->addWidget(impl_->zone);
    setWindowTitle(tr("Form"));

    // Without this attribute Qt sends no HoverEnter or HoverLeave to the zone, and the event
    // filter would never start a highlight.
    impl_->zone->setAttribute(Qt::WA_Hover);
    impl_->zone->setIconSize(QSize(32, 32));
    impl_->zone->installEventFilter(impl_);

    connect(impl_->zone, &ResourceDropZone::advancedOptionsRequested, impl_, &Impl_::advancedOptions);
    // Forwarded as it is: clearing the slot is up to whoever listens to the selector.
    connect(impl_->zone, &ResourceDropZone::clearRequested, this, &SourceSelector::clearRequested);
    connect(impl_->zone, &ResourceDropZone::resourceSelected, impl_, &Impl_::onResourceSelected);
    connect(impl_->zone, &ResourceDropZone::anchorSelected, impl_, &Impl_::onAnchorSelected);
    if (PreviewsManager_* manager = PreviewsManager_::instance())
        connect(manager, &PreviewsManager_::previewsUpdated, impl_, &Impl_::onPreviewGenerated);

    setEnabled(true);
    // Gives the zone its "No Resource Selected" state before any data arrives; the zone has to
    // exist by now.
    impl_->display(Object());
}

SourceSelector::~SourceSelector()
{
    // The zone's event filter goes before the zone.
    impl_->zone->removeEventFilter(impl_);
    // Impl_ is also a QObject child of the selector. Deleting it here takes it off the list of
    // children, so the base destructor does not delete it again.
    delete impl_;
}

SourceSelector::SelectorMode SourceSelector::mode() const
{
    return impl_->mode;
}

// Does not reload, and leaves the mode of the source already shown as it is.
void SourceSelector::setMode(SelectorMode mode)
{
    impl_->mode = mode;
}

void SourceSelector::setTitle(const QString& title)
{
    impl_->zone->setTitle(title);
}

void SourceSelector::setResourcesFilter(const QString& filterName)
{
    impl_->zone->setResourcesFilterName(filterName);
}

void SourceSelector::setAnchorsTool(const Object& tool)
{
    // The model gets its tool before the zone gets the model. An invalid tool hands the zone a
    // null model instead.
    impl_->anchors.model.setTool(tool);
    impl_->zone->setAnchorModel(tool.isValid() ? &impl_->anchors : nullptr);
}

ResourceDropZone* SourceSelector::dropZone() const
{
    return impl_->zone;
}

// QWidget::setToolTip is not virtual: a call through a QWidget pointer sets the selector's own tip
// and does not reach the zone.
void SourceSelector::setToolTip(const QString& toolTip)
{
    QWidget::setToolTip(toolTip);
    impl_->zone->setToolTip(toolTip);
}

void SourceSelector::updateFromData(const Object& object)
{
    impl_->display(object);
}

void SourceSelector::clearData()
{
    // An empty slot must still accept a pick, so the selector stays enabled without data.
    setEnabled(true);
    impl_->display(Object());
}

int SourceSelector::watchMode() const
{
    return 2;
}

void SourceSelector::watchData(const Object& object)
{
    impl_->watch(object);
}

// Returns one source for a graph or an image, and one per source of the tool for a material
// preset. An unsupported, unloaded or null resource gives an empty list and a warning. `mode` is
// applied to graphs; images and presets do not use it.
QList<Object> SourceSelector::createSourcesFromResource(
    AbstractResource* resource, DataContext* context, SelectorMode mode)
{
    QList<Object> sources;
    if (resource && context) {
        runLoggingFailure(kSourceSelectorLog, __FILE__, __LINE__, [&] {
            K7AppState* state = K7AppState::instance();
            if (auto* graph = qobject_cast<ResourceTavrel*>(resource)) {
                const auto ref = ProceduralResourceRef::create(graph, state->editedStack());
                Object source = createProceduralSource(*context, *ref, 1);
                bindMeshMapInputs(source, state->editedMaterial());
                setSourceMode(source, sourceModeFor(mode));
                sources << source;
            } else if (qobject_cast<ResourceImage*>(resource)) {
                const Object source = createBitmapSource(*context, resource->resourceUrl().toStdString());
                if (source.isValid())
                    sources << source;
            } else if (auto* preset = qobject_cast<ResourcePreset*>(resource)) {
                // Held to the end of the lambda, so the load check, the type check and the
                // instantiation all see the same preset.
                const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
                if (!preset->isLoaded() || preset->presetType() != MaterialPreset)
                    return;
                const Object tool = preset->instantiate(context);
                // Copies without a parent: the instantiated tool's arrays keep the originals, and an object
                // must not end up in two arrays.
                auto [it, end] = ToolPresenter(tool).sources();
                for (; it != end; ++it)
                    sources << Object(*it).clone(context);
                // One source covers the whole material and gets 1; several count as one per
                // channel and get 2. Only sources still at 0 are changed: three procedural sources
                // with modes 0, 0 and 1 end with 2, 2 and 1.
                const int presetMode = sources.size() == 1 ? 1 : 2;
                for (Object& source : sources) {
                    if (hasMode(source) && source.getIntValue("mode") == 0)
                        setSourceMode(source, presetMode);
                }
            }
        });
    }
    if (sources.isEmpty()) {
        logWarning(kSourceSelectorLog,
            QStringLiteral("Could not create source from the resource %1").arg(resource ? resource->name() : QString()));
    }
    return sources;
}

// Returns one source or none. Unlike the creation from a resource, an empty result is not reported
// here.
QList<Object> SourceSelector::createReferenceSources(const Object& anchor, DataContext* context, SelectorMode mode)
{
    QList<Object> sources;
    if (!context)
        return sources;
    runLoggingFailure(kSourceSelectorLog, __FILE__, __LINE__, [&] {
        Object source = createReferenceSource(*context, anchor);
        if (!source.isValid())
            return;
        setSourceMode(source, sourceModeFor(mode));
        sources << source;
    });
    return sources;
}

} // namespace Qvx

