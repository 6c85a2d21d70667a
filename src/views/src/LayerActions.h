#pragma once

#include <QList>
#include <QObject>
#include <memory>

class QAction;

namespace Qvx {

class LayersStackView;

// The commands of one layer stack panel: its tool-button targets, its context-menu entries by kind and its
// keyboard shortcuts, live while the focus is inside the panel. What is enabled follows the panel selection and
// the clipboard (refresh). GUI thread only.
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

    QList<QAction*> actions(int kind) const;
    // Enabled states for the panel's current selection and the clipboard.
    void refresh();
    void updateActions() { refresh(); }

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
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
