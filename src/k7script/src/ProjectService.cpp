/*
 * Holds one plug-ins document for the open project and answers scripts from it. The core
 * application's signals drive it: opening a project builds a document through the process-wide
 * factory, and the approaching close destroys it. Between projects there is no document and
 * lookups return null.
 */
#include "k7script/src/ProjectService.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7script/src/PluginsDoc.h"

#include <QObject>

namespace Qvx {

namespace {
std::unique_ptr<PluginsDocument> projectDocument(K7PaintProject* project)
{
    if (!project)
        return nullptr;
    return std::make_unique<PluginsDoc>(project);
}

// A function-local static, so it is ready at first use whatever the order of static
// initialisation; the reference lets setDocumentFactory replace it.
ProjectService::DocumentFactory& documentFactory()
{
    static ProjectService::DocumentFactory factory = projectDocument;
    return factory;
}
} // namespace

struct ProjectService::Impl_
{
    QObject context; // ends the connections with the service
    std::unique_ptr<PluginsDocument> pluginsDocument;

    void onProjectOpened()
    {
        // The new document is built before the held one is replaced, so a factory that throws
        // leaves the held one in place.
        std::unique_ptr<PluginsDocument> next = documentFactory()(K7CoreApplication_::instance()->project());
        pluginsDocument = std::move(next);
    }
    void onProjectAboutToClose() { pluginsDocument.reset(); }
};

void ProjectService::setDocumentFactory(DocumentFactory factory)
{
    // An empty std::function would throw when called, hence the default in its place. A change
    // affects documents built later, not one already held.
    documentFactory() = factory ? std::move(factory) : ProjectService::DocumentFactory(projectDocument);
}

ProjectService::ProjectService()
    : impl_(std::make_unique<Impl_>())
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    // The lambdas capture the Impl_, which also contains their context object, so the connections
    // end when it is destroyed.
    Impl_* impl = impl_.get();
    QObject::connect(core, &K7CoreApplication_::projectOpened, &impl->context, [impl] { impl->onProjectOpened(); });
    QObject::connect(
        core, &K7CoreApplication_::projectAboutToClose, &impl->context, [impl] { impl->onProjectAboutToClose(); });
    // A project opened before the service (one given on the command line) gets its document too.
    if (core->project())
        impl->onProjectOpened();
}

ProjectService::~ProjectService() = default;

// With a PluginsDoc the returned store belongs to the document, so the pointer must not be used
// after the project starts to close.
MemorySettings* ProjectService::pluginSettings(const QString& name, const NameChooser& chooser) const
{
    return impl_->pluginsDocument ? impl_->pluginsDocument->pluginSettings(name, chooser) : nullptr;
}

PluginsDocument* ProjectService::document() const
{
    return impl_->pluginsDocument.get();
}

} // namespace Qvx
