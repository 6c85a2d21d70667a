/*
 * Builds the 3D and texture viewers, places them in a splitter, and switches between showing both,
 * one alone, or both with their places exchanged. Choices made in the selector arrive as ids in
 * onNewViewersLayoutSelected, which shows the views and remembers the layout in Impl_::current.
 * Leaving edition mode shows the 3D view alone without touching that remembered layout, so
 * returning can select it again. The swapped order and the last layout are kept in QSettings, the
 * first written on a swap and the second on destruction.
 */
#include "painteditor/src/ViewersLayoutManager.h"

#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "painteditor/src/EngineStatusMonitor.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>

namespace Qvx {

// Both names are keys in the user's stored settings; after a rename the saved choice would read as
// its default.
const char* const ViewersLayoutManager::kSwappedKey = "SwappedLayoutState";
const char* const ViewersLayoutManager::kLastLayoutKey = "LastViewersLayout";

namespace {

// swappedText and swappedIcon may be null: the row then keeps its normal text or icon when the
// views are swapped.
struct LayoutRow
{
    int id;
    const char* objectName;
    const char* text;
    const char* swappedText;
    const char* shortcut;
    const char* icon;
    const char* swappedIcon;
};

// In menu order; a separator goes before the swap.
const LayoutRow kLayouts[] = {
    { ViewersLayoutManager::LayoutSplit, "LayoutSplit", QT_TRANSLATE_NOOP("PaintEditor", "3D/2D"),
        QT_TRANSLATE_NOOP("PaintEditor", "2D/3D"), "F1", "style:painteditor/icons/tool_3d2d.svg",
        "style:painteditor/icons/tool_2d3d.svg" },
    { ViewersLayoutManager::Layout3DOnly, "Layout3DOnly", QT_TRANSLATE_NOOP("PaintEditor", "3D only"), nullptr, "F2",
        "style:painteditor/icons/tool_3d.svg", nullptr },
    { ViewersLayoutManager::Layout2DOnly, "Layout2DOnly", QT_TRANSLATE_NOOP("PaintEditor", "2D only"), nullptr, "F3",
        "style:painteditor/icons/tool_2d.svg", nullptr },
    { ViewersLayoutManager::LayoutSwap, "LayoutSwap", QT_TRANSLATE_NOOP("PaintEditor", "Swap 3D/2D"),
        QT_TRANSLATE_NOOP("PaintEditor", "Swap 2D/3D"), "F4", "style:painteditor/icons/tool_flip_3d2d.svg",
        nullptr },
};

QString translated(const char* text)
{
    return QCoreApplication::translate("PaintEditor", text);
}

bool isSwapped()
{
    return QSettings().value(QLatin1String(ViewersLayoutManager::kSwappedKey), false).toBool();
}

bool isEditionMode()
{
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    return !gui || gui->uiMode() == K7MainWindow::EDITION_MODE;
}

} // namespace

// The viewers, the selector and the frame are raw pointers that the manager's destructor deletes.
// The splitter and the core are passed in and held by QPointer, which turns null when they are
// destroyed.
class ViewersLayoutManager::Impl_
{
public:
    QFrame* frame = nullptr;
    ToolButtonMenu* selector = nullptr;
    QPointer<QSplitter> splitter;
    QPointer<PaintViewerCore> core;
    PaintViewer* textureViewer = nullptr;
    PaintViewer* viewer3D = nullptr;
    int current = LayoutSplit;
    QList<QAction*> actions;

    // Shows the views of a layout (0, 1 or 2) without changing the remembered one.
    void show(int layout)
    {
        if (splitter) {
            splitter->setUpdatesEnabled(false);
            viewer3D->setVisible(layout != Layout2DOnly);
            textureViewer->setVisible(layout != Layout3DOnly);
            if (layout == LayoutSplit)
                splitter->setSizes({ 1, 1 });
            splitter->setUpdatesEnabled(true);
        }
        if (core)
            core->onViewerViewpointChanged();
    }

    void updateSwapTexts()
    {
        const bool swapped = isSwapped();
        for (QAction* action : actions) {
            for (const LayoutRow& row : kLayouts) {
                if (row.id != action->data().toInt())
                    continue;
                action->setText(translated(swapped && row.swappedText ? row.swappedText : row.text));
                action->setIcon(QIcon(QString::fromLatin1(swapped && row.swappedIcon ? row.swappedIcon : row.icon)));
            }
        }
    }

