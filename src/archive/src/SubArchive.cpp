/*
 * Presents a folder of a parent archive as an archive of its own. The entry operations translate
 * their URL with mapToParent and pass the call to the parent, so the view stores no bytes itself.
 * Links added with addLink change that translation for the folders they name.
 */
#include "archive/src/SubArchive.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "utils/src/UrlConversion.h"

#include <QPair>
#include <QVector>

namespace Qvx {

struct SubArchive::Impl_
{
    // Not owned; initialize_ fails when it is null.
    AbstractArchive* parent = nullptr;
    QVector<QPair<QUrl, QUrl>> links; // (target in the parent, alias in this archive)
};

SubArchive::SubArchive(const QUrl& root, AbstractArchive* parent, AccessMode mode)
    : AbstractArchive(root, mode)
    , impl_(std::make_unique<Impl_>())
{
    impl_->parent = parent;
}

SubArchive::~SubArchive()
{
    unmount();
}

void SubArchive::addLink(const QString& path)
{
    if (!impl_->parent)
        return;
    const QUrl relative(path, QUrl::TolerantMode);
    // For a view at memory:/project/presets/p1, "resources" links memory:/project/resources to
    // memory:/project/presets/p1/resources.
    addLink(impl_->parent->absoluteUrl(relative), absoluteUrl(relative));
}

void SubArchive::addLink(const QUrl& target, const QUrl& alias)
{
    if (!impl_->parent)
        return;
    const QUrl absoluteTarget = impl_->parent->absoluteUrl(target);
    const QUrl absoluteAlias = absoluteUrl(alias);
    const QUrl root = url();
    // isParentOf is strict, so neither root can itself be a target or an alias.
    if (impl_->parent->url().isParentOf(absoluteTarget) && !root.isParentOf(absoluteTarget)
        && root.isParentOf(absoluteAlias))
        impl_->links.push_back({ absoluteTarget, absoluteAlias });
}

QUrl SubArchive::mapToParent(const QUrl& url) const
{
    // The first matching link in order of adding wins, so an alias nested in an earlier one has no
    // effect.
    for (const auto& link : impl_->links) {
        if (link.second == url)
            return link.first;
        if (link.second.isParentOf(url))
            return RelativeToAbsolute(link.first, AbsoluteToRelative(url, link.second));
    }
    // URLs of this view already lie inside the parent, so without a link they need no change.
    return url;
}

bool SubArchive::initialize_()
{
    return impl_->parent && impl_->parent->url().isParentOf(url());
}

bool SubArchive::exists_(const QUrl& url) const
{
    return impl_->parent->exists(mapToParent(url));
}

QIODevice* SubArchive::open_(const QUrl& url, QIODevice::OpenMode mode) const
{
    return impl_->parent->open(mapToParent(url), mode);
}

bool SubArchive::close_(QIODevice* device) const
{
    // The parent opened the device, so the parent has to store and release it.
    return impl_->parent->close(device);
}

void SubArchive::clear_()
{
    logDebugError(LogChannels::subArchive()) << "SubArchive::clear_ NOT IMPLEMENTED";
}

bool SubArchive::isReadOnly_(const QUrl& url) const
{
    // Asks for the state now, so suspending the parent's writes makes the view read-only as well.
    return !impl_->parent->isWritableNow(mapToParent(url));
}

bool SubArchive::isCorrupted_() const
{
    return impl_->parent->isCorrupted();
}

} // namespace Qvx
