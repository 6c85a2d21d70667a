#pragma once

#include "k7applicationstate/src/IProjectDocument.h"
#include "resources/src/Owner.h"

#include <QString>

namespace Qvx {

class ResourceScene;

// The project's mesh as a project document: the scene resource, stored as "paint/scene.assbin".
class SceneDoc : public IProjectDocument
{
public:
    enum State : int
    {
        Saved = 0,
        NewOrReplaced = 1,
        LoadedFromProject = 2,
    };

    static const QString& entryName(); // "paint/scene.assbin"
    static const QString& legacyEntryName(); // "paint/scene.dae", only read

    explicit SceneDoc(Owner<ResourceScene> scene);
    ~SceneDoc() override;

    QString documentName() const override;
    int isModified() const override;
    // Writes the scene; without one, carries the stored scene entry of the source over, if any.
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void markSaved(AbstractArchive* archive) override;

    ResourceScene* scene() const;
    // Takes `scene` in place of the held one, which comes back.
    Owner<ResourceScene> replaceScene(Owner<ResourceScene> scene);
    int state() const { return state_; }
    void setState(int state) { state_ = state; }

private:
    Owner<ResourceScene> scene_;
    int state_ = LoadedFromProject;
};

} // namespace Qvx
