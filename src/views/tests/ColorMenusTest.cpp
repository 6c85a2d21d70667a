// The colour row of a colour list and the colour-space quick menu: what the row shows and emits, and a choice in
// the menu as one undo step of the project while the menu stays open.

#include "AppDocument.h"
#include "data/src/DataValueMetaTypes.h"
#include "data/src/Struct.h"
#include "k7widgets/src/ColorButton.h"
#include "views/src/AdvancedMenu.h"
#include "views/src/ColorView.h"
#include "widgets/src/ColorSpaceSelector.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace ViewsTest {
namespace {

using Qvx::Struct;
using Qvx::PaintData::Float3;

// The row is driven from two sides. The owner's setColor fills the labels without a signal, and
// the buttons only emit, leaving it to the owner to call setColor again.
TEST(ColorViews, ShowsEightBitValuesSilentlyAndForwardsItsButtons)
{
    // The spy keeps signal arguments as QVariants, so the colour type must be known to the
    // meta-type system before the signal is recorded.
    qRegisterMetaType<Float3>();
    Qvx::ColorView view;
    EXPECT_EQ(view.objectName(), QStringLiteral("ColorView"));
    EXPECT_EQ(view.removeButton()->toolTip(), QStringLiteral("Remove"));
    QSignalSpy changed(&view, &Qvx::ColorView::colorChanged);
    QSignalSpy removed(&view, &Qvx::ColorView::removeClicked);
    view.setColor(Float3(1.f, 0.5f, 0.f));
    EXPECT_EQ(view.labelR()->text(), QStringLiteral("R: 255"));
    // 0.5 × 255 = 127.5, which is rounded up to 128 and not cut to 127.
    EXPECT_EQ(view.labelG()->text(), QStringLiteral("G: 128"));
    EXPECT_EQ(view.labelB()->text(), QStringLiteral("B: 0"));
    EXPECT_EQ(view.currentColor().green(), 128);
    EXPECT_EQ(changed.count(), 0);

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(view.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(view.labelR()->text(), QStringLiteral("R: 255"));

    // A pick in the button's editor reaches the owner; the labels wait for its setColor.
    view.colorButton()->setValue(Float3(0.f, 0.f, 1.f));
    // Asserted because the next line reads the first recorded signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed[0][0].value<Float3>().isApprox(Float3(0.f, 0.f, 1.f)));
    EXPECT_EQ(view.labelB()->text(), QStringLiteral("B: 0"));
}

// A procedural with two outputs and one inputs source whose bitmap source must not show.
class QuickMenus : public AppDocument
{
protected:
    // Builds the menu's subject beneath the fill: a procedural source, its two outputs, and an
    // inputs source holding one input and a bitmap source of its own.
    void SetUp() override
    {
        AppDocument::SetUp();
        Object source = doc.context.createObject("DataSourceProcedural");
        fill.appendObject("sources", source);
        procedural = doc.context.createObject("DataProcedural");
        source.setObject("procedural", procedural);
        // Both outputs start with colour space 2, so a choice made for one of them can be told
        // from the start value and undone to it.
        for (const char* identifier : { "basecolor", "normal" }) {
            Struct output = doc.context.createStruct("DataProceduralOutput");
            output.setPrimitive("identifier", Primitive(std::string(identifier)));
            output.setPrimitive("colorSpace", Primitive(Qvx::PaintData::EnumBase(2)));
            procedural.appendStruct("outputs", output);
        }
        Object inputs = doc.context.createObject("DataProceduralInputsSource");
        procedural.appendObject("sourcesInputs", inputs);
        Struct input = doc.context.createStruct("DataProceduralInput");
        input.setPrimitive("identifier", Primitive(std::string("mask")));
        inputs.appendStruct("inputs", input);
        // This bitmap belongs to the inputs source, so the menu must not give it an entry beside
        // "Input mask".
        Object bitmapSource = doc.context.createObject("DataSourceBitmap");
        bitmapSource.setObject("bitmap", doc.context.createObject("DataBitmap"));
        inputs.setObject("source", bitmapSource);
    }

    // Runs the menu; `act` sees it open and the entries' labels, then the menu closes.
    void run(Qvx::AbstractDataView* view, const std::function<void(QMenu*)>& act, const Object& shown = Object(),
        const QPoint& at = QPoint(100, 100))
    {
        // Queued before the menu opens because showAdvancedMenu returns only after it closes; the
        // lambda then runs inside the menu's event loop. That is also why capturing the arguments
        // by reference is valid. An assertion that fails inside `act` leaves only `act`, so the
        // menu is still closed and the test does not hang.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            act(menu);
            menu->close();
        });
        // Without an explicit object the menu opens on the fixture's procedural, which a test may
        // replace beforehand.
        Qvx::showAdvancedMenu(view, shown.isValid() ? shown : procedural, at);
    }
    // Turns the menu into comparable text. A separator becomes "-", a title whose widget is itself
    // a label goes in brackets, as in "[Color space]", and an entry whose widget contains a label
    // gives the bare text, as in "Output normal". Plain actions such as "Close" give their own
    // text.
    static QStringList labels(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions()) {
            auto* widgetAction = qobject_cast<QWidgetAction*>(action);
            if (!widgetAction)
                out << (action->isSeparator() ? QStringLiteral("-") : action->text());
            else if (auto* label = qobject_cast<QLabel*>(widgetAction->defaultWidget()))
                out << QStringLiteral("[%1]").arg(label->text());
            else
                out << widgetAction->defaultWidget()->findChild<QLabel*>()->text();
        }
        return out;
    }

    Object procedural;
};

