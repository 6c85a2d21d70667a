/*
 * Moves the viewers' state between the two hooks and one archive entry. load reads the entry into
 * state_ and hands it to the restore hook, so the hooks have to be set before it. save writes a
 * new capture and leaves state_ alone; markSaved is what brings state_ up to date.
 */
#include "painteditor/src/PaintEditorSettings.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "k7applicationstate/src/ProjectEntry.h"

#include <QCoreApplication>

namespace Qvx {

const QString PaintEditorSettings::Entry = QStringLiteral("editor/state.ini");

PaintEditorSettings::PaintEditorSettings(PaintViewerCore* core)
    : core_(core)
{
}

PaintEditorSettings::~PaintEditorSettings() = default;

void PaintEditorSettings::setHooks(Capture capture, Restore restore)
{
    capture_ = std::move(capture);
    restore_ = std::move(restore);
}

// Fills a new map rather than state_, so a setting the hook no longer writes does not linger from
// an earlier load.
MemorySettings PaintEditorSettings::capture() const
{
    MemorySettings fresh;
    if (capture_)
        capture_(fresh);
    return fresh;
}

void PaintEditorSettings::load(K7PaintProject* project)
{
    if (!project)
        return;
    project->addDocument(this);
    // A project saved before the entry existed must not inherit the previous project's viewers.
    state_.clear();
    const AbstractArchive* archive = project->archive();
    if (archive && archive->exists(QUrl(Entry))) {
        ArchiveDevice device(archive, QUrl(Entry), QIODevice::ReadOnly);
        // A failed read ends with an empty map, the same as a project without the entry.
        if (!device.isOpen() || !state_.load(device.device()))
            state_.clear();
    }
    // Runs for an empty state too, so the hook also hears of a project that has none.
    if (restore_)
        restore_(state_);
}

const MemorySettings& PaintEditorSettings::state() const
{
    return state_;
}

QString PaintEditorSettings::documentName() const
{
    return QCoreApplication::translate("PaintEditorSettings", "Viewers state");
}

int PaintEditorSettings::isModified() const
{
    return ModifiedSilently;
}

void PaintEditorSettings::save(const AbstractArchive*, AbstractArchive* destination)
{
    const MemorySettings fresh = capture();
    ProjectEntry entry = createEntry(destination, Entry);
    // A failed write throws before commit is reached.
    if (!fresh.save(entry.device()))
        throw save_document_error(QStringLiteral("Failed to write '%1'").arg(Entry));
    entry.commit();
}

void PaintEditorSettings::markSaved(AbstractArchive* archive)
{
    // Called for its throw on a missing entry, before state_ changes.
    findEntry(archive, Entry);
    state_ = capture();
}

} // namespace Qvx
