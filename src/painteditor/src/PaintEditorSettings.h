#pragma once

// The "Viewers state" project document: the paint editor's viewers (cameras and view settings) kept inside each
// project as "editor/state.ini", a Qt data stream of a settings map (not an INI file despite the name). Every
// save writes it, but it never makes the project count as modified (state 2). The viewer core fills the map on
// capture and reads it on restore, through the two hooks; without them the map stays as loaded.
//
// Made once by the paint editor and registered with every project that opens. Main thread only.
#include "k7applicationstate/src/IProjectDocument.h"
#include "utils/src/MemorySettings.h"

#include <functional>

namespace Qvx {

class K7PaintProject;
class PaintViewerCore;

class PaintEditorSettings : public IProjectDocument
{
public:
    static const QString Entry; // "editor/state.ini"

    using Capture = std::function<void(MemorySettings& state)>;
    using Restore = std::function<void(const MemorySettings& state)>;

    explicit PaintEditorSettings(PaintViewerCore* core);
    ~PaintEditorSettings() override;

    void setHooks(Capture capture, Restore restore);

    // Registers with the project, reads the entry (or clears the state without one) and restores the viewers.
    void load(K7PaintProject* project);
    const MemorySettings& state() const;

    QString documentName() const override;
    int isModified() const override;
    // Throws save_document_error when the entry cannot be written.
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    // Throws relocate_document_error when the archive has no entry.
    void markSaved(AbstractArchive* archive) override;

private:
    MemorySettings capture() const;

    PaintViewerCore* core_;
    MemorySettings state_;
    Capture capture_;
    Restore restore_;
};

} // namespace Qvx
