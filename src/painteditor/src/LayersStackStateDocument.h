#pragma once

#include "data/src/Object.h"
#include "k7applicationstate/src/IProjectDocument.h"

#include <QObject>
#include <cstdint>
#include <memory>

namespace Qvx {

class DataContext;
class K7PaintProject;

// The project document that remembers, per layer stack, what the layer-stack panel showed when the stack was
// last edited (Qvx::StackStateData). Saved in the project file as "editor/layersstackstate.bin" but not part
// of the painting: no undo history, no template entry; it is modified when its content hash differs from the
// one of the last load or save.
//
// Main thread only; requestedStateUptoDate() is emitted and handled synchronously.
class LayersStackStateDocument : public QObject, public IProjectDocument
{
    Q_OBJECT

public:
    static const QString Entry; // "editor/layersstackstate.bin"

    explicit LayersStackStateDocument(K7PaintProject* project);
    ~LayersStackStateDocument() override;

    DataContext* dataContext() const;
    // The state of `stack` (a DataMaterialStack), appended to the root on first request, without undo.
    // DataException "DataPrimitive: type mismatch" when a stored "stackUid" is not a UInt64.
    Object stackState(const Object& stack);
    // The content hash of the whole tree, uids included.
    uint64_t contentHash() const;

    QString documentName() const override;
    int isModified() const override;
    // Emits requestedStateUptoDate() first, so the panel can write the shown stack's state.
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void markSaved(AbstractArchive* archive) override;

signals:
    void requestedStateUptoDate();

private:
    void load(const AbstractArchive* archive);
    void createEmptyRoot();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
