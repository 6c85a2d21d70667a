#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/FromFileResource.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceOwnership.h"
#include "shaders/src/ShaderProgramSets.h"
#include "shaders/src/ShaderVariant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QIODevice;

namespace Qvx {

// A user GLSL shader ("glsl" or "frag"): one text file on a shelf or in a project, spliced into the six
// viewport program skeletons. Loading reads the bytes; `program` assembles and test-builds each variant once
// per load and keeps the sources of its last successful build in the meta data, which a failing build falls
// back to while the user fixes the file.
//
// Threads: as every resource. `program` runs on any thread that has a context of the OpenGL manager, under
// the caller's read lock of the resource; load and unload (under the write lock) empty the program slots
// under the slots' own lock, so they never race with a build.
class ResourceShader : public AbstractResource, public FromFileResource<ResourceShader>
{
    Q_OBJECT

public:
    using Variant = OGLHelpers::ShaderVariant;
    enum ProgramFlag : int
    {
        NoTessellation = OGLHelpers::ShaderProgramSets::NoTessellation,
    };

    ResourceShader(const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);
    ~ResourceShader() override;

    // An owner of the new shader when it is valid, else an empty one.
    static ResourceHandle create(
        const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);

    // SHA-1 of the device's remaining bytes with whitespace runs made one space and the ends trimmed, as 40
    // lower-case hexadecimal characters: files that differ only in whitespace share it. Empty when the
    // device is not open for reading.
    static QByteArray contentVersion(QIODevice* device);
    // "shader": what a shader file's version carries after its content version and a ".".
    static QString versionSuffix();

    // The sources of the variant (0 to 5) in the standard set, or in the tessellated one where the context
    // has it and `flags` holds no NoTessellation. Valid until the next load or unload.
    const OGLHelpers::ShaderDescriptions& program(int variant, int flags);

    // The bytes of the file as loaded; empty when not loaded or unreadable.
    QByteArray code() const;

    // The meta-data keys (kind 1, version -1) of each variant's last valid stage sources.
    static const ResourceMetaData::Key& lastValidVertexSourceKey(int variant);
    static const ResourceMetaData::Key& lastValidFragmentSourceKey(int variant);

    // "glsl", "frag"; "glsl" is the suffix of saved shaders.
    static QStringList supportedExtensions();
    static QStringList fileExtensions() { return supportedExtensions(); }
    // "Shader Files", translated.
    static QString fileFilterLabel();
    static QString fileTypeName() { return fileFilterLabel(); }

    // The "custom-ui" folders the shelf crawler met (searched in list order for custom shader interfaces)
    // and the "mdl" folders (search paths of the path tracer). A folder added twice is kept once.
    static void addCustomUiFolder(const QString& path);
    static QStringList customUiFolders();
    static void addCustomInterfaceFolder(const QString& path) { addCustomUiFolder(path); }
    static void addMdlFolder(const QString& path);
    static QStringList mdlFolders();
    static void registerMdlFolder(const QString& path) { addMdlFolder(path); }

    // --- the resource operations ---
    bool validate() override;
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void fileType(QString& suffix, QString& typeName) const override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    Usages allowedUsages() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The version of the shader file at `url`: its content version + ".shader"; empty when the URL lies in no
// archive or the file cannot be opened.
QByteArray shaderVersion(const QUrl& url);
// A new, not yet owned shader of the file at `url`, versioned by its content, with its "originUrl" property
// set; null when it has no version (no archive, unreadable) or is not valid.
ResourceShader* createShaderResource(const QString& name, const QUrl& url, ResourceContext* context);
// The same with a version the caller computed.
ResourceShader* createShaderResource(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version);
// An owner of the shader at `url` with `usage` set, or an empty one.
Owner<ResourceShader> ownShader(
    const QString& name, const QUrl& url, ResourceContext* context, AbstractResource::Usages usage);

} // namespace Qvx
