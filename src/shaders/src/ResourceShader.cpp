/*
 * Reads shader source from an archive, identifies it by a hash of its content and supplies the
 * program descriptions for each variant. The free functions at the end compute the version and
 * construct the resource, doLoad() then fetches the source, and program() passes it to the program
 * sets together with the resource's meta data, where the last valid sources are kept. Source and
 * program sets belong together: loading and unloading reset both. The two folder lists are shared
 * by the whole process and guarded by their own locks.
 */
#include "shaders/src/ResourceShader.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceErrors.h"
#include "shaders/src/ShaderDiagnostics.h"
#include "shaders/src/ShaderVariant.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QSet>
#include <QWriteLocker>
#include <array>

namespace Qvx {

namespace {

using OGLHelpers::shaderVariantCount;

struct VariantKeys
{
    std::array<ResourceMetaData::Key, shaderVariantCount> vertex;
    std::array<ResourceMetaData::Key, shaderVariantCount> fragment;
};

// The keys are built once, on first use, and live until the process ends. Callers can therefore
// keep references and pointers to them, as keyNamed() and the two key getters do.
const VariantKeys& variantKeys()
{
    static const VariantKeys keys = [] {
        VariantKeys made;
        for (int v = 0; v < shaderVariantCount; ++v) {
            made.vertex[size_t(v)]
                = ResourceMetaData::Key(OGLHelpers::lastValidVertexSourceName(v), ResourceMetaData::Key::Versioned, -1);
            made.fragment[size_t(v)] = ResourceMetaData::Key(
                OGLHelpers::lastValidFragmentSourceName(v), ResourceMetaData::Key::Versioned, -1);
        }
        return made;
    }();
    return keys;
}

// A set of folder paths that keeps the order they were first added in, so that a search through them finds
// the same file on every run.
class FolderSet
{
public:
    // The set answers whether a path is known, and the list keeps the order. The write lock covers
    // both the check and the insertion, so two threads adding the same path cannot append it
    // twice.
    void add(const QString& path)
    {
        QWriteLocker locker(&lock_);
        if (!known_.contains(path)) {
            known_.insert(path);
            order_.append(path);
        }
    }
    // Returns a copy taken under the lock, so a caller can walk through it while other threads add
    // folders.
    QStringList list() const
    {
        QReadLocker locker(&lock_);
        return order_;
    }

private:
    mutable QReadWriteLock lock_;
    QSet<QString> known_;
    QStringList order_;
};

// A static inside a function is created on first use, so a folder can be registered even during
// static initialisation elsewhere.
FolderSet& customUiFolderSet()
{
    static FolderSet set;
    return set;
}

FolderSet& mdlFolderSet()
{
    static FolderSet set;
    return set;
}

// The version of the file behind `url` (content version + ".shader"), empty without archive or file.
QByteArray versionOf(const ResourceUrl& url)
{
    const AbstractArchive* archive = url.archive();
    if (!archive)
        return {};
    const ArchiveDevice device(archive, url.toArchiveUrl(), QIODevice::ReadOnly);
    if (!device.isOpen())
        return {};
    const QByteArray version = ResourceShader::contentVersion(device.device());
    // An empty version stays empty and gets no suffix, because callers recognise a failure by it.
    // Otherwise the result is 40 hex digits followed by ".shader".
    return version.isEmpty() ? version : version + '.' + ResourceShader::versionSuffix().toLatin1();
}

} // namespace

// The resource's meta data as the store of each variant's last valid sources.
class ShaderMetaDataSources final : public OGLHelpers::ILastValidSources
{
public:
    // Holds a reference to the shader and owns nothing, so it must not outlive it. program() makes
    // one on the stack for each call.
    explicit ShaderMetaDataSources(ResourceShader& shader)
        : shader_(shader)
    {
    }
    QString lastValidSource(const QString& name) override
    {
        // A name that belongs to no variant reads as an empty string, and setting it does nothing.
        const ResourceMetaData::Key* key = keyNamed(name);
        return key ? shader_.metaData(*key).toString() : QString();
    }
    void setLastValidSource(const QString& name, const QString& source) override
    {
        if (const ResourceMetaData::Key* key = keyNamed(name))
            shader_.setMetaData(*key, source);
    }

private:
    static const ResourceMetaData::Key* keyNamed(const QString& name)
    {
        // Goes through the variants and compares both of their names. The pointer returned leads
        // into the static keys and so stays valid.
        for (int v = 0; v < shaderVariantCount; ++v) {
            if (ResourceShader::lastValidVertexSourceKey(v).name() == name)
                return &ResourceShader::lastValidVertexSourceKey(v);
            if (ResourceShader::lastValidFragmentSourceKey(v).name() == name)
                return &ResourceShader::lastValidFragmentSourceKey(v);
        }
        return nullptr;
    }

