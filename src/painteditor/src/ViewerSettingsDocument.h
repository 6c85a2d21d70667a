#pragma once

// The project document that keeps the display settings of the viewers (a ViewerSettingsData tree) in the
// project entry "editor/viewersettings.ini", in the versioned binary form of ViewerSettingsSerializer despite
// the suffix. Projects saved before the entry existed kept the same bytes under "viewer/data" of the paint
// editor's state settings: that key is read when the entry is absent and never written. A project whose
// settings cannot be read opens with the default settings.
//
// Modified when the content hash of the tree, uids left out, differs from the one of the construction or of
// the last markSaved. No undo history of its own: the display-settings dock edits the tree directly.
//
// Main thread only, like the project.
#include "data/src/Object.h"
#include "k7applicationstate/src/IProjectDocument.h"

#include <QCoreApplication>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx {

class DataContext;
class K7PaintProject;
class MemorySettings;
class ViewerSettingsSerializerContext;

// The log channel of the display settings and their document, "Viewer settings".
const QString& viewerSettingsChannel();

class ViewerSettingsDocument : public IProjectDocument
{
    Q_DECLARE_TR_FUNCTIONS(ViewerSettingsDocument)

public:
    static const QString Entry; // "editor/viewersettings.ini"
    static const QString LegacyKey; // "viewer/data"

    // Runs on the root object of the project's camera document after the camera document's own load.
    using CameraInitializer = std::function<void(const Object& cameraRoot)>;
    // What the camera module does when a viewer settings document is made: (re)create the project's camera
    // document, running the initializer (empty when there is none) on it. Without a camera module nothing
    // happens.
    using CameraDocumentReset = std::function<void(K7PaintProject* project, const CameraInitializer& initializer)>;
    static void setCameraDocumentReset(CameraDocumentReset reset);

    // The viewer camera of old settings onto the camera root's "defaultCamera" (a CameraTransformationData):
    // the focal length of the stored vertical field of view on a 15.5448 film, the focus distance and the
    // aperture. "Null object access is invalid." or "Bad typed access : invalid type" when the root holds none.
    static CameraInitializer legacyCameraInitializer(const ViewerSettingsSerializerContext& context);

    // Loads the settings (see above), registers the document and its data context with the project, converts
    // the stored resource URLs for use and records the saved hash. `stateSettings` may be null.
    ViewerSettingsDocument(K7PaintProject* project, const MemorySettings* stateSettings);
    // Leaves the project first.
    ~ViewerSettingsDocument() override;

    DataContext* dataContext() const;
    Object root() const;
    // The content hash of the tree without the members matching "*/uid"; 0 without a root.
    uint64_t contentHash() const;

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    // Writes a converted copy of the tree; the live tree is left alone. Resources referenced by the stored
    // URLs are collected into `resources` when given. Save errors propagate.
    void saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object& material) override;
    // relocate_document_error when the archive has no entry.
    void markSaved(AbstractArchive* archive) override;

private:
    void load(std::istream& in, ViewerSettingsSerializerContext& context);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
