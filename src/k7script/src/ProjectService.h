#pragma once

#include "k7script/src/PluginsDocument.h"
#include "k7script/src/ScriptService.h"

#include <functional>
#include <memory>

namespace Qvx {

class K7PaintProject;

// The script service through which script objects reach what plug-ins keep in the open project: it holds the
// project's plug-ins document from the project's opening to its closing. The document is the project's
// PluginsDoc unless a test sets another factory for the process.
//
// Main thread only: it hears the core application's project signals, emitted there.
class ProjectService : public ScriptService
{
public:
    using DocumentFactory = std::function<std::unique_ptr<PluginsDocument>(K7PaintProject* project)>;
    // An empty factory restores the PluginsDoc one.
    static void setDocumentFactory(DocumentFactory factory);

    ProjectService();
    ~ProjectService() override;

    // The held document's store for the plug-in; null while no document is held.
    MemorySettings* pluginSettings(const QString& name, const NameChooser& chooser) const;
    PluginsDocument* document() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