    ResourceShader& shader_;
};

// The source, the program sets made from it, and the lock handed out by readWriteLock(). The sets
// are cleared whenever the source is replaced, or they would describe programs of the old text.
struct ResourceShader::Impl_
{
    mutable QReadWriteLock resourceLock;
    QByteArray code;
    OGLHelpers::ShaderProgramSets sets;
};

ResourceShader::ResourceShader(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
    : AbstractResource(name, version)
    , FromFileResource<ResourceShader>(fileUrl)
    , impl_(std::make_unique<Impl_>())
{
    setContext(context);
}

ResourceShader::~ResourceShader() = default;

ResourceHandle ResourceShader::create(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
{
    return ownResource<AbstractResource>(validOrDelete(new ResourceShader(name, fileUrl, context, version)));
}

// Hashes the text from the device's current position to its end, with each run of whitespace
// reduced to one space and the ends trimmed. Reindenting with spaces thus keeps the version: "a
// b" and "a b" give the same hash. An empty but readable file still has a hash, so an empty result
// means that nothing could be read.
QByteArray ResourceShader::contentVersion(QIODevice* device)
{
    if (!device || !device->isReadable())
        return {};
    return QCryptographicHash::hash(device->readAll().simplified(), QCryptographicHash::Sha1).toHex();
}

QString ResourceShader::versionSuffix()
{
    return QStringLiteral("shader");
}

const OGLHelpers::ShaderDescriptions& ResourceShader::program(int variant, int flags)
{
    // A variant out of range gets a shared empty description, since the function returns a
    // reference and needs an object that outlives the call.
    if (variant < 0 || variant >= shaderVariantCount) {
        static const OGLHelpers::ShaderDescriptions none;
        return none;
    }
    const ResourceUrl url = resourceUrl();
    OGLHelpers::ShaderProgramSets::UserShader user;
    user.code = impl_->code;
    user.relativePath = url.relativePath();
    // The version is part of the name, so changed content gets a new one. Authority shelf, path
    // a.glsl and version 12ab.shader give shelf/a.glsl/12ab.shader.
    user.archiveName
        = url.authority() + QLatin1Char('/') + user.relativePath + QLatin1Char('/') + QString::fromUtf8(version());
    // The adapter exists for this call alone, so the program sets can use it during the call but
    // must not keep it.
    ShaderMetaDataSources lastValid(*this);
    return impl_->sets.program(variant, flags, isLoaded(), user, lastValid);
}

QByteArray ResourceShader::code() const
{
    return impl_->code;
}

const ResourceMetaData::Key& ResourceShader::lastValidVertexSourceKey(int variant)
{
    // at() throws std::out_of_range for a bad variant, and a negative one becomes a huge index and
    // throws too. program() is more lenient and returns an empty description.
    return variantKeys().vertex.at(size_t(variant));
}

const ResourceMetaData::Key& ResourceShader::lastValidFragmentSourceKey(int variant)
{
    return variantKeys().fragment.at(size_t(variant));
}

QStringList ResourceShader::supportedExtensions()
{
    static const QStringList extensions { QStringLiteral("glsl"), QStringLiteral("frag") };
    return extensions;
}

QString ResourceShader::fileFilterLabel()
{
    return tr("Shader Files");
}

void ResourceShader::addCustomUiFolder(const QString& path)
{
    customUiFolderSet().add(path);
}

QStringList ResourceShader::customUiFolders()
{
    return customUiFolderSet().list();
}

void ResourceShader::addMdlFolder(const QString& path)
{
    mdlFolderSet().add(path);
}

QStringList ResourceShader::mdlFolders()
{
    return mdlFolderSet().list();
}

// Accepts whatever was constructed. A file that cannot be opened is noticed later, in doLoad().
bool ResourceShader::validate()
{
    return true;
}

void ResourceShader::doLoad()
{
    // Both are emptied before the file is opened, so a failed load leaves no source and no
    // programs from an earlier one. The failure is logged and not thrown.
    impl_->code = QByteArray();
    impl_->sets.clear();
    const ResourceUrl url = resolvedFileUrl();
    const ArchiveDevice device(url.archive(), url.toArchiveUrl(), QIODevice::ReadOnly);
    if (!device.isOpen()) {
        logError(
            OGLHelpers::resourceShaderChannel, tr("Failed to load shader.\n%1").arg(url.toArchiveUrl().toString()));
        return;
    }
    impl_->code = device.device()->readAll();
}

void ResourceShader::doUnload()
{
    impl_->code = QByteArray();
    impl_->sets.clear();
}

uint64_t ResourceShader::computeMemorySize() const
{
    // Counts the bytes of the source alone, without the program sets.
    return uint64_t(impl_->code.size());
}

QReadWriteLock* ResourceShader::readWriteLock() const
{
    return &impl_->resourceLock;
}

void ResourceShader::save(const ResourceUrl& target, const QString&)
{
    // Checked before the target is opened, because opening it truncates the file and would destroy
    // its content for nothing. A shader that is not loaded has no code and ends here too.
    if (impl_->code.isEmpty())
        throw save_resource_error("can't save a null shader");
    ArchiveDevice device(target.archive(), target.toArchiveUrl(), QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device.isOpen() || !device.device()->isWritable()) {
        logError(
            OGLHelpers::resourceShaderChannel, tr("Failed to save shader.\n%1").arg(target.toArchiveUrl().toString()));
        throw save_resource_error("failed to create shader file");
    }
    device.device()->write(impl_->code);
    device.close();
}

void ResourceShader::fileType(QString& suffix, QString& typeName) const
{
    suffix = QStringLiteral("glsl");
    typeName = QString();
}

void ResourceShader::relocate(const ResourceUrl& location)
{
    FromFileResource<ResourceShader>::relocate(location);
}

ResourceMetaData* ResourceShader::metaDataStore()
{
    return FromFileResource<ResourceShader>::metaDataStore();
}

ResourceUrl ResourceShader::fileUrl(const ResourceUrl& hint) const
{
    return FromFileResource<ResourceShader>::fileUrl(hint);
}

AbstractResource::Usages ResourceShader::allowedUsages() const
{
    return SHADER;
}

// Gives the version of a file without creating a resource and without a context to resolve the
// address against.
QByteArray shaderVersion(const QUrl& url)
{
    return versionOf(ResourceUrl(url, nullptr));
}

// Reads the file to compute its version and returns null if that fails, so no resource is made for
// content that cannot be read.
ResourceShader* createShaderResource(const QString& name, const QUrl& url, ResourceContext* context)
{
    const QByteArray version = versionOf(ResourceUrl(url, context));
    return version.isEmpty() ? nullptr : createShaderResource(name, url, context, version);
}

// Takes the version as given and does not read the file, for callers that know it already. The
// address is kept as a property in the form it was passed.
ResourceShader* createShaderResource(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version)
{
    ResourceShader* shader = validOrDelete(new ResourceShader(name, url, context, version));
    if (shader)
        shader->setProperty("originUrl", url.toString());
    return shader;
}

Owner<ResourceShader> ownShader(
    const QString& name, const QUrl& url, ResourceContext* context, AbstractResource::Usages usage)
{
    // The result may be null, so the usage is set under a check, and ownResource() then receives
    // the null pointer.
    ResourceShader* shader = createShaderResource(name, url, context);
    if (shader)
        shader->setUsage(usage);
    return ownResource(shader);
}

} // namespace Qvx
