/*
 * Keeps the mounted archives in a list sorted by root URL and finds the one that serves a URL.
 * AbstractArchive::mount() and unmount() change the list under the exclusive lock, while lookups
 * share it. The registry itself is created on first use behind an atomic pointer and lives until
 * destroyInstance(). It holds plain pointers and deletes no archive, so each must be removed
 * before it is destroyed.
 */
#include "archive/src/ArchiveRegistry.h"

#include "archive/src/AbstractArchive.h"

#include <QList>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace Qvx {

namespace {
std::atomic<ArchiveRegistry*> g_registry { nullptr };
// Serialises creation and destruction; a lookup of the existing registry needs just the atomic
// load.
std::mutex g_registryMutex;

// Equality is derived from the sort order, so it always agrees with the list: same scheme,
// authority and decoded path.
bool rootsEqual(const QUrl& a, const QUrl& b)
{
    return !ArchiveRegistry::lessThan(a, b) && !ArchiveRegistry::lessThan(b, a);
}
} // namespace

struct ArchiveRegistry::Impl_
{
    QList<AbstractArchive*> archives;
    // A standard lock, which thread checkers understand (Qt's slow paths are hidden from them).
    mutable std::shared_mutex lock;
    // Written by lookups that hold the lock only shared, hence atomic. It is null or a listed
    // archive, because remove() clears it.
    mutable std::atomic<AbstractArchive*> lastFound { nullptr };
};

ArchiveRegistry* ArchiveRegistry::instance()
{
    // The acquire load pairs with the release store in createInstance(), so a thread that sees the
    // pointer also sees the finished object.
    if (ArchiveRegistry* registry = g_registry.load(std::memory_order_acquire))
        return registry;
    return createInstance();
}

ArchiveRegistry* ArchiveRegistry::createInstance()
{
    std::lock_guard<std::mutex> locker(g_registryMutex);
    // Another thread may have created the registry while this one waited for the mutex.
    if (ArchiveRegistry* registry = g_registry.load(std::memory_order_acquire))
        return registry;
    auto* registry = new ArchiveRegistry(); // owned by the process-wide pointer until destroyInstance()
    g_registry.store(registry, std::memory_order_release);
    return registry;
}

void ArchiveRegistry::destroyInstance()
{
    std::lock_guard<std::mutex> locker(g_registryMutex);
    delete g_registry.exchange(nullptr, std::memory_order_acq_rel);
}

ArchiveRegistry* ArchiveRegistry::existingInstance()
{
    return g_registry.load(std::memory_order_acquire);
}

ArchiveRegistry::ArchiveRegistry()
    : impl_(std::make_unique<Impl_>())
{
    // The constructor can run again after destroyInstance(), but the metatype needs registering
    // once per process.
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<AbstractArchive*>("AbstractArchive*"); });
}

ArchiveRegistry::~ArchiveRegistry() = default;

// Since a parent's path is a prefix of its children's, a root sorts before what lies below it.
// Others may fall between: "/a-b" comes after "/a" but before "/a/b", as "-" sorts before "/".
bool ArchiveRegistry::lessThan(const QUrl& a, const QUrl& b)
{
    const QString schemeA = a.scheme(), schemeB = b.scheme();
    if (schemeA != schemeB)
        return schemeA < schemeB;
    const QString authorityA = a.authority(), authorityB = b.authority();
    if (authorityA != authorityB)
        return authorityA < authorityB;
    return a.path(QUrl::FullyDecoded) < b.path(QUrl::FullyDecoded);
}

void ArchiveRegistry::insert(AbstractArchive* archive)
{
    std::unique_lock<std::shared_mutex> locker(impl_->lock);
    const QUrl root = archive->url();
    // upper_bound inserts behind equal roots, so these stay in the order they were mounted, on
    // which the lookups rely.
    auto it = std::upper_bound(impl_->archives.begin(), impl_->archives.end(), root,
        [](const QUrl& url, AbstractArchive* a) { return lessThan(url, a->url()); });
    impl_->archives.insert(it, archive);
}

void ArchiveRegistry::remove(AbstractArchive* archive)
{
    std::unique_lock<std::shared_mutex> locker(impl_->lock);
    // A failed exchange overwrites its expected value, so a copy is passed and `archive` stays
    // intact for the search below.
    AbstractArchive* expected = archive;
    impl_->lastFound.compare_exchange_strong(expected, nullptr);
    // Removal is rare; a plain search keeps the order of the others untouched.
    const int index = impl_->archives.indexOf(archive);
    if (index >= 0)
        impl_->archives.removeAt(index);
}

AbstractArchive* ArchiveRegistry::archiveForUrl(const QUrl& url) const
{
    std::shared_lock<std::shared_mutex> locker(impl_->lock);
    const QList<AbstractArchive*>& archives = impl_->archives;
    // Finds the first root not less than the URL. The walk back from there never meets a root
    // equal to the URL, so only proper parents qualify, and the nearest comes first. With roots
    // /a, /a/b and /a/b-c, the URL /a/b/x starts behind /a/b-c, skips it as no parent, and takes
    // /a/b.
    auto it = std::lower_bound(
        archives.begin(), archives.end(), url, [](AbstractArchive* a, const QUrl& u) { return lessThan(a->url(), u); });
    AbstractArchive* candidate = nullptr;
    while (it != archives.begin()) {
        --it;
        const QUrl root = (*it)->url();
        if (!candidate) {
            // The authorities are compared separately because isParentOf also accepts a child URL
            // that has none.
            if (root.authority() == url.authority() && root.isParentOf(url))
                candidate = *it;
        } else if (rootsEqual(root, candidate->url())) {
            candidate = *it; // the earliest mounted of equal roots wins
        } else {
            break;
        }
    }
    return candidate;
}

AbstractArchive* ArchiveRegistry::mountedArchiveAt(const QUrl& url) const
{
    std::shared_lock<std::shared_mutex> locker(impl_->lock);
    const QList<AbstractArchive*>& archives = impl_->archives;
    auto it = std::lower_bound(
        archives.begin(), archives.end(), url, [](AbstractArchive* a, const QUrl& u) { return lessThan(a->url(), u); });
    // lower_bound stops at the first of several equal roots, which is the earliest mounted.
    return it != archives.end() && rootsEqual((*it)->url(), url) ? *it : nullptr;
}

AbstractArchive* ArchiveRegistry::archiveWithEntry(const QUrl& url) const
{
    std::shared_lock<std::shared_mutex> locker(impl_->lock);
    if (AbstractArchive* last = impl_->lastFound.load(); last && last->exists(url))
        return last;
    const QList<AbstractArchive*> archives = impl_->archives;
    for (AbstractArchive* archive : archives) {
        if (archive->exists(url)) {
            // Several lookups may store here at once; whichever wins, the value is an archive
            // still in the list.
            impl_->lastFound.exchange(archive);
            return archive;
        }
    }
    return nullptr;
}

} // namespace Qvx