    // The two views change places through a placeholder, so that each takes the other's index.
    void swapViews()
    {
        if (!splitter)
            return;
        const int first = splitter->indexOf(viewer3D);
        const int second = splitter->indexOf(textureViewer);
        if (first < 0 || second < 0)
            return;
        // With the views as [3D, texture], the steps give [placeholder, texture], then
        // [placeholder, 3D], then [texture, 3D]. QSplitter does not take a replacement widget that
        // it already holds, so one view has to leave first.
        auto* placeholder = new QWidget;
        QWidget* old = splitter->replaceWidget(first, placeholder);
        splitter->replaceWidget(second, old);
        splitter->replaceWidget(first, textureViewer);
        delete placeholder;
        // A widget is hidden when its parent changes, and swaps run only in the split layout,
        // where both views belong on screen.
        viewer3D->show();
        textureViewer->show();
    }

    void renderOnce()
    {
        if (core && core->engineIntegration())
            core->engineIntegration()->renderSynchronously();
    }
};

// The core must not be null, since it creates both viewers; a null splitter is accepted and leaves
// the viewers unplaced.
ViewersLayoutManager::ViewersLayoutManager(QSplitter* splitter, PaintViewerCore* core)
    : impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.splitter = splitter;
    d.core = core;
    d.viewer3D = core->createViewer(false);
    d.viewer3D->setObjectName(QStringLiteral("Viewer3D"));
    d.viewer3D->setWindowTitle(translated("View 3D"));
    d.textureViewer = core->createViewer(true);
    d.textureViewer->setObjectName(QStringLiteral("TextureViewer"));
    d.textureViewer->setWindowTitle(translated("Texture Viewer"));
    if (splitter) {
        if (isSwapped()) {
            splitter->addWidget(d.textureViewer);
            splitter->addWidget(d.viewer3D);
        } else {
            splitter->addWidget(d.viewer3D);
            splitter->addWidget(d.textureViewer);
        }
    }
    d.viewer3D->setMinimumSize(16, 16);
    d.textureViewer->setMinimumSize(16, 16);
    if (splitter) {
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(2);
        // Handle 1 is the one between the two views; Qt keeps handle 0 hidden.
        if (QSplitterHandle* handle = splitter->handle(1))
            handle->setAttribute(Qt::WA_Hover);
    }

    d.selector = new ToolButtonMenu;
    d.selector->setObjectName(QStringLiteral("layout-selector"));
    connect(d.selector, QOverload<QVariant>::of(&ToolButtonMenu::triggered), this, &ViewersLayoutManager::onNewViewersLayoutSelected);
    ShortcutSettings_* shortcuts = ShortcutSettings_::instance();
    for (const LayoutRow& row : kLayouts) {
        if (row.id == LayoutSwap) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            d.selector->addAction(separator);
        }
        auto* action = new QAction(translated(row.text), this);
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setData(row.id);
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (splitter)
            splitter->addAction(action);
        d.selector->addAction(action);
        d.actions.append(action);
        const QKeySequence key(QString::fromLatin1(row.shortcut));
        // The description is built before updateSwapTexts runs, so it names the unswapped layout,
        // such as 3D/2D, even when the views start swapped.
        if (shortcuts)
            shortcuts->registerAction(action, key, translated("Viewers layout: %1").arg(action->text()));
        else
            action->setShortcut(key);
    }
    d.updateSwapTexts();
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        connect(gui, &K7GuiApplication_::uiModeChanged, this, &ViewersLayoutManager::onUiModeChanged);

    d.frame = new QFrame;
    auto* layout = new QHBoxLayout(d.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d.selector);

    // Only "3D only" survives a restart alone; any other stored layout comes back as both views.
    int last = QSettings().value(QLatin1String(kLastLayoutKey), int(LayoutSplit)).toInt();
    if (last > 0)
        last = LayoutSplit;
    d.current = last;
    if (last >= 0)
        d.selector->selectActionByData(last);
    setActionsEnabled(true);

    connect(core, &PaintViewerCore::userManipulationChanged, this, &ViewersLayoutManager::onUserManipulationChanged);
    connect(core, &PaintViewerCore::computationEnd, this, &ViewersLayoutManager::onEngineComputationEnd);
}

