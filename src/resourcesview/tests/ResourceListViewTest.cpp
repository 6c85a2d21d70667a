/*
 * Drives a shown list view with synthetic mouse, help and model events and checks its tool tips,
 * selection and drags. The fixture feeds three fake resources through a model to the view, and an
 * engine paints their previews red on another thread. The default icon is black and the loading
 * icon gray, so a colour read back from the tool tip's HTML tells which image it holds. A shared
 * gate can hold the computations back, and a test that holds it must count the hold, so that the
 * fixture can release what is left.
 */
#include "resourcesview/src/ResourceListView.h"

#include "ResourcesViewTestSupport.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/IResourcePreviewsEngine.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsComputingGate.h"
#include "previews/src/PreviewsManager.h"
#include "resourcesview/src/ResourceItemDelegate.h"
#include "resourcesview/src/ResourceListModel.h"
#include "utils/src/RunningThread.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using namespace ResourcesViewTest;
using A = AbstractResource;

// Previews every fake resource in red, on the Preview Thread, once the computing gate lets it.
class RedEngine : public IResourcePreviewsEngine
{
public:
    uint64_t stateHash(AbstractResource*) override { return 1; }
    IPreviewsComputation* createComputation(AbstractResource*, const PreviewComputationHints&) override
    {
        struct Red : IPreviewsComputation
        {
            QMap<QString, QImage> compute(const PreviewComputationHints& hints) override
            {
                // A QImage rather than a QPixmap, because this runs outside the GUI thread. Its
                // pixels are uninitialized until the fill.
                QImage image(hints.size, QImage::Format_ARGB32);
                image.fill(Qt::red);
                return { { QStringLiteral("__DEFAULT_PREVIEW__"), image } };
            }
        };
        return new Red;
    }
};

QPixmap solid(QColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return pixmap;
}

// The colour at the centre of the tool tip's first image.
QColor toolTipImageColor(const QString& html)
{
    // The group captures the base64 text alone, as the character class ends at the first character
    // outside that alphabet, such as a quote.
    const QRegularExpression image(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=]+)"));
    const QRegularExpressionMatch found = image.match(html);
    // Without a decodable image the result is an invalid QColor, which equals neither gray nor
    // red, so a wait for red just keeps polling.
    if (!found.hasMatch())
        return QColor();
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(found.captured(1).toLatin1()), "PNG");
    return decoded.isNull() ? QColor() : decoded.pixelColor(decoded.width() / 2, decoded.height() / 2);
}

// Qt's tool tip label is a private class, so it is recognized by its class name. A hidden label
// can linger after its tip closed, hence the visibility test; null means that no tip is open.
QWidget* toolTipWidget()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

struct ResourceListViewTest : ::testing::Test
{
    ResourceListViewTest()
    {
        previews = std::make_unique<PreviewsManager_>();
        previews->moveProcessorToThread(&thread);
        previews->setHints(PreviewComputationHints(QSize(64, 64), 1, 1));
        previews->setDefaultIcon(solid(Qt::black));
        previews->setLoadingIcon(QIcon(solid(Qt::gray)));
        previews->setLocalCache(QString(), 0);
        previews->registerResourceEngine(FakeResource::staticMetaObject, new RedEngine);
        // The tests count on these becoming rows 0, 1 and 2 in this order, for instance on row 1
        // being Birch.
        for (const char* name : { "Ash", "Birch", "Cedar" })
            registry.add({ QString::fromLatin1(name), "shelf", A::TEXTURE });
        model = std::make_unique<ResourceListModel>(nullptr, QString());
        view.setModel(model.get());
        view.setViewMode(QListView::IconMode);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setDragEnabled(true);
        // Three cells of 80 pixels take 240 of the 400 pixels in width, so the rows fit side by
        // side and each centre can be hit without scrolling.
        view.setGridSize(QSize(80, 80));
        view.setGeometry(100, 100, 400, 300);
    }
    ~ResourceListViewTest() override
    {
        QToolTip::hideText();
        // A failed ASSERT leaves the test early with the gate still held. The release comes before
        // waitUntilIdle(), which could otherwise wait for computations the gate keeps back. With
        // gateHolds at 1 the loop releases once; at 0 it does nothing.
        while (gateHolds-- > 0)
            PreviewsComputingGate::instance().release();
        // The view is a member and outlives this body, so it is detached before its model is
        // destroyed. The manager goes once idle, while its processor's thread still exists.
        view.setModel(nullptr);
        model.reset();
        previews->waitUntilIdle();
        previews.reset();
        QThreadPool::globalInstance()->waitForDone();
        setDefaultPreviewIcon(QIcon());
    }

    bool show()
    {
        view.show();
        view.activateWindow();
        return QTest::qWaitForWindowExposed(&view);
    }
    QPoint centre(int row) const { return view.visualRect(model->index(row)).center(); }
    // What the application sends after the pointer rested on the row.
    void hover(int row)
    {
        const QPoint at = centre(row);
        QTest::mouseMove(view.viewport(), at);
        // Sending the help event directly skips the wake-up delay, and sendEvent() returns after
        // the handling, so the tip can be checked right after hover().
        QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
    }

    ShelfRegistry registry;
    RunningThread thread { "Preview Thread" };
    std::unique_ptr<PreviewsManager_> previews;
    std::unique_ptr<ResourceListModel> model;
    ResourceListView view;
    // Holds on the gate that still need a release; goes up with each hold() and down with each
    // release().
    int gateHolds = 0;
};

