#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class QAction;

namespace Qvx {

class LayersStackView;

// The commands of one layer stack panel: its tool-button targets, its context-menu entries by kind and its
// keyboard shortcuts, live while the focus is inside the panel. The actions are made once; each update disables
// them all, drops their connections and binds again those the panel's selection and the clipboard allow, with
// the objects of that moment captured. GUI thread only.
class LayerActions : public QObject
{
    Q_OBJECT

public:
    // The kinds a menu lists; the panel and its rows pass them as integers.
    enum MenuRole
    {
        ShortcutsOnly = 0,
        EffectToolButton = 1,
        EffectRow = 2,
        LayerContent = 4,
        MaskToolButton = 8,
        LayerMask = 16,
        Folder = 32,
        Instance = 64,
        MultipleSelection = 128,
        Generic = 256,
    };

    explicit LayerActions(LayersStackView* panel);
    ~LayerActions() override;

    // The actions listed under a kind, separators included; empty for a kind never registered.
    QList<QAction*> actions(int kind) const;
    // Enabled states and targets for the panel's current selection and the clipboard.
    void updateActions();
    void refresh() { updateActions(); }
    // Empties the system clipboard when it holds panel content whose objects are gone.
    void dropStaleClipboard();
    // Connects the action to `run` until the next update, and enables it. A data error raised by `run` is logged
    // on "Layer actions".
    void bindTriggered(QAction* action, std::function<void()> run);
    void bindToggled(QAction* action, std::function<void(bool)> run);
    // "mask" or "content", translated.
    static QString stackZoneName(bool mask);

    QAction* addLayerAction() const;
    QAction* addGroupAction() const;
    QAction* addFillLayerAction() const;
    QAction* addPresetLayerAction() const;
    QAction* removeLayersAction() const;
    QAction* duplicateLayersAction() const;
    QAction* groupLayersAction() const;

public slots:
    void onClipboardDataChanged();

private:
    void registerAction(QAction* action, const QList<int>& kinds);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The object is a uniform colour source (DataSourceUniform); false for null.
bool isUniformSource(const Object& object);

} // namespace Qvx
