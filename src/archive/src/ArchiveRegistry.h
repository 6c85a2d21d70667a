#pragma once

#include <QUrl>
#include <memory>

namespace Qvx {

class AbstractArchive;

// The process-wide list of mounted archives, sorted by root URL (scheme, authority, decoded path;
// equal roots in mount order). It does not own the archives. Lookups may come from any thread.
//
// `instance()` creates the registry on first use; the application core may create it earlier with
// `createInstance()` and ends it with `destroyInstance()` after every archive is gone.
class ArchiveRegistry
{
public:
    static ArchiveRegistry* instance();
    static ArchiveRegistry* createInstance();
    static void destroyInstance();
    // The registry if one exists; never creates it.
    static ArchiveRegistry* existingInstance();

    ArchiveRegistry();
    ~ArchiveRegistry();
    ArchiveRegistry(const ArchiveRegistry&) = delete;
    ArchiveRegistry& operator=(const ArchiveRegistry&) = delete;

    AbstractArchive* archiveForUrl(const QUrl& url) const;
    AbstractArchive* mountedArchiveAt(const QUrl& url) const;
    AbstractArchive* archiveWithEntry(const QUrl& url) const;

    // The registry order of root URLs.
    static bool lessThan(const QUrl& a, const QUrl& b);

private:
    friend class AbstractArchive;
    void insert(AbstractArchive* archive);
    void remove(AbstractArchive* archive);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
