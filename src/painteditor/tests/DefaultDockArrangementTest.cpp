// The paint editor's docks arranged in the right column of a shown window, as the start-up and "Reset UI" do: the
// window shows the two groups' tab bars alone, inside the column and with their tabs, also once it is resized, and
// the Properties dock has the column's larger share.

#include "painteditor/src/DefaultDockArrangement.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QRegion>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace Qvx::test {
namespace {

std::string describe(const QRect& rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" + std::to_string(rect.x()) + "+"
        + std::to_string(rect.y());
}

// A main window set up as the application's: nested docks, the right area taking the right corners, and the five
// docks the arrangement moves one above the other in the right column, the history hidden.
class ArrangedWindow
{
public:
    ArrangedWindow()
    {
        window.setCentralWidget(new QLabel(QStringLiteral("views")));
        window.setDockNestingEnabled(true);
        window.setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
        window.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
        history = add("history", "History");
        textureSetSettings = add("textureSetSettings", "Texture Set Settings");
        shaderSettings = add("ShaderSettings", "Shader settings");
        layers = add("LayersStackView", "Layers");
        properties = add("Tool", "Properties");
        history->hide();
        builtIn = window.saveState();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        window.setGeometry(QRect(available.topLeft(), QSize(1200, 900).boundedTo(available.size())));
    }

    QDockWidget* add(const char* name, const char* title)
    {
        auto* dock = new QDockWidget(QString::fromLatin1(title), &window);
        dock->setObjectName(QString::fromLatin1(name));
        dock->setWidget(new QLabel(QString::fromLatin1(title)));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        return dock;
    }

    DefaultDocks docks() const { return { layers, properties, { textureSetSettings, history }, { shaderSettings } }; }

    // Where the window shows a tab bar outside the docks' column or one without tabs; empty when it shows none.
    QRegion strayTabBars() const
    {
        // The groups' tab bars sit under their docks, as wide as the column.
        const QRect column(properties->x(), 0, properties->width(), window.height());
        QRegion stray;
        for (const QTabBar* bar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && (bar->count() == 0 || !column.contains(bar->geometry())))
                stray += bar->geometry();
        return stray;
    }

    QMainWindow window;
    QDockWidget* history = nullptr;
    QDockWidget* textureSetSettings = nullptr;
    QDockWidget* shaderSettings = nullptr;
    QDockWidget* layers = nullptr;
    QDockWidget* properties = nullptr;
    QByteArray builtIn;
};

} // namespace

TEST(DefaultDockArrangement, AShownWindowKeepsOnlyTheGroupsTabBarsThroughAResize)
{
    ArrangedWindow arranged;
    QMainWindow& window = arranged.window;
    // As at start-up: arranged once before the window shows, and again on the built-in state once it is shown.
    arrangeDefaultDocks(window, arranged.docks());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each "Reset UI" arranges them again on the built-in state; a stray bar shows at some of these, not at all.
    for (int reset = 0; reset < 4; ++reset) {
        SCOPED_TRACE(reset);
        window.restoreState(arranged.builtIn);
        arrangeDefaultDocks(window, arranged.docks());
        // The Properties dock gets its share once the window has laid the column out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return arranged.properties->height() > 3 * arranged.layers->height(); }))
            << arranged.layers->height() << " over " << arranged.properties->height();
        EXPECT_TRUE(window.tabifiedDockWidgets(arranged.layers).contains(arranged.textureSetSettings));
        EXPECT_TRUE(window.tabifiedDockWidgets(arranged.properties).contains(arranged.shaderSettings));
        EXPECT_TRUE(arranged.strayTabBars().isEmpty()) << describe(arranged.strayTabBars().boundingRect());
    }

    const QRect column = arranged.properties->geometry();
    window.resize(window.size() - QSize(20, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arranged.properties->geometry().right() < column.right(); }));
    EXPECT_TRUE(arranged.strayTabBars().isEmpty()) << describe(arranged.strayTabBars().boundingRect());
    const QList<QTabBar*> shown = [&] {
        QList<QTabBar*> bars;
        for (QTabBar* bar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible())
                bars << bar;
        return bars;
    }();
    EXPECT_EQ(shown.size(), 2);
}

} // namespace Qvx::test