// A view of no class of its own: the menu's requests go through its signals to the controller.
class MenuOwner : public Qvx::AbstractDataView
{
protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 1; }
};

TEST_F(QuickMenus, AChoiceIsOneUndoStepWhileTheMenuStaysOpen)
{
    // A fill with a procedural source has something to offer; a null object and the actions of the
    // second layer item do not.
    EXPECT_TRUE(Qvx::hasAdvancedOptions(fill));
    EXPECT_FALSE(Qvx::hasAdvancedOptions(Object()));
    EXPECT_FALSE(Qvx::hasAdvancedOptions(doc.layers.getObjectAt("items", 1).getObject("actions")));

    MenuOwner view;
    pair(&view);
    QStringList shown;
    run(&view, [&](QMenu* menu) {
        shown = labels(menu);
        const QList<Qvx::ColorSpaceSelector*> selectors = menu->findChildren<Qvx::ColorSpaceSelector*>();
        // Two outputs and one input give three selectors, in the order of the entries, so index 1
        // is "Output normal".
        ASSERT_EQ(selectors.size(), 3);
        auto* button = selectors[1]->findChild<QToolButton*>();
        QAction* direct3d = nullptr;
        for (QAction* action : button->menu()->actions())
            if (action->text() == QStringLiteral("Direct3D normal"))
                direct3d = action;
        ASSERT_NE(direct3d, nullptr);
        // Emitting the button's signal makes the choice without opening its nested menu, which
        // would need a second event loop.
        emit button->triggered(direct3d);
        EXPECT_TRUE(menu->isVisible());
    });
    EXPECT_EQ(
        shown, QStringList({ "[Color space]", "-", "Output basecolor", "Output normal", "Input mask", "-", "Close" }));
    // "Direct3D normal" stores 6 in the second output. Undo must bring back the 2 from the set-up.
    EXPECT_EQ(procedural.getStructAt("outputs", 1).getPrimitive("colorSpace").enumValue().value, 6);
    ASSERT_EQ(undo()->count(), 1);
    undo()->undo();
    EXPECT_EQ(procedural.getStructAt("outputs", 1).getPrimitive("colorSpace").enumValue().value, 2);
}

// Puts a second bitmap source directly on the fill. It gets the entry "Bitmap", while the one
// inside the inputs source still gets none.
TEST_F(QuickMenus, ABitmapOutsideAnInputsSourceGetsAnEntryAndTheNullPointOpensAtTheCursor)
{
    Object bitmapSource = doc.context.createObject("DataSourceBitmap");
    bitmapSource.setObject("bitmap", doc.context.createObject("DataBitmap"));
    fill.appendObject("sources", bitmapSource);
    MenuOwner view;
    QCursor::setPos(300, 200);
    QStringList shown;
    QPoint opened;
    run(
        &view,
        [&](QMenu* menu) {
            shown = labels(menu);
            // Read while the menu is open, since the menu may be gone once run() returns.
            opened = menu->pos();
        },
        fill, QPoint());
    EXPECT_EQ(shown,
        QStringList(
            { "[Color space]", "-", "Output basecolor", "Output normal", "Input mask", "Bitmap", "-", "Close" }));
    // The comparison uses the cursor's actual position instead of 300, 200, so it holds even where
    // the platform does not let a program move the cursor. Two pixels are allowed.
    EXPECT_LE((opened - QCursor::pos()).manhattanLength(), 2);
}

// The menu stays open while the data beneath it goes away. A choice made afterwards must end in
// one log line and no request.
TEST_F(QuickMenus, AChoiceOnAHandleThatDiedInTheMenuIsDropped)
{
    MenuOwner view;
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_struct_primitive_requested);
    {
        // A context of its own can be destroyed in mid-menu without touching the fixture's
        // document. The procedural handle is pointed at it so that run() opens the menu there.
        auto other = std::make_unique<Qvx::DataContext>();
        procedural = other->createObject("DataProcedural");
        Struct output = other->createStruct("DataProceduralOutput");
        output.setPrimitive("identifier", Primitive(std::string("gone")));
        procedural.appendStruct("outputs", output);
        run(&view, [&](QMenu* menu) {
            auto* selector = menu->findChild<Qvx::ColorSpaceSelector*>();
            ASSERT_NE(selector, nullptr);
            // From here on the selector's handle refers to data that no longer exists, and the
            // signal below must find that out before it builds a request.
            other.reset();
            emit selector->valueChanged(Qvx::PaintData::DataColorSpace_Linear);
        });
    }
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(logLines().filter("no longer in the document").size(), 1);
}

} // namespace
} // namespace ViewsTest
