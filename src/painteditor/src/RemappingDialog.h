#pragma once

// The modal dialog in which the user pairs the project's texture sets with the materials of its current mesh:
// texture sets are dragged between the "Disabled Texture Sets" list and one slot per mesh material, disabled ones
// may be marked for removal, and every gesture is one step of the dialog's own undo stack. Nothing in the
// document changes before "Apply", which removes the marked sets and gives the others their new mesh material in
// one batch that no undo stack records, with the viewer's edition closed around it.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QDialog>
#include <QList>
#include <QVariant>
#include <memory>

namespace Qvx {

class AbstractArchive;
class ResourceScene;

// What the reassignment asks of the paint viewer: its mesh scene, and its edition closed before the texture sets
// change and opened again afterwards.
class RemappingEdition
{
public:
    virtual ~RemappingEdition() = default;
    virtual ResourceScene* sceneResource() const = 0;
    virtual void closeEdition() = 0;
    virtual void openEdition(AbstractArchive* archive, ResourceScene* scene, const Object& document) = 0;
};

// The edition of a paint viewer core, held guarded: once the core is gone it answers no scene and does nothing.
std::unique_ptr<RemappingEdition> viewerCoreEdition(QObject* viewerCore);

class RemappingDialog : public QDialog
{
    Q_OBJECT

public:
    // `materials`: every texture set of the document, in any order; `viewerCore`: the paint viewer core.
    RemappingDialog(ResourceScene* scene, QList<Object> materials, QObject* viewerCore, QWidget* parent);
    RemappingDialog(
        ResourceScene* scene, QList<Object> materials, std::unique_ptr<RemappingEdition> edition, QWidget* parent);
    ~RemappingDialog() override;
    RemappingDialog(const RemappingDialog&) = delete;
    RemappingDialog& operator=(const RemappingDialog&) = delete;

    // Only a running QDrag gives a drop its source; while set, a drag event without one takes this entry as its
    // source, so that synthesised drops behave as real ones. Null restores the default.
    static void setSourceOfSourcelessDrags(QObject* entry);

public slots:
    // Applies the final state to the document, then accepts.
    void on_btn_remap_clicked();
    void on_btn_cancel_clicked();

private:
    class Impl_;
    Impl_* impl_;
};

// Makes the texture-set list's "Reassign Texture Sets..." open this dialog.
void installRemappingDialog();

} // namespace Qvx
