/*
 * Finds which resources of one context the added document roots still refer to and retires the
 * rest. trim() works in two passes: it first walks each root with a ResourceUrlsVisitor and
 * resolves the URLs found to resource pointers, then goes through the resources registered for the
 * context and marks outdated those of a trimmable class that the first pass did not record. Roots
 * must be added before trim() is called, since references in a document that was not added do not
 * count.
 */
#include "datautils/src/ResourcesTrimmer.h"

#include "data/src/DataContext.h"
#include "data/src/IDataVisitor.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QList>
#include <QSet>
#include <cstring>
#include <variant>
#include <vector>

namespace Qvx {

namespace {

// Lists the valid URLs held by resource-URL members anywhere in a tree, structs included, in visiting order.
class ResourceUrlsVisitor : public IDataVisitor
{
public:
    bool beginMember(const DataMemberType& member) override
    {
        if (!member.hasFlag(PaintData::FieldFlag_ResourceUrl) || owners_.empty())
            return true;
        // A read that throws is logged and leaves url as it was constructed, so one bad member
        // does not end the walk over the remaining ones.
        ResourceUrl url;
        try {
            url = std::visit([&](const auto& owner) { return read(owner, member); }, owners_.back());
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(DataUtilsChannel::ResourcesTrimmer, exception);
        }
        if (url.isValid())
            urls.append(url);
        return true;
    }
    bool beginObject(const Object& object) override
    {
        owners_.emplace_back(object);
        return true;
    }
    void endObject(const Object&) override { owners_.pop_back(); }
    bool beginStruct(const Struct& value) override
    {
        owners_.emplace_back(value);
        return true;
    }
    void endStruct(const Struct&) override { owners_.pop_back(); }

    QList<ResourceUrl> urls;

private:
    // Reads the member from its owner and parses it against the resource context attached to the
    // owner's data context, or against none when there is no data context.
    template <typename Owner> static ResourceUrl read(const Owner& owner, const DataMemberType& member)
    {
        // Kept in a named local because bytes may refer into it, and is used until the text has
        // been built.
        const Primitive value = owner.getPrimitive(member.name);
        const PaintData::ByteArray& bytes = value.stringValue();
        // The text ends at its first zero byte, as stored files may pad it.
        const std::size_t length = std::strlen(bytes.c_str());
        const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(length));
        DataContext* context = owner.context();
        // The cast is unchecked: user data set on a data context walked here has to be a
        // ResourceContext.
        auto* resourceContext = context ? static_cast<ResourceContext*>(context->userData()) : nullptr;
        return ResourceUrl::fromString(text, resourceContext);
    }

    // The innermost open object or struct is at the back. Begin and end calls must stay paired, or
    // members would be read from the wrong owner.
    std::vector<std::variant<Object, Struct>> owners_;
};

} // namespace

struct ResourcesTrimmer::Impl_
{
    QList<Object> roots;
    // Not owned: it is never deleted here and has to stay alive until trim() returns.
    ResourceContext* context = nullptr;
};

ResourcesTrimmer::ResourcesTrimmer(ResourceContext* context)
    : d(std::make_unique<Impl_>())
{
    d->context = context;
}

ResourcesTrimmer::~ResourcesTrimmer() = default;

void ResourcesTrimmer::addRoot(const Object& root)
{
    d->roots.append(root);
}

const QStringList& ResourcesTrimmer::trimmableClassNames()
{
    static const QStringList names { QStringLiteral("Qvx::ResourceImage"), QStringLiteral("Qvx::ResourceShader"),
        QStringLiteral("Qvx::ResourceParticles"), QStringLiteral("Qvx::ResourceTavrelPackage"),
        QStringLiteral("Qvx::ResourceExportPreset") };
    return names;
}

// With no context or no registry nothing is touched and the result is 0. With no roots the used
// set stays empty, so every trimmable resource that the registry lists is marked.
int ResourcesTrimmer::trim()
{
    ResourcesManager_* registry = ResourcesManager_::instance();
    if (!d->context || !registry)
        return 0;
    const QString contextName = d->context->fullName();

    QSet<AbstractResource*> used;
    for (const Object& root : d->roots) {
        ResourceUrlsVisitor visitor;
        root.accept(visitor);
        for (const ResourceUrl& url : visitor.urls) {
            // A shelf resource with the same path protects nothing here.
            if (url.authority() != contextName)
                continue;
            if (AbstractResource* resource = registry->findResourceByUrl(url)) {
                // A URL may lead to a part of a larger resource, such as a graph in a package. The
                // resource given by self() is recorded instead, because the second pass looks up
                // the listed resources by pointer.
                AbstractResource* owner = resource->self();
                used.insert(owner ? owner : resource);
            }
        }
    }

    int trimmed = 0;
    const ResourcesManager_::FindFlags flags
        = ResourcesManager_::SkipUnnamed | ResourcesManager_::SkipDetached | ResourcesManager_::SkipOutdated;
    for (AbstractResource* resource : registry->findResources(d->context, QString(), QByteArray(), flags)) {
        // Class names are compared as text because qobject_cast would also accept subclasses.
        if (!resource || !trimmableClassNames().contains(QLatin1String(resource->metaObject()->className())))
            continue;
        if (used.contains(resource))
            continue;
        // Marked before taking the content lock: the registry hears of the change, and the registry must not
        // be called under a content lock.
        resource->setOutdated(true);
        ResourceLockGuard guard(ResourceLockGuard::Write, resource, true, -1);
        // Without the write lock the content stays loaded, but the resource still counts as
        // trimmed because its outdated mark is already set.
        if (guard.state() == ResourceLockGuard::WriteLocked)
            resource->unload();
        ++trimmed;
    }
    return trimmed;
}

} // namespace Qvx
