/*
 * Swaps a preset's content with the one the command holds. Each run reads the present content
 * under a read lock, has the agent write the held one, then keeps what it read for the next run.
 * Undo is therefore the same swap, followed by a request to select the preset.
 */
#include "shelf/src/UpdatePresetCommand.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceLockGuard.h"
#include "shelfagent/src/IShelfAgent.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>

namespace Qvx {

namespace {
const QString kChannel = QStringLiteral("Shelf");
} // namespace

UpdatePresetCommand::UpdatePresetCommand(ResourcePreset* preset, Object content)
    : content_(std::move(content))
{
    // Without a self reference the weak pointer stays empty, and redo() and undo() then return
    // early.
    if (preset && preset->hasSelfReference())
        preset_ = preset->selfReference();
    setText(QCoreApplication::translate("ResourceActions", "preset %1 updated.")
                .arg(QStringLiteral("<i>%1</i>").arg(preset ? preset->label() : QString())));
}

UpdatePresetCommand::~UpdatePresetCommand()
{
    // The content handle goes before the context it may live in.
    content_ = Object();
}

void UpdatePresetCommand::redo()
{
    LockedRef<AbstractResource> locked = preset_.lock();
    auto* preset = dynamic_cast<ResourcePreset*>(locked.get());
    if (!preset)
        return;
    std::unique_ptr<DataContext> created;
    Object previous;
    try {
        // The lock ends with the try block, before the agent is asked to write the preset.
        ResourceLockGuard guard(ResourceLockGuard::Read, preset);
        previous = DataPreset::instantiate(*preset, nullptr, created);
    } catch (const DataException& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
        return;
    }
    if (previous.isNull()) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << "the preset's content cannot be read";
        return;
    }
    if (IShelfAgent* agent = shelfAgent())
        agent->updatePreset(preset, content_);
    // The old content is let go before the context it may live in is replaced.
    content_ = previous;
    contentContext_ = std::move(created);
}

void UpdatePresetCommand::undo()
{
    // With A in the preset and B held, redo leaves B and A; running it again restores A and B.
    redo();
    LockedRef<AbstractResource> locked = preset_.lock();
    if (!locked)
        return;
    if (K7AppState* state = K7AppState::instance()) {
        SelectResourcesEvent select(locked.get());
        state->postEvent(&select);
    }
}

} // namespace Qvx
