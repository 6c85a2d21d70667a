#pragma once

// The project document that keeps the camera settings in the project entry "editor/camera.ini" (the versioned
// binary form of CameraSerializer, despite the suffix). It owns the data context of the settings; after
// construction that context always exists and its root is a CameraSettingsData: a load that fails leaves the
// default content and never stops the project from opening.
//
// Modified when the content hash of the root, uids left out, differs from the one of the load or of the last
// markSaved; created content has no saved hash, so it counts as modified until it is first saved. Main thread
// only, like the project.

#include "k7applicationstate/src/IProjectDocument.h"

#include <QCoreApplication>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>

namespace Qvx {

class DataContext;
class K7PaintProject;

// "Camera Plugin".
const QString& cameraPluginChannel();

class CameraSettingsDocument : public IProjectDocument
{
    Q_DECLARE_TR_FUNCTIONS(CameraSettingsDocument)

public:
    static const QString Entry; // "editor/camera.ini"

    // How the document got its content; set once, by the constructor.
    enum class State : int32_t
    {
        None = 0, // no document
        Default = 1, // no camera entry, or reading it failed
        Loaded = 2, // decoded from the project's entry
        Migrated = 3, // default content filled by the migration callback
    };

    // Fills the default content of a project without cameras from settings of an older layout.
    using MigrationCallback = std::function<void(const Object& root)>;

    // Loads the project's entry when it exists, else makes the default content (then calling `migrate` once
    // with the root, when given); registers the document and its context with the project (when given).
    explicit CameraSettingsDocument(K7PaintProject* project, MigrationCallback migrate = {});
    ~CameraSettingsDocument() override;

    State state() const;
    DataContext* dataContext() const;
    uint64_t contentHash() const;

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    // Keeps the project's own camera, drops the scene cameras and selects the own camera.
    void saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object& material) override;
    void markSaved(AbstractArchive* archive) override;

    // Decodes stored settings into a new context; null, with the reason logged, when they cannot be read.
    static std::unique_ptr<DataContext> load(std::istream& in);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