ViewersLayoutManager::~ViewersLayoutManager()
{
    // The value is the last layout the user chose, even if another UI mode is showing the 3D view
    // alone at this moment.
    QSettings().setValue(QLatin1String(kLastLayoutKey), impl_->current);
    delete impl_->viewer3D;
    delete impl_->textureViewer;
    // The selector sits in the frame; deleting it first takes it out of the frame's children, so
    // it is not deleted twice.
    delete impl_->selector;
    delete impl_->frame;
}

void ViewersLayoutManager::setActionsEnabled(bool enabled)
{
    for (QAction* action : impl_->actions)
        action->setEnabled(enabled);
}

QFrame* ViewersLayoutManager::selectorFrame() const
{
    return impl_->frame;
}

ToolButtonMenu* ViewersLayoutManager::selector() const
{
    return impl_->selector;
}

PaintViewer* ViewersLayoutManager::viewer3D() const
{
    return impl_->viewer3D;
}

PaintViewer* ViewersLayoutManager::textureViewer() const
{
    return impl_->textureViewer;
}

int ViewersLayoutManager::currentLayout() const
{
    return impl_->current;
}

QList<QAction*> ViewersLayoutManager::actions() const
{
    return impl_->actions;
}

void ViewersLayoutManager::onNewViewersLayoutSelected(QVariant value)
{
    Impl_& d = *impl_;
    const int id = value.toInt();
    // Swap is a command, not a layout: with one view shown it changes to the other view, and only
    // with both shown do they trade places. Its id is never stored in d.current.
    if (id == LayoutSwap) {
        switch (d.current) {
        case Layout3DOnly:
            d.selector->selectActionByData(int(Layout2DOnly));
            break;
        case Layout2DOnly:
            d.selector->selectActionByData(int(Layout3DOnly));
            break;
        case LayoutSplit:
            d.swapViews();
            // The key is flipped before updateSwapTexts, which reads it back through isSwapped().
            QSettings().setValue(QLatin1String(kSwappedKey), !isSwapped());
            d.updateSwapTexts();
            d.selector->selectActionByData(int(LayoutSplit));
            break;
        default:
            break;
        }
        return;
    }
    if (id < Layout3DOnly || id > LayoutSplit)
        return;
    d.show(id);
    // Stored before the mode switch, because onUiModeChanged selects d.current when edition mode
    // returns; the other way round it would bring back the old layout.
    d.current = id;
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->switchToUIMode(K7MainWindow::EDITION_MODE);
}

// Only the shortcut context changes here; whether the actions are enabled follows the UI mode
// instead.
void ViewersLayoutManager::onUserManipulationChanged(bool userActive)
{
    // A stroke or a camera drag keeps its keys: F1 to F4 do nothing until it ends.
    for (QAction* action : impl_->actions)
        action->setShortcutContext(userActive ? Qt::WidgetShortcut : Qt::ApplicationShortcut);
}

// The 3D view gets display mode 0 in edition mode. Outside it, the view gets 2 while the engine is
// still computing and 1 otherwise; onEngineComputationEnd later makes the step from 2 to 1.
void ViewersLayoutManager::onUiModeChanged()
{
    Impl_& d = *impl_;
    const bool edition = isEditionMode();
    if (edition) {
        d.selector->selectActionByData(d.current);
    } else {
        d.show(Layout3DOnly);
    }
    setActionsEnabled(edition);
    if (edition) {
        d.viewer3D->setDisplayMode(0);
    } else if (d.core && d.core->engineActivity().computing.isValid()) {
        d.viewer3D->setDisplayMode(2);
    } else {
        // Runs before the switch to mode 1, so that the engine has been asked for a frame by the
        // time that display comes up.
        d.renderOnce();
        d.viewer3D->setDisplayMode(1);
        if (d.core)
            d.core->reduceEngineBudgets();
    }
}

void ViewersLayoutManager::onEngineComputationEnd()
{
    // Any mode other than 2 means the view is not waiting for this computation, for example after
    // a return to edition mode set it to 0.
    if (impl_->viewer3D->displayMode() != 2)
        return;
    impl_->renderOnce();
    impl_->viewer3D->setDisplayMode(1);
}

} // namespace Qvx
