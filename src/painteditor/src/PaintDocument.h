#pragma once

#include "data/src/Object.h"
#include "k7applicationstate/src/IProjectDocument.h"

#include <QString>
#include <functional>
#include <memory>

namespace Qvx {

class AbstractArchive;
class DataContext;
class K7PaintProject;
struct ProjectSettings;

// The painting of a project: the data context that holds its DataDocument tree (texture sets, stacks,
// layers, effects, sources) and, beside that tree, the default material every new texture set is cloned
// from. It reads itself from the project's archive when made (upgrading older data, with a notice to the
// user), writes "paint/document.bin" and "paint/default_material.bin" when the project is saved, writes a
// reduced copy into templates, and reports its modification state through the project's undo stack.
//
// Main thread only: made by the paint editor when a project opens, saved from the project's save sequence.
class PaintDocument : public IProjectDocument
{
public:
    using SaveCallback = std::function<void(AbstractArchive* target, const Object& root)>;

    static const QString DocumentEntry; // "paint/document.bin"
    static const QString DefaultMaterialEntry; // "paint/default_material.bin"

    // Loads everything; unreadable data is logged or shown, never thrown (the context then has no root).
    explicit PaintDocument(K7PaintProject* project);
    // Unregisters from the project; every handle into the data context becomes null.
    ~PaintDocument() override;

    DataContext* dataContext() const;
    const Object& defaultMaterial() const;

    // A detached clone of the default material in this document's context, bound to the scene material.
    Object createMaterialFromDefault(quint64 sceneMaterialUid, const QByteArray& sceneMaterialName) const;
    // Called after both entries are written by a full or incremental save; an empty callable removes it.
    void setSaveCallback(SaveCallback callback);

    // The settings a stored project or template was made with: the default texture resolution, the normal
    // map's coordinate system and the tangent-space mode. Fields of unreadable entries keep their values.
    static void loadProjectSettings(const AbstractArchive& archive, ProjectSettings* settings);

    QString documentName() const override;
    int isModified() const override;
    // Throws save_document_error when the document could not be loaded (it would replace the stored
    // painting with nothing) or an entry cannot be written; the stored URLs are absolute again on return.
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    // The default material carries the edited texture set's stack channels, resolution and shader; the
    // document keeps only the project's normal-map and tangent-space conventions.
    void saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object& material) override;
    void markSaved(AbstractArchive* archive) override;

private:
    void load();
    void createEmptyDocument();
    void applySettings();
    void setUpDefaultMaterial();
    void makeUrlsAbsolute() const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
