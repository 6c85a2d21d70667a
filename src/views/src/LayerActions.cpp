#include "views/src/LayerActions.h"

#include "datautils/src/LayerPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "views/src/LayersStackView.h"
#include "views/src/ObjectMimeData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeySequence>
#include <map>

namespace Qvx {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::LayerActions", text);
}

// The panel's clipboard content, null for anything else.
const ObjectMimeData* clipboardContent()
{
    return qobject_cast<const ObjectMimeData*>(QApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

void putOnClipboard(const QVector<SelectionItem>& items, int flags)
{
    if (!items.isEmpty())
        QApplication::clipboard()->setMimeData(new ObjectMimeData(items, flags), QClipboard::Clipboard);
}

QString partWord(int part)
{
    return part == 1 ? tr("mask") : tr("content");
}

} // namespace

struct LayerActions::Impl_
{
    LayersStackView* panel = nullptr;
    std::map<int, QList<QAction*>> kinds;
    QAction* addLayer = nullptr;
    QAction* addGroup = nullptr;
    QAction* addFillLayer = nullptr;
    QAction* addPresetLayer = nullptr;
    QAction* duplicate = nullptr;
    QAction* remove = nullptr;
    QAction* group = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* pasteInstance = nullptr;
    QAction* copyPart = nullptr;
    QAction* pastePart = nullptr;

    // The one selected layer and its selected part; an invalid item otherwise.
    SelectionItem onlyLayer() const
    {
        const QVector<SelectionItem> items = panel->selectedItems();
        if (items.size() != 1 || !LayerPresenter(items.front().object).isValid())
            return SelectionItem();
        return items.front();
    }
    static bool hasPart(const SelectionItem& item)
    {
        const char* member = item.zone == 1 ? "maskActions" : "actions";
        return item.isValid() && item.object.findMember(member) && item.object.getObject(member).isValid();
    }
    bool canPasteInto(const SelectionItem& target, const ObjectMimeData* content) const
    {
        if (!target.isValid() || !content || !(content->flags() & ObjectMimeData::LayerPart)
            || content->items().size() != 1)
            return false;
        const SelectionItem& source = content->items().front();
        if (!source.isValid() || source.zone != target.zone)
            return false;
        if (target.zone == 0
            && LayerPresenter(source.object).layerType() != LayerPresenter(target.object).layerType())
            return false;
        return hasPart(target);
    }
};

LayerActions::LayerActions(LayersStackView* panel)
    : QObject(panel)
    , impl_(std::make_unique<Impl_>())
{
    impl_->panel = panel;
    const QList<int> onLayers { LayerContent, Folder, Instance, MultipleSelection, Generic };
    const auto make = [this](const char* text, const QList<QKeySequence>& keys, const QList<int>& kinds,
                          bool separatorAfter, auto&& run) {
        auto* action = new QAction(tr(text), this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, run);
        for (int kind : kinds)
            impl_->kinds[kind].push_back(action);
        if (separatorAfter) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            for (int kind : kinds)
                impl_->kinds[kind].push_back(separator);
        }
        return action;
    };
    impl_->addLayer = make("Add layer", { QKeySequence(QStringLiteral("Ctrl+Shift+N")) }, { ShortcutsOnly }, false,
        [this] { impl_->panel->addLayer(); });
    impl_->addGroup = make("Add group", { QKeySequence(QStringLiteral("Ctrl+Shift+G")) }, { ShortcutsOnly }, false,
        [this] { impl_->panel->addFolder(true); });
    impl_->addFillLayer = make("Add fill layer", { QKeySequence(QStringLiteral("Ctrl+Shift+F")) }, { ShortcutsOnly },
        false, [this] { impl_->panel->addFillLayer(); });
    // The preset picker is not offered yet: the action stays disabled.
    impl_->addPresetLayer = make("Add preset layer", {}, { ShortcutsOnly }, false, [] {});
    impl_->cut = make("Cut layer(s)", { QKeySequence(QStringLiteral("Ctrl+X")) }, onLayers, false,
        [this] { putOnClipboard(impl_->panel->cutSelection(), ObjectMimeData::Cut); });
    impl_->copy = make("Copy layer(s)", { QKeySequence(QStringLiteral("Ctrl+C")) }, onLayers, false,
        [this] { putOnClipboard(impl_->panel->copySelection(), ObjectMimeData::Copied); });
    impl_->paste = make("Paste layer(s)", { QKeySequence(QStringLiteral("Ctrl+V")) }, onLayers, false, [this] {
        const ObjectMimeData* content = clipboardContent();
        if (!content || (content->flags() & ObjectMimeData::LayerPart) || !content->isUsable())
            return;
        const QVector<SelectionItem> made = impl_->panel->pasteItems(content->items());
        impl_->panel->select(made, 2);
    });
    impl_->pasteInstance
        = make("Paste layer as instance", { QKeySequence(QStringLiteral("Ctrl+Shift+V")) }, onLayers, false, [this] {
              const ObjectMimeData* content = clipboardContent();
              if (!content || content->flags() != ObjectMimeData::Copied || content->items().size() != 1)
                  return;
              const SelectionItem made = impl_->panel->instantiateLayer(content->items().front());
              if (made.isValid())
                  impl_->panel->select({ made }, 2);
          });
    impl_->duplicate = make("Duplicate layer(s)", { QKeySequence(QStringLiteral("Ctrl+D")) }, onLayers, false, [this] {
        const QVector<SelectionItem> made = impl_->panel->duplicateSelection();
        impl_->panel->select(made, 2);
    });
    impl_->remove = make("Remove layer(s)", { QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) }, onLayers,
        false, [this] { impl_->panel->removeLayers(); });
    impl_->group = make("Group layer(s)", { QKeySequence(QStringLiteral("Ctrl+G")) }, onLayers, true,
        [this] { impl_->panel->groupLayers(); });
    impl_->copyPart
        = make("", { QKeySequence(QStringLiteral("Ctrl+Alt+C")) }, { LayerContent, LayerMask, Generic }, false, [this] {
              const SelectionItem only = impl_->onlyLayer();
              if (Impl_::hasPart(only))
                  putOnClipboard({ impl_->panel->copyLayerPart(only) }, ObjectMimeData::LayerPart);
          });
    impl_->pastePart
        = make("", { QKeySequence(QStringLiteral("Ctrl+Alt+V")) }, { LayerContent, LayerMask, Generic }, true, [this] {
              const SelectionItem only = impl_->onlyLayer();
              const ObjectMimeData* content = clipboardContent();
              if (!impl_->canPasteInto(only, content))
                  return;
              const SelectionItem made = impl_->panel->pasteLayerPart(only, content->items().front());
              impl_->panel->select({ made }, 2);
          });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &LayerActions::onClipboardDataChanged);
    for (const auto& entry : impl_->kinds)
        panel->addActions(entry.second);
    refresh();
}

