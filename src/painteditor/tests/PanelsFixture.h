#pragma once

// The paint editor's panels on a GUI application of their own: the main window, a shortcut registry hosting
// its actions on that window, and a small paint document made in code.

#include "GuiFixture.h"
#include "archive/src/AbstractArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QTemporaryDir>

class QAction;
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {

class PanelsFixture : public GuiFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The shortcut registry, loaded from a store that holds `key` for the action named `identifier` when given.
    void makeShortcuts(const QString& identifier = QString(), const QString& key = QString());
    // Sets the document and its one stack as the edited stack.
    void openDocument();
    // Shows the main window and waits until it is active, so that its shortcuts answer keys.
    void showWindow();
    // The Edit menu's "UNDO" action; null when the menu has none.
    QAction* undoAction() const;
    // The content sits in a dock of the main window with that name, title, area and "mode" mask.
    ::testing::AssertionResult isDocked(
        QWidget* content, const QString& name, const QString& title, Qt::DockWidgetArea area, int mode) const;

    std::unique_ptr<ShortcutSettings_> shortcuts;
    std::unique_ptr<DataContext> context;
    // A texture set of 2048 by 2048 with one stack of two channels (0x1, 0x2); its layer list holds "layer 0"
    // and "layer 1", each with an action group in its content; the first also has a fill in its content and
    // an action group in its mask.
    Object document, material, stack, layer, group, maskGroup, fill, otherLayer, otherGroup;

private:
    std::unique_ptr<AbstractArchive> qtScheme_;
    QTemporaryDir storeDir_;
};

} // namespace Qvx::test
