/*
 * Locks the weak preset reference anew in redo() and undo(), casts it to T and passes it to the
 * shelf agent set at that moment; a missing preset or agent counts as failure. QUndoStack calls
 * redo() on push, so the deletion happens there and not in the constructor.
 */
#include "shelf/src/DeletePresetCommand.h"

#include "datapreset/src/DataPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "shelfagent/src/IShelfAgent.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>

namespace Qvx {

template <typename T> DeletePresetCommand<T>::DeletePresetCommand(T* preset)
{
    // Without a self reference preset_ stays empty, and the first redo() makes the command
    // obsolete.
    if (preset && preset->hasSelfReference())
        preset_ = preset->selfReference();
    setText(QCoreApplication::translate("ResourceActions", "preset %1 deleted.")
                .arg(QStringLiteral("<i>%1</i>").arg(preset ? preset->label() : QString())));
}

template <typename T> DeletePresetCommand<T>::~DeletePresetCommand() = default;

template <typename T> void DeletePresetCommand<T>::redo()
{
    LockedRef<AbstractResource> locked = preset_.lock();
    auto* preset = dynamic_cast<T*>(locked.get());
    IShelfAgent* agent = shelfAgent();
    const bool deleted = preset && agent && agent->deletePreset(preset);
    // A redo that fails later leaves the command on the stack.
    if (!done_ && !deleted)
        setObsolete(true);
    done_ = true;
}

template <typename T> void DeletePresetCommand<T>::undo()
{
    LockedRef<AbstractResource> locked = preset_.lock();
    auto* preset = dynamic_cast<T*>(locked.get());
    IShelfAgent* agent = shelfAgent();
    if (!preset || !agent || !agent->restorePreset(preset))
        return;
    if (K7AppState* state = K7AppState::instance()) {
        SelectResourcesEvent select(preset);
        state->postEvent(&select);
    }
}

template class DeletePresetCommand<DataPreset>;
template class DeletePresetCommand<ResourcePreset>;

} // namespace Qvx
