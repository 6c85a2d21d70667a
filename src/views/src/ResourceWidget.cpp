/*
 * Shows one resource in a drop zone and keeps it as text. setValue resolves text to a resource and
 * setResource derives the text from one, and both finish by refreshing the zone. Text that
 * resolves to nothing is kept while a connection to the resource registry waits for a matching
 * registration. valueChanged is emitted for picks and clears in the zone, not for setValue or a
 * late match.
 */
#include "views/src/ResourceWidget.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/LockedRef.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "resourcesview/src/StandardFilters.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ResourceIconLookup.h"

#include <QPointer>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The name of the standard filter's working copy, which the zone's picker edits.
QString filterForKey(const QString& key)
{
    const ResourcesFilter* filter = StandardFilters::forParameterKey(key);
    return filter ? filter->name() : QString();
}

} // namespace

// The first candidate is the fallback, and a later one replaces it if its context's full name
// equals the URL's authority. With candidates from contexts "a" and "b" and authority "b", the
// second wins; with authority "c", the first stays.
AbstractResource* resourceFromUrl(const ResourceUrl& url)
{
    ResourcesManager* registry = ResourcesManager::instance();
    const QString name = url.relativePath();
    // An empty name would match every resource.
    if (!registry || name.isEmpty())
        return nullptr;
    const QList<AbstractResource*> candidates = registry->findResources(
        nullptr, name, url.version(), ResourcesManager::SkipUnnamed | ResourcesManager::SkipDetached);
    AbstractResource* found = nullptr;
    for (AbstractResource* candidate : candidates) {
        if (!found)
            found = candidate;
        else if (candidate->context() && candidate->context()->fullName() == url.authority())
            found = candidate;
    }
    return found;
}

// Tries the text as a URL, then compares it with every resource's name and label. A current match
// returns at once, while the first outdated one is kept as a last resort: an outdated "wood"
// listed before a current "wood" still loses to it.
AbstractResource* resourceFromString(const QString& text)
{
    const ResourceUrl url = ResourceUrl::fromString(text, nullptr);
    if (url.isValid())
        if (AbstractResource* found = resourceFromUrl(url))
            return found;
    ResourcesManager* registry = ResourcesManager::instance();
    if (!registry)
        return nullptr;
    AbstractResource* outdated = nullptr;
    for (AbstractResource* resource : registry->resources()) {
        const bool outdatedOne = resource->isOutdated();
        if (outdatedOne && outdated)
            continue;
        if (resource->name() != text && resource->label() != text)
            continue;
        if (!outdatedOne)
            return resource;
        outdated = resource;
    }
    return outdated;
}

// Being a QObject makes this the receiver of the connections, so they end when it is destroyed.
class ResourceWidget::Impl_ : public QObject
{
public:
    explicit Impl_(ResourceWidget* widget)
        : owner(widget)
    {
    }

    void setValue(const std::string& text)
    {
        if (text == value)
            return;
        // A wait started for the previous text must not resolve the new one. Disconnecting an
        // empty connection does nothing.
        disconnect(pendingRegistration);
        value = text;
        resource = resourceFromString(QString::fromStdString(text));
        // The connection is queued, so the handler runs later from the event loop, when the
        // resource may already be gone; that is why it receives a weak pointer.
        if (!resource && !text.empty())
            if (ResourcesManager* registry = ResourcesManager::instance())
                pendingRegistration = connect(registry, &ResourcesManager::resourceRegistered, this,
                    &Impl_::onResourceRegistered, Qt::QueuedConnection);
        updateDisplay();
    }

    void setResource(AbstractResource* chosen)
    {
        if (chosen == resource.data())
            return;
        disconnect(pendingRegistration);
        resource = chosen;
        value = chosen ? chosen->resourceUrl().toStdString() : std::string();
        updateDisplay();
    }