LayerActions::~LayerActions() = default;

QList<QAction*> LayerActions::actions(int kind) const
{
    const auto found = impl_->kinds.find(kind);
    return found == impl_->kinds.end() ? QList<QAction*>() : found->second;
}

void LayerActions::refresh()
{
    const std::vector<Object>& selection = impl_->panel->selectedObjects();
    const bool onLayer = selectionFirstIsLayer(selection);
    for (QAction* action : { impl_->cut, impl_->copy, impl_->duplicate, impl_->remove, impl_->group })
        action->setEnabled(onLayer);
    impl_->addPresetLayer->setEnabled(false);

    // A content whose copies are gone, or that another project made, cannot be pasted here any more.
    const ObjectMimeData* content = clipboardContent();
    if (content) {
        const Object document = K7AppState::instance()->document();
        bool usable = content->isUsable();
        for (const SelectionItem& item : content->items())
            usable = usable && document.isValid() && item.object.context() == document.context();
        if (!usable) {
            QApplication::clipboard()->clear(QClipboard::Clipboard);
            content = nullptr;
        }
    }
    const bool pasteHere = selection.empty() || onLayer;
    const bool layers = content && !(content->flags() & ObjectMimeData::LayerPart);
    impl_->paste->setEnabled(pasteHere && layers);
    impl_->pasteInstance->setEnabled(
        pasteHere && content && content->flags() == ObjectMimeData::Copied && content->items().size() == 1);
    const SelectionItem only = impl_->onlyLayer();
    impl_->copyPart->setText(tr("Copy %1").arg(partWord(only.zone)));
    impl_->pastePart->setText(tr("Paste into %1").arg(partWord(only.zone)));
    impl_->copyPart->setEnabled(Impl_::hasPart(only));
    impl_->pastePart->setEnabled(impl_->canPasteInto(only, content));
}

void LayerActions::onClipboardDataChanged()
{
    refresh();
}

QAction* LayerActions::addLayerAction() const
{
    return impl_->addLayer;
}

QAction* LayerActions::addGroupAction() const
{
    return impl_->addGroup;
}

QAction* LayerActions::addFillLayerAction() const
{
    return impl_->addFillLayer;
}

QAction* LayerActions::addPresetLayerAction() const
{
    return impl_->addPresetLayer;
}

QAction* LayerActions::removeLayersAction() const
{
    return impl_->remove;
}

QAction* LayerActions::duplicateLayersAction() const
{
    return impl_->duplicate;
}

QAction* LayerActions::groupLayersAction() const
{
    return impl_->group;
}

} // namespace Qvx
