#pragma once

#include "k7applicationstate/src/IProjectDocument.h"
#include "k7script/src/PluginsDocument.h"

#include <QSet>
#include <QString>
#include <memory>

namespace Qvx {

class K7PaintProject;
class MemorySettings;

// The plug-ins' settings inside the project file: one store per plug-in under "plugins/<name>/.metadata"
// and their list in "plugins/plugins.toc". A store is read on its plug-in's first use; a save rewrites only
// the stores that changed and, when the project moves to another file, copies the others byte for byte, so
// the data of plug-ins not running this session survives. Plug-in data stays out of templates.
//
// Main thread only.
class PluginsDoc : public IProjectDocument, public PluginsDocument
{
public:
    // "plugins/plugins.toc".
    static QString tableOfContentsPath();
    // "plugins/<name>/.metadata".
    static QString storePath(const QString& pluginName);

    // Reads the table of contents of the project's archive and registers with the project.
    explicit PluginsDoc(K7PaintProject* project);
    ~PluginsDoc() override;

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void markSaved(AbstractArchive* archive) override;

    // The store of `name`, loaded on first use; with nothing stored under `name`, `chooser` may pick a stored
    // plug-in whose data the store starts from. Later changes are saved under `name`.
    MemorySettings& settings(const QString& name, const NameChooser& chooser = {});
    MemorySettings* pluginSettings(const QString& name, const NameChooser& chooser) override;

    // The entry paths listed in the table of contents and those written since.
    QSet<QString> index() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
