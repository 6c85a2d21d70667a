// The layer stack panel's form: names, layout, texts, the buttons' actions and their look from the sheet.

#include "AppDocument.h"
#include "AppStyleSheet.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ListView.h"
#include "views/src/LayerActions.h"
#include "views/src/LayersStackView.h"
#include "views/src/LayersStackViewForm.h"
#include "views/src/ModalRunner.h"

#include <QAction>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace ViewsTest {
namespace {

using Qvx::LayersStackView;

// Exercises the form in two settings: first set up on a bare widget, where names, margins, texts
// and layout positions can be read without a document, then inside a real panel on a test
// document, where clicks, resizing and painting are checked. The button names below are shared by
// these checks; their order is the order of the buttons in the tool bar's layout and also that of
// the tooltip table, so a new button has to be placed at the same position in each.
const char* const kButtons[] = { "addLayer", "addFillLayer", "addPresetLayer", "addFolder", "deleteLayer" };

TEST(LayersStackForm, BuildsTheTabledWidgetsLayoutAndTexts)
{
    QWidget panel;
    Qvx::LayersStackViewForm form;
    form.setupUi(&panel);

    EXPECT_EQ(panel.objectName(), QStringLiteral("LayersStackView"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(panel.size(), QSize(342, 323));
    ASSERT_EQ(panel.layout(), form.verticalLayout);
    EXPECT_EQ(form.verticalLayout->objectName(), QStringLiteral("verticalLayout"));
    EXPECT_EQ(form.verticalLayout->spacing(), 4);
    EXPECT_EQ(form.verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(form.verticalLayout->count(), 2);
    EXPECT_EQ(form.verticalLayout->itemAt(0)->layout(), form.horizontalLayout);
    EXPECT_EQ(form.verticalLayout->itemAt(1)->widget(), form.scrollArea);
    EXPECT_EQ(form.verticalLayout->stretch(1), 1);
    EXPECT_EQ(form.scrollArea->objectName(), QStringLiteral("scrollArea"));

    EXPECT_EQ(form.horizontalLayout->spacing(), 0);
    EXPECT_EQ(form.horizontalLayout->contentsMargins(), QMargins(4, 4, 4, 4));
    // The eight items are the selector at 0, the stretching spacer at 1, the empty plugins layout
    // at 2 and the five buttons at 3 to 7, which is why the loop below reads item 3 + i for button
    // i.
    ASSERT_EQ(form.horizontalLayout->count(), 8);
    EXPECT_EQ(form.horizontalLayout->itemAt(0)->widget(), form.channelSelector);
    EXPECT_EQ(form.horizontalLayout->itemAt(1)->spacerItem(), form.horizontalSpacer);
    EXPECT_EQ(form.horizontalLayout->stretch(1), 1);
    EXPECT_EQ(form.horizontalSpacer->sizeHint(), QSize(40, 20));
    EXPECT_EQ(form.horizontalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(form.horizontalLayout->itemAt(2)->layout(), form.pluginsLayout);
    EXPECT_EQ(form.pluginsLayout->count(), 0);
    EXPECT_EQ(form.pluginsLayout->objectName(), QStringLiteral("pluginsLayout"));
    EXPECT_EQ(form.channelSelector->sizeAdjustPolicy(), QComboBox::AdjustToContents);

    const char* const tips[]
        = { "Add a layer", "Add a fill layer", "Add a smart material", "Add a folder", "Remove selected layer" };
    for (int i = 0; i < 5; ++i) {
        auto* button = qobject_cast<QToolButton*>(form.horizontalLayout->itemAt(3 + i)->widget());
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->objectName(), QString::fromLatin1(kButtons[i]));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(tips[i]));
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_TRUE(button->icon().isNull()) << "pictures come from the sheet";
    }
    EXPECT_EQ(form.addLayer->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(form.addLayer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST(LayersStackForm, KeepsANameTheWidgetAlreadyHas)
{
    // The name is set before setupUi() runs, because the form names a widget only when it has no
    // name yet; the test above shows the other case, where the bare widget becomes
    // "LayersStackView".
    QWidget panel;
    panel.setObjectName(QStringLiteral("mine"));
    Qvx::LayersStackViewForm form;
    form.setupUi(&panel);
    EXPECT_EQ(panel.objectName(), QStringLiteral("mine"));
}

// Every picker is closed without a choice.
class ClosedPickers : public Qvx::ModalRunner
{
public:
    // A null resource is the answer of a picker closed without a choice. It lets the test press
    // the preset button, which asks for a resource, without a real dialog waiting for a user.
    Qvx::AbstractResource* pickResource(Qvx::ResourcesFilter&, const QPoint&) override { return nullptr; }
};

class LayersStackPanelForm : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // The runner is in place before a test can press a button, and the panel gets its data
        // last, after it has been paired with the document's state. TearDown() goes the other way:
        // the panel first, then the runner, then the document.
        Qvx::ModalRunner::install(std::make_unique<ClosedPickers>());
        view = std::make_unique<LayersStackView>();
        pair(view.get());
        view->setData(doc.layers);
    }
    void TearDown() override
    {
        view.reset();
        Qvx::ModalRunner::install(nullptr);
        AppDocument::TearDown();
    }
    QToolButton* button(const char* name) const { return view->findChild<QToolButton*>(QString::fromLatin1(name)); }

    std::unique_ptr<LayersStackView> view;
};

TEST_F(LayersStackPanelForm, EachFormButtonTriggersItsPanelAction)
{
    Qvx::LayerActions* actions = view->layerActions();
    const std::pair<const char*, QAction*> wired[] = { { "addLayer", actions->addLayerAction() },
        { "addFillLayer", actions->addFillLayerAction() }, { "addPresetLayer", actions->addPresetLayerAction() },
        { "addFolder", actions->addGroupAction() }, { "deleteLayer", actions->removeLayersAction() } };
    const char* const texts[] = { "Add layer", "Add fill layer", "Add preset layer", "Add group", "Remove layer(s)" };
    int i = 0;
    for (const auto& [name, action] : wired) {
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->text(), QString::fromLatin1(texts[i++]));
        // A fresh spy for each action counts this button's click alone. The signal is emitted
        // directly, so a disabled button sends it too, and the expected count then depends on the
        // action: one when it is enabled, none when it is not.
        QSignalSpy triggered(action, &QAction::triggered);
        emit button(name)->clicked();
        EXPECT_EQ(triggered.count(), action->isEnabled() ? 1 : 0) << name;
    }
    EXPECT_EQ(view->objectName(), QStringLiteral("LayersStackView"));
}

TEST_F(LayersStackPanelForm, WideningWidensOnlyTheSpacerAndTheSheetDrawsTheButtons)
{
    AppStyleSheet sheet;
    view->resize(342, 323);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QRect before = button("addLayer")->geometry();
    auto* selector = view->findChild<QComboBox*>(QStringLiteral("channelSelector"));
    const QRect selectorBefore = selector->geometry();
    EXPECT_EQ(before.size(), QSize(28, 28)) << "16 px and 6 px of padding each side";
    view->resize(642, 323);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("deleteLayer")->geometry().right() > 600; }, 2000));
    for (const char* name : kButtons)
        EXPECT_EQ(button(name)->size(), QSize(28, 28)) << name;
    // The panel grows from 342 to 642 pixels, and all 300 go to the spacer: the buttons to its
    // right shift by exactly 300 while the selector to its left keeps its geometry.
    EXPECT_EQ(button("addLayer")->geometry().left() - before.left(), 300);
    EXPECT_EQ(selector->geometry(), selectorBefore);

    // The picture is the sheet's: the background stays #333333 at the corner, the icon's stroke in the centre.
    const QImage normal = button("addFolder")->grab().toImage();
    EXPECT_EQ(QColor(normal.pixel(1, 1)), QColor(0x33, 0x33, 0x33));
    bool drawn = false;
    // With 6 pixels of padding in a 28 pixel button, the icon covers pixels 6 to 21 in both
    // directions. One pixel lighter than 0x90 is enough to prove a drawn stroke, since the
    // background #333333 has a lightness of only 0x33; the same scan of the disabled button must
    // find none.
    for (int y = 6; y < 22; ++y)
        for (int x = 6; x < 22; ++x)
            drawn = drawn || QColor(normal.pixel(x, y)).lightness() > 0x90;
    EXPECT_TRUE(drawn);
    button("addFolder")->setEnabled(false);
    const QImage disabled = button("addFolder")->grab().toImage();
    bool light = false;
    for (int y = 6; y < 22; ++y)
        for (int x = 6; x < 22; ++x)
            light = light || QColor(disabled.pixel(x, y)).lightness() > 0x90;
    EXPECT_FALSE(light) << "the disabled picture is dim";
}

} // namespace
} // namespace ViewsTest
