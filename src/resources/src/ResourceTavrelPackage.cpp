/*
 * Turns one package file into a package resource and the graph resources it owns. `validate` takes
 * the graph identifiers from the meta data and creates a graph for each, without loading the
 * package; `doLoad` later reads the whole file and keeps its bytes and description side by side.
 * Both the load and the meta-data upgrade read through `readDescription`, which opens the file,
 * unwraps it and then parses either everything or just the XML text. The graphs use this object's
 * lock, store and URL, so the destructor lets go of them before that state disappears.
 */
#include "resources/src/ResourceTavrelPackage.h"

#include "archive/src/ArchiveDevice.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/TavrelMetaDataUpgrade.h"
#include "resources/src/WrappedPackage.h"
#include "tavrelair/src/PackageArchive.h"
#include "tavrelair/src/PackageDesc.h"

#include <QCoreApplication>
#include <QReadWriteLock>
#include <istream>
#include <streambuf>

namespace Qvx {

namespace {

const QString& kChannel = ResourceLogChannels::kTavrelResource;

// Uses the translation context of the graph class, so the messages of both classes are looked up
// in one place.
QString translated(const char* text)
{
    return QCoreApplication::translate("Qvx::ResourceTavrel", text);
}

void reportLoadFailure(const QString& reason, const ResourceUrl& url)
{
    // The two-argument `arg` fills both places in one pass, so a "%2" that happens to occur inside
    // `reason` is not replaced by the URL.
    logError(kChannel, translated("Failed to load tavrel: %1.\n%2").arg(reason, url.toArchiveUrl().toString()));
}

// A read-only stream over bytes the caller keeps, with the seeking the archive reader needs.
struct ByteStreamBuffer : std::streambuf
{
    explicit ByteStreamBuffer(const QByteArray& bytes)
    {
        // `setg` takes non-const pointers, hence the cast; no put area is set up, so the stream
        // has nowhere to write.
        char* begin = const_cast<char*>(bytes.constData());
        setg(begin, begin, begin + bytes.size());
    }
    // The base class version always fails, so without this override the stream could neither seek
    // nor tell its position. With 100 bytes and the position at 40, an offset of -10 from the
    // current position gives 30, and -22 from the end gives 78. The end itself (100) is a valid
    // target; below 0 or above 100 the result is -1 and the position stays as it was.
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        char* base = dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr();
        const off_type target = (base - eback()) + offset;
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }
};

constexpr TavrelAir::FormatOptions kAllFormats { 0x7FF, 0 };

// The description text alone, extracted from the archive: the last matching entry that extracts wins.
std::unique_ptr<TavrelAir::PackageDesc> readXmlOnly(const QByteArray& bytes, const ResourceUrl& url)
{
    static const std::u16string folder = u"assemblies/content/";
    static const std::u16string suffix = u".xml";
    // The stream refers to the buffer, and the archive is opened on the stream. Locals are
    // destroyed in reverse order, so the archive goes first and the buffer last; keep the
    // declarations in this order.
    ByteStreamBuffer buffer(bytes);
    std::istream stream(&buffer);
    TavrelAir::PackageArchive archive;
    if (!archive.tryOpen(stream)) {
        reportLoadFailure(translated("XML decompression"), url);
        logDebugError(kChannel).noquote() << QStringLiteral("XML decompression failed when getting file count");
        return nullptr;
    }
    const std::uint32_t count = archive.entryCount();
    std::vector<char> text;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::u16string path;
        if (!archive.entryName(i, path)) {
            reportLoadFailure(translated("XML decompression"), url);
            logDebugError(kChannel).noquote()
                << QStringLiteral("XML decompression failed when getting file path %1").arg(i);
            return nullptr;
        }
        // The length test comes first so that the folder and the suffix cannot overlap and the
        // suffix offset cannot go below zero. The shortest match is 19 + 4 = 23 characters, and
        // files in subfolders match as well. Case matters.
        const bool matches = path.size() >= folder.size() + suffix.size() && path.compare(0, folder.size(), folder) == 0
            && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!matches)
            continue;
        std::vector<char> content;
        if (archive.extract(i, content))
            text = std::move(content); // already ends in one zero byte
        else
            logDebugError(kChannel).noquote() << QStringLiteral("XML content decompression failed on file %1").arg(i);
    }
    // Covers both an archive without a matching entry and one whose matches all failed to extract.
    // A single failed extraction is only logged above, and text from an earlier match is kept.
    if (text.empty()) {
        reportLoadFailure(QStringLiteral("XML decompression"), url);
        logDebugError(kChannel).noquote()
            << QStringLiteral("XML decompression failed after decompressing %1 files").arg(count);
        return nullptr;
    }
    // Passes no compiled data, just the text, whose length is not given: the zero byte at its end
    // marks where it stops.
    return std::make_unique<TavrelAir::PackageDesc>(nullptr, 0, text.data(), kAllFormats);
}

} // namespace

