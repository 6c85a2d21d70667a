/*
 * Declares the list model, the solo behaviour and the class that joins them behind the view. The
 * model holds the rows and handles roles and toggles, but leaves visibility to pure virtual
 * methods, which Impl_ implements on the viewer core's mask. Impl_ also owns the solo behaviour
 * and lends it the uid list and the button whose icon shows the mode.
 */
#pragma once

// The insides of the texture-set list: its model (which is also the list's row maker) and the solo behaviour. Only TextureSetsView.cpp and its tests include this.
#include "data/src/Object.h"
#include "k7widgets/src/ListViewModel.h"
#include "painteditor/src/TextureSetsView.h"

#include <QList>
#include <QPointer>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

namespace Qvx {

class ListView;

// The rows (one texture set each, document order) and the value the last visibility click gave.
class TextureSetListModel : public ListViewModel, public ListViewItemDelegate
{
    Q_OBJECT

public:
    using ListViewModel::ListViewModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    virtual void setupItemWidget(QWidget* widget, const QModelIndex& index) = 0;
    virtual void setTextureSetVisible(const Object& textureSet, bool visible) = 0;
    virtual bool isTextureSetVisible(const Object& textureSet) const = 0;

    void initWidget(QWidget* widget, const QModelIndex& index) override { setupItemWidget(widget, index); }
    void beginEnabledToggle(const QModelIndex& index) override;
    void applyEnabledToggle(const QModelIndex& index) override;
    void endEnabledToggle() override { }

    int rowOf(const Object& textureSet) const;

    std::vector<Object> rows;
    bool dragValue = false;
};

// Isolates the edited texture set in the mask and moves along when another one is edited, until
// solo is left or the mask is changed from elsewhere.
class SoloBehaviour : public QObject
{
    Q_OBJECT

public:
    SoloBehaviour(PaintViewerCore* core, const QList<quint64>* materialUids, QToolButton* button);

    bool isSoloActive() const { return soloActive_; }

public slots:
    void onSoloActivated();
    void onSoloDeactivated();
    void onMaterialsMaskUpdated();

private:
    void setSoloActive(bool active);

    // Turns null when the core is destroyed, so it is tested before use.
    QPointer<PaintViewerCore> core_;
    // The uids that were shown when solo began; empty outside solo.
    QList<quint64> savedVisible_;
    // Borrowed from Impl_, which refills the list on reload.
    const QList<quint64>* materialUids_ = nullptr;
    // False while solo itself writes the mask, so that it does not take its own changes for
    // someone else's.
    bool enabled_ = true;
    bool soloActive_ = false;
    QToolButton* button_ = nullptr;
};

class TextureSetsView::Impl_ : public TextureSetListModel
{
    Q_OBJECT

public:
    Impl_(TextureSetsView* view, PaintViewerCore* core);
    ~Impl_() override;

    QWidget* createWidget(const QModelIndex& index) override;
    void setupItemWidget(QWidget* widget, const QModelIndex& index) override;
    void setTextureSetVisible(const Object& textureSet, bool visible) override;
    bool isTextureSetVisible(const Object& textureSet) const override;
    void itemClicked(QWidget* widget, const QMouseEvent* event, int state) override;

    void reload(const Object& root);
    void clear();
    void updateEnablement();
    void reassignTextureSets();

    QToolButton* visibilityButton = nullptr;
    QToolButton* settings = nullptr;
    ListView* listView = nullptr;
    TextureSetsView* view = nullptr;
    QPointer<PaintViewerCore> core;
    std::unique_ptr<SoloBehaviour> solo;
    // Holds the used sets only, unlike rows.
    QList<quint64> materialUids;
    QMenu* settingsMenu = nullptr;
    QActionGroup* descriptionGroup = nullptr;
    // Kept for rows made after the choice; 0 matches the action checked at the start.
    int descriptionMode = 0;
    QPointer<QAction> reassignAction;
    QAction* soloAction = nullptr;
    QAction* regularModeAction = nullptr;
    QAction* focusModeAction = nullptr;
    // Names by uid from the mesh scene, read when a row is created.
    QMap<uint64_t, QString> sceneMaterialNames;

public slots:
    void onSelectedMaterialsChanged();
    void onMaterialsMaskUpdated();
    void onTextureSetVisibilityChanged(QVXUInt64 matUID, bool visible);
    void onMaterialStackSelected(const Qvx::Object& materialStack, const QMouseEvent* evt);
    void onAllClicked();
    void onHideAllClicked();
    void onInvertClicked();
    void onUIModeChanged();
    void onChangeVisibilityMode(int mode);
    void onListSelectionChanged(const std::vector<QWidget*>& selection);
};

} // namespace Qvx