    void onResourceSelected(AbstractResource* chosen)
    {
        // The signal follows even if the same resource is picked again and setResource returns
        // early.
        setResource(chosen);
        emit owner->valueChanged();
    }

    void onClearRequested()
    {
        setResource(nullptr);
        emit owner->valueChanged();
    }

    void onIconUpdated(AbstractResource* updated)
    {
        // The null test matters: a null update would otherwise equal an empty resource pointer.
        if (updated && updated == resource.data())
            updateDisplay();
    }

    void onResourceRegistered(WeakResourcePtr registered)
    {
        const LockedRef<AbstractResource> locked = registered.lock();
        // A queued call can still arrive after its connection is cut, so the state is checked
        // again before anything is resolved.
        if (!locked || resource || value.empty())
            return;
        const ResourceUrl url = ResourceUrl::fromString(QString::fromStdString(value), nullptr);
        // Version and name must both match; the authority is not compared. The stored text stays
        // as it was.
        if (url.version() != locked->version() || url.relativePath() != locked->name())
            return;
        resource = locked.get();
        disconnect(pendingRegistration);
        updateDisplay();
    }

    void updateDisplay()
    {
        if (!dropZone)
            return;
        // The QPointer reads null if the resource has been destroyed, which shows the empty zone.
        if (AbstractResource* shown = resource.data()) {
            const QString label = shown->label();
            const ResourceIconLookup* icons = ResourceIconLookup::instance();
            dropZone->setIcon(icons ? icons->icon(shown) : QIcon());
            dropZone->setText(shown->isOutdated() ? QStringLiteral("%1 (Outdated)").arg(label) : label);
            dropZone->setClearable(true);
        } else {
            // Unresolved text also ends up here, although value() still returns it.
            dropZone->setIcon(QIcon());
            dropZone->setText(ResourceWidget::tr("Select texture"));
            dropZone->setClearable(false);
        }
    }

    ResourceWidget* owner;
    ResourceDropZone* dropZone = nullptr;
    QPointer<AbstractResource> resource;
    std::string value;
    QMetaObject::Connection pendingRegistration;
    QString filterName; // kept for the zone, which may come later than the key
};

ResourceWidget::ResourceWidget(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->dropZone = ResourceDropZone::create(this);
    if (impl_->dropZone) {
        layout->addWidget(impl_->dropZone);
        connect(impl_->dropZone, &ResourceDropZone::resourceSelected, impl_.get(), &Impl_::onResourceSelected);
        connect(impl_->dropZone, &ResourceDropZone::clearRequested, impl_.get(), &Impl_::onClearRequested);
    }
    if (ResourceIconLookup* icons = ResourceIconLookup::instance())
        connect(icons, &ResourceIconLookup::iconUpdated, impl_.get(), &Impl_::onIconUpdated);
    impl_->updateDisplay();
}

ResourceWidget::~ResourceWidget() = default;

PaintData::ByteArray ResourceWidget::value() const
{
    return impl_->value;
}

void ResourceWidget::setValue(const PaintData::ByteArray& value)
{
    impl_->setValue(value);
}

QString ResourceWidget::resourcesFilterName() const
{
    // Once there is a zone, its own filter name is the answer; the stored copy serves only without
    // one.
    return impl_->dropZone ? impl_->dropZone->resourcesFilterName() : impl_->filterName;
}

void ResourceWidget::setResourcesFilterName(const QString& key)
{
    impl_->filterName = filterForKey(key);
    if (impl_->dropZone)
        impl_->dropZone->setResourcesFilterName(impl_->filterName);
}

AbstractResource* ResourceWidget::resource() const
{
    return impl_->resource.data();
}

bool ResourceWidget::isWaiting() const
{
    // A connection converts to false once disconnected, so no separate flag is needed.
    return static_cast<bool>(impl_->pendingRegistration);
}

ResourceDropZone* ResourceWidget::dropZone() const
{
    return impl_->dropZone;
}

} // namespace Qvx