// Members are destroyed from the last to the first, so left to itself the lock would go before the
// graphs that hand it out; the destructor empties `graphs` by hand for that reason. The lock is
// recursive because loading a graph loads the package on the same thread. Recursion does not turn
// a read lock into a write lock, so the write side must be taken from the start.
struct ResourceTavrelPackage::Impl_
{
    QByteArray fileBytes;
    std::unique_ptr<TavrelAir::PackageDesc> description;
    std::vector<Owner<ResourceTavrel>> graphs;
    mutable QReadWriteLock lock { QReadWriteLock::Recursive };
};

// The graph list is still empty here, so `setContext` sets just the package's own context; graphs
// made later by `validate` copy it in their constructor.
ResourceTavrelPackage::ResourceTavrelPackage(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
    : AbstractResource(name, version)
    , FromFileResource<ResourceTavrelPackage>(fileUrl)
    , impl_(std::make_unique<Impl_>())
{
    setContext(context);
}

// The graphs are also Qt children. Releasing them here, before the QObject base destructor runs,
// keeps that destructor from deleting them a second time.
ResourceTavrelPackage::~ResourceTavrelPackage()
{
    // Graphs first: each owner waits until nobody holds its graph, then deletes it.
    for (Owner<ResourceTavrel>& graph : impl_->graphs)
        graph.reset();
}

Owner<ResourceTavrelPackage> ResourceTavrelPackage::create(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
{
    return ownResource(validOrDelete(new ResourceTavrelPackage(name, fileUrl, context, version)));
}

ResourceTavrelPackage* ResourceTavrelPackage::createFromUrl(
    const QString& name, const QUrl& url, ResourceContext* context)
{
    return createFromFileUrl<ResourceTavrelPackage>(name, url, context, ".tvar");
}

std::pair<Owner<ResourceTavrelPackage>, ResourceTavrel*> ResourceTavrelPackage::createForGraph(
    const QString& text, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
{
    // For "wood/oak" the package is named "wood". Empty parts are skipped, so "/wood/oak" gives
    // the same package, but no graph, because the comparisons below use the whole text.
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return { Owner<ResourceTavrelPackage>(), nullptr };
    Owner<ResourceTavrelPackage> package = create(parts.first(), fileUrl, context, version);
    if (!package)
        return { std::move(package), nullptr };
    // Refers into the heap-allocated `Impl_`, so it stays valid when `package` is moved into the
    // result. The returned graph pointer lives only as long as the package does.
    const std::vector<Owner<ResourceTavrel>>& graphs = package->impl_->graphs;
    for (const Owner<ResourceTavrel>& graph : graphs) {
        if (graph->name() == text)
            return { std::move(package), graph.get() };
    }
    // Labels are tried only after every name has failed, so a graph whose label equals another
    // graph's identifier cannot hide that graph.
    const QString prefix = package->name() + QLatin1Char('/');
    for (const Owner<ResourceTavrel>& graph : graphs) {
        if (prefix + graph->label() == text)
            return { std::move(package), graph.get() };
    }
    return { std::move(package), nullptr };
}

std::vector<LockedRef<ResourceTavrel>> ResourceTavrelPackage::graphs() const
{
    std::vector<LockedRef<ResourceTavrel>> locked;
    locked.reserve(impl_->graphs.size());
    for (const Owner<ResourceTavrel>& graph : impl_->graphs)
        locked.push_back(graph.lock());
    return locked;
}

TavrelAir::PackageDesc* ResourceTavrelPackage::packageDesc() const
{
    return impl_->description.get();
}

QStringList ResourceTavrelPackage::fileExtensions()
{
    return { QStringLiteral("tvar") };
}

std::unique_ptr<TavrelAir::PackageDesc> ResourceTavrelPackage::readDescription(
    const ResourceUrl& url, int mode, QByteArray* out)
{
    QByteArray bytes;
    {
        // The inner block closes the device before parsing starts; from there on just the bytes
        // are needed.
        ArchiveDevice device(url.archive(), url.toArchiveUrl(), QIODevice::ReadOnly);
        if (!device.isOpen()) {
            reportLoadFailure(translated("Can't open the file"), url);
            return nullptr;
        }
        bool damaged = false;
        if (!readWrappedPackage(device.device(), bytes, &damaged))
            bytes = device.device()->readAll();
        if (damaged) {
            // A wrapper that ends short holds no whole package: nothing of it is kept.
            reportLoadFailure(translated("Can't open the file"), url);
            return nullptr;
        }
    }
    // Handed out before parsing, so the caller gets the bytes even when the XML turns out to be
    // unreadable. The early returns above leave `out` untouched.
    if (out)
        *out = bytes;
    if (mode == WholePackage)
        return std::make_unique<TavrelAir::PackageDesc>(bytes.constData(), std::size_t(bytes.size()), kAllFormats);
    if (mode == XmlOnly)
        return readXmlOnly(bytes, url);
    return nullptr;
}

// Must run before the package is used, as it alone fills the graph list. Fails when no archive
// serves the URL or when the list of identifiers is empty, so a valid package has at least one
// graph. Each graph reads this package's name, version and context in its constructor, so these
// must be set by now.
bool ResourceTavrelPackage::validate()
{
    if (!resolvedFileUrl().archive())
        return false;
    // The first read of the store: it runs upgradeMetaData, which makes or refreshes the list.
    const QStringList ids = metaData(TavrelMetaDataKeys::graphIdList(), QStringList()).toStringList();
    if (ids.isEmpty())
        return false;
    for (const QString& id : ids) {
        auto* graph = new ResourceTavrel(id, this);
        graph->setParent(this);
        impl_->graphs.emplace_back(graph, [](ResourceTavrel* owned) { releaseResource(owned); });
    }
    return true;
}

void ResourceTavrelPackage::doLoad()
{
    const ResourceUrl url = resolvedFileUrl();
    impl_->description = readDescription(url, WholePackage, &impl_->fileBytes);
    // A failed open returns before writing the bytes, so those of an earlier load could remain.
    // Clearing them keeps the rule that without a description there are no bytes, which `save`
    // relies on.
    if (!impl_->description)
        impl_->fileBytes.clear();
}

void ResourceTavrelPackage::doUnload()
{
    impl_->fileBytes = QByteArray();
    impl_->description.reset();
    for (Owner<ResourceTavrel>& graph : impl_->graphs)
        graph->unload(); // a pinned graph keeps its copy
}

// Counts the file bytes but not the parsed description. Graphs report 0, so a 5 MB package with
// three graphs counts as 5 MB, not 20; unloaded it counts as 0.
uint64_t ResourceTavrelPackage::computeMemorySize() const
{
    return uint64_t(impl_->fileBytes.size());
}

QReadWriteLock* ResourceTavrelPackage::readWriteLock() const
{
    return &impl_->lock;
}

// Works only while the package is loaded, and tests that before opening the target. The bytes were
// unwrapped on reading, so a package that came in a wrapper is written without it. A short write
// or a failing close counts as failure, is logged and throws.
void ResourceTavrelPackage::save(const ResourceUrl& target, const QString&)
{
    if (impl_->fileBytes.isEmpty())
        throw save_resource_error("can't save a null tavrel package");
    ArchiveDevice device(target.archive(), target.toArchiveUrl(), QIODevice::WriteOnly);
    if (!device.isOpen() || !device.device()->isWritable()) {
        logError(kChannel, translated("Failed to save tavrel %1").arg(name()));
        throw save_resource_error("fail to open tavrel package file");
    }
    const qint64 written = device.device()->write(impl_->fileBytes);
    if (written != impl_->fileBytes.size() || !device.close()) {
        logError(kChannel, translated("Failed to save tavrel %1").arg(name()));
        throw save_resource_error("fail to save tavrel package file");
    }
}

// The qualified name is needed: a plain `relocate(location)` would call this function again
// without end. The same holds for the two functions below.
void ResourceTavrelPackage::relocate(const ResourceUrl& location)
{
    FromFileResource<ResourceTavrelPackage>::relocate(location);
}

ResourceMetaData* ResourceTavrelPackage::metaDataStore()
{
    return FromFileResource<ResourceTavrelPackage>::metaDataStore();
}

ResourceUrl ResourceTavrelPackage::fileUrl(const ResourceUrl& hint) const
{
    return FromFileResource<ResourceTavrelPackage>::fileUrl(hint);
}

void ResourceTavrelPackage::upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
    const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned, bool sameVersion,
    bool) const
{
    const ResourceUrl url = resolvedFileUrl();
    // The description is read through a callback, so the file is opened only if the upgrade asks
    // for it. The callback captures `url` by reference and must not be kept after this call.
    upgradeTavrelPackageMetaData(
        name(), url.toArchiveUrl().toString(), [&url] { return readDescription(url, XmlOnly); }, output, unversioned,
        input, registeredUnversioned, sameVersion);
}

// Takes over user data from another package object. Graphs are matched by full name, package name
// included. A graph without a match gets the union of the other package's stored usages and its
// own: stored values 1 and 4 with an own value of 2 give 7. If the other package stored no usage,
// an unmatched graph is left alone.
void ResourceTavrelPackage::inheritMetaData(AbstractResource* source)
{
    auto* other = qobject_cast<ResourceTavrelPackage*>(source);
    if (!other || other == this)
        return;
    const ResourceMetaData::Key& usageKey = MetaDataKeys::resourceUsage();
    qulonglong usage = 0;
    for (const Owner<ResourceTavrel>& graph : other->impl_->graphs) {
        const QVariant stored = graph->metaData(usageKey);
        if (stored.isValid())
            usage |= stored.toULongLong();
    }
    for (const Owner<ResourceTavrel>& graph : impl_->graphs) {
        const QString graphName = graph->name();
        ResourceTavrel* match = nullptr;
        for (const Owner<ResourceTavrel>& candidate : other->impl_->graphs) {
            if (candidate->name() == graphName) {
                match = candidate.get();
                break;
            }
        }
        if (match) {
            inheritMetaDataIfSameType(graph.get(), match);
        } else if (usage != 0) {
            const QVariant own = graph->metaData(usageKey);
            const qulonglong merged = own.isValid() ? (usage | own.toULongLong()) : usage;
            graph->setUsage(Usages(int(uint32_t(merged))));
        }
    }
}

// The package itself cannot be applied to anything; its graphs carry the usages.
AbstractResource::Usages ResourceTavrelPackage::allowedUsages() const
{
    return NO_USAGE;
}

// Graphs keep a context of their own, so they have to follow each change; the result reports the
// package's change alone.
bool ResourceTavrelPackage::setContext(ResourceContext* context)
{
    for (Owner<ResourceTavrel>& graph : impl_->graphs)
        graph->setContextAndNotify(context);
    return AbstractResource::setContext(context);
}

} // namespace Qvx