TEST_F(ResourceListViewTest, AnOpenToolTipShowsThePreviewWhenItArrivesAtTheSamePlace)
{
    // Held before the view is shown, so no red preview can be ready at the first hover.
    PreviewsComputingGate::instance().hold();
    ++gateHolds;
    ASSERT_TRUE(show());
    QApplication::processEvents();
    hover(1);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("<br/>Birch</div>")));
    EXPECT_EQ(toolTipImageColor(QToolTip::text()), QColor(Qt::gray)) << "the loading image first";
    QWidget* tip = toolTipWidget();
    ASSERT_NE(tip, nullptr);
    const QPoint place = tip->pos();

    // Lowered together with the release, or the destructor would release the same hold again.
    --gateHolds;
    PreviewsComputingGate::instance().release();
    // Not QTRY_COMPARE: its failure returns from the test body without failing it.
    EXPECT_TRUE(QTest::qWaitFor([] { return toolTipImageColor(QToolTip::text()) == QColor(Qt::red); }, 10000));
    ASSERT_TRUE(QToolTip::isVisible());
    ASSERT_NE(toolTipWidget(), nullptr);
    EXPECT_EQ(toolTipWidget()->pos(), place);
}

TEST_F(ResourceListViewTest, OnlyASingleRowToolTipChangeOfTheHoveredRowReopensIt)
{
    ASSERT_TRUE(show());
    hover(0);
    ASSERT_TRUE(QToolTip::isVisible());
    // Overwrites the tip's text, so that any reopening by the view shows as a changed text.
    const auto mark = [this] {
        QToolTip::showText(view.viewport()->mapToGlobal(centre(0)), QStringLiteral("marker"), view.viewport());
    };
    mark();
    // Each of these four misses one condition: a range of two rows, no tool tip role, an empty
    // role list (in Qt, anything may have changed), and a row that is not hovered.
    emit model->dataChanged(model->index(0), model->index(1), { Qt::ToolTipRole });
    emit model->dataChanged(model->index(0), model->index(0), { Qt::DisplayRole, Qt::DecorationRole });
    emit model->dataChanged(model->index(0), model->index(0), {});
    emit model->dataChanged(model->index(1), model->index(1), { Qt::ToolTipRole });
    EXPECT_EQ(QToolTip::text(), QStringLiteral("marker"));
    emit model->dataChanged(model->index(0), model->index(0), { Qt::DecorationRole, Qt::ToolTipRole });
    EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("<br/>Ash</div>")));

    // Once the pointer left the view, a change of that row shows nothing.
    mark();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.resourceDelegate()->toolTipIndex().isValid());
    emit model->dataChanged(model->index(0), model->index(0), { Qt::ToolTipRole });
    EXPECT_EQ(QToolTip::text(), QStringLiteral("marker"));

    // Other help requests are the plain delegate's.
    QHelpEvent whatsThis(QEvent::WhatsThis, centre(0), view.viewport()->mapToGlobal(centre(0)));
    EXPECT_FALSE(view.resourceDelegate()->helpEvent(&whatsThis, &view, QStyleOptionViewItem(), model->index(0)));
}

TEST_F(ResourceListViewTest, ClicksSelectOnlyTheClickedItem)
{
    ASSERT_TRUE(show());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
    // Extended selection would normally add row 2 to row 0 on a Ctrl click, and select rows 0 to 2
    // on the Shift click below. Here each click leaves one item.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
    QModelIndexList selected = view.selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(0));
    selected = view.selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 0);
    // A release alone changes nothing.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
    // On an empty selection value(0) gives an invalid index with row -1, so the check fails
    // without reading past the list.
    EXPECT_EQ(view.selectionModel()->selectedIndexes().value(0).row(), 0);
    // The selection model itself can still hold several items.
    view.selectionModel()->select(model->index(1), QItemSelectionModel::Select);
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 2);
}

// A drag started with the pointer carries the row's resource URL; the drag is cancelled from inside its
// own loop once its data are read.
TEST_F(ResourceListViewTest, ADragCarriesTheRowsUrl)
{
    ASSERT_TRUE(show());
    const QPoint start = centre(1);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QStringList carried;
    // The drag runs a nested event loop inside the mouse move sent below, and this timer fires
    // within it. The drag is found as a child of the view, its source.
    QTimer::singleShot(50, [&] {
        for (QDrag* drag : view.findChildren<QDrag*>()) {
            for (const QUrl& url : drag->mimeData()->urls())
                carried << url.toString();
        }
        QDrag::cancel();
    });
    // A safety net should the display never deliver the drag's events.
    QTimer::singleShot(5000, [] { QDrag::cancel(); });
    QPoint to = start;
    // With a start distance of 10 the moves land 10, 20, 30 and 40 pixels right of the press. The
    // loop stops once a URL was collected, so no further drag begins.
    for (int step = 1; step <= 4 && carried.isEmpty(); ++step) {
        to = start + QPoint(QApplication::startDragDistance() * step, 0);
        // A move has no button of its own, but must report the left one as held, or the view would
        // not take it for a drag.
        QMouseEvent move(
            QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(carried, QStringList({ QStringLiteral("resource://shelf/Birch") }));
}

} // namespace
} // namespace Qvx
