/*
 * Adds instances of one layer to other stacks picked by the user. instantiateAcrossTextureSets has
 * stacksSelectorModelFor prepare the rows, which asks updatedInstancesInfo and
 * stacksHoldingInstances which stacks are served already, then runs the dialog and turns the
 * chosen ids back into stacks. The edit follows in one macro and in a fixed order: detach the
 * layer's links if it has no instances yet, append the instances, restore links. The instances
 * information is the single object held by the application state, shared by these steps and not
 * owned here.
 */
#include "views/src/LayerInstancing.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/LayerInstance.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/InstancesInfo.h"
#include "views/src/AnchorReferences.h"
#include "views/src/ModalRunner.h"
#include "views/src/StacksSelector.h"
#include "views/src/StacksSelectorModel.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace Qvx {

// The pointer refers to the application state's own object, so the caller must not delete it. It
// describes the document as of this call; after later edits it has to be asked for again.
PaintData::InstancesInfo* updatedInstancesInfo(const Object& anywhere)
{
    const Object document = findAncestor(anywhere, [](const Object& o) { return o.is<PaintData::DataDocument>(); });
    auto* data = document.isValid() ? document.as<PaintData::DataDocument>() : nullptr;
    if (!data)
        return nullptr;
    PaintData::InstancesInfo& info = K7AppState::instance()->instancesInfo();
    info.update(*data);
    return &info;
}

QSet<Object> stacksHoldingInstances(const Object& layer, const PaintData::InstancesInfo& info)
{
    QSet<Object> stacks;
    const auto* base = layer.isValid() ? layer.as<PaintData::DataLayerBase>() : nullptr;
    // A null layer and one without instances both end here with an empty set. The information is
    // taken as given, so the caller must have updated it.
    if (!base || !info.isSource(*base))
        return stacks;
    info.forEachInstanceOf(*base, [&](const PaintData::DataLayerInstance& instance) {
        const Object found = layer.context()->findObject(instance.uid);
        const Object stack = found.isValid() ? MaterialStackPresenter::findStack(found) : Object();
        if (stack.isValid())
            stacks.insert(stack);
    });
    return stacks;
}

std::unique_ptr<StacksSelectorModel> stacksSelectorModelFor(const QList<Object>& textureSets, const Object& layer)
{
    auto model = std::make_unique<StacksSelectorModel>();
    const Object source = MaterialStackPresenter::findStack(layer);
    // Without a source stack the mask is 0, so no stack can lack a channel and none is marked as
    // mismatched.
    const int sourceChannels = source.isValid() ? MaterialStackPresenter(source).channelTypes() : 0;
    const PaintData::InstancesInfo* info = updatedInstancesInfo(layer);
    const QSet<Object> instanced = info ? stacksHoldingInstances(layer, *info) : QSet<Object>();
    const Object edited = K7AppState::instance()->editedStack();
    const auto entryOf = [&](const Object& stack, const QString& text) {
        StacksSelectorModel::StackEntry entry;
        const bool isSource = stack == source;
        // The masks are compared bit by bit. Source 0111 and target 0101 give 0111 & ~0101 = 0010,
        // so one channel is lacking and the stack is a mismatch. Extra channels in the target do
        // not count: source 0101 and target 0111 give 0.
        entry.mismatch = !isSource && (sourceChannels & ~MaterialStackPresenter(stack).channelTypes()) != 0;
        entry.checked = !isSource && !instanced.contains(stack) && !entry.mismatch;
        entry.text = stack == edited ? QCoreApplication::translate("QObject", "%1 (source)").arg(text) : text;
        // The row carries the uid and not the object, so a stack that disappears while the dialog
        // is open can be noticed afterwards.
        entry.id = QVariant::fromValue<quint64>(stack.uid());
        return entry;
    };
    for (const Object& textureSet : textureSets) {
        const MaterialPresenter presenter(textureSet);
        const QString description = presenter.description();
        const QString name = description.isEmpty()
            ? presenter.sceneMaterialName()
            : QCoreApplication::translate("QObject", "%1 - %2").arg(presenter.sceneMaterialName(), description);
        const QList<Object> stacks = presenter.stacks();
        // A texture set "Body" with one unlabelled stack becomes a single row "Body". With the
        // stacks "Base" and "Detail" it becomes a heading "Body" with two rows below, and with no
        // stack it gets no row.
        if (stacks.size() == 1 && MaterialStackPresenter(stacks.front()).label().isEmpty()) {
            model->addStack(entryOf(stacks.front(), name), nullptr);
        } else if (!stacks.isEmpty()) {
            QStandardItem* row = model->addTextureSet(name);
            for (const Object& stack : stacks)
                model->addStack(entryOf(stack, MaterialStackPresenter(stack).label()), row);
        }
    }
    return model;
}

void instantiateAcrossTextureSets(const QList<Object>& textureSets, const Object& layer)
{
    if (textureSets.isEmpty() || !layer.isValid())
        return;
    // Declared outside the dialog's block because the dialog works on a plain pointer to it; the
    // model must outlive the dialog.
    const std::unique_ptr<StacksSelectorModel> model = stacksSelectorModelFor(textureSets, layer);
    QList<Object> targets;
    {
        K7GuiApplication_* application = K7GuiApplication_::instance();
        StacksSelector dialog(model.get(), application ? application->mainWidget() : nullptr);
        if (ModalRunner::instance().execDialog(dialog) != QDialog::Accepted)
            return;
        for (const QVariant& id : dialog.selectedStacks()) {
            // Looked up again by uid, since the document may have changed while the dialog was
            // open; stacks no longer found are passed over.
            const Object stack = layer.context()->findObject(id.value<quint64>());
            if (stack.isValid())
                targets << stack;
        }
    }
    // The dialog's nested loop may have let the layer go.
    if (targets.isEmpty() || !layer.isValid())
        return;
    // Updated a second time, as the dialog's event loop may have let edits through since the rows
    // were made.
    PaintData::InstancesInfo* info = updatedInstancesInfo(layer);
    DataModifier modifier(K7AppState::instance()->undoStack());
    modifier.startImmediateMacro(
        QCoreApplication::translate("Qvx::LayerActions", "Instantiate layer"), layer.context());
    // Closes the macro on every way out, exceptions included, so that the undo stack is not left
    // with an open step.
    auto close = qScopeGuard([&modifier] { modifier.endMacro(); });
    const auto* base = layer.as<PaintData::DataLayerBase>();
    DetachedLinks links;
    // An instance elsewhere cannot follow anchors outside the layer: break those links once, on the first
    // instancing; later ones find them broken already.
    if (info && base && !info->isSource(*base))
        links = detachLayerLinks(layer, &modifier);
    // Each target gets an instance object of its own, created inside the loop.
    for (const Object& target : targets)
        modifier.addObject(target.getObject("stack"), QStringLiteral("items"), -1, createInstanceLayer(layer));
    // Links come back only after the instances are in place, and inside the same macro, so one
    // undo takes back the whole operation. If the layer had instances before, nothing was detached
    // and this is skipped.
    if (info && (!links.inward.empty() || !links.outward.empty() || !links.broken.empty())) {
        DataGraphHolder holder;
        restoreLinks(links, &modifier, holder, *info);
    }
}

} // namespace Qvx
