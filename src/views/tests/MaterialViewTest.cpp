// The texture-set settings panel over the first texture set of the application's document (main stack with
// "color" and "height"), paired with the texture set's controller on the project's undo stack: the size, a
// mixing mode, the padding, a channel from the add menu, a format and a typed user-channel name, each a named
// step that "Edit > Undo" reverses down to the document's hash; the mesh-map slots' refusals and requests; and
// the bake button's event.

#include "views/src/MaterialView.h"

#include "AppDocument.h"
#include "TavrelShelf.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/tests/NamedResources.h"
#include "dataviews/src/DataMaterialController.h"
#include "dataviews/src/DataViewFactory.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/SizeWidget.h"
#include "paintdata/src/DataDocument.h"
#include "resources/src/ResourceImage.h"
#include "views/src/ChannelView.h"
#include "views/src/ResourceDropZone.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace ViewsTest {
namespace {

using Qvx::MeshMapUsage;

// Records what the panel shows in a slot; the test sends the user's picks through its signals.
class SlotZone : public Qvx::ResourceDropZone
{
public:
    using ResourceDropZone::ResourceDropZone;
    // Keeps just whether an icon was given, which is enough to see if a preview reached the slot.
    void setIcon(const QIcon& icon) override { hasIcon = !icon.isNull(); }
    void setText(const QString& value) override { text = value; }
    void setClearable(bool value) override { clearable = value; }
    void setTitle(const QString& value) override { title = value; }
    void setIconSize(const QSize& size) override { iconSize = size; }
    void setAdvancedOptionsVisible(bool) override { }
    void setAnchorModel(Qvx::ResourcePicker::Anchors*) override { }
    void setResourcesFilterName(const QString& name) override { filter = name; }
    QString resourcesFilterName() const override { return filter; }

    // What the panel last set on this slot, for the tests to read directly.
    QString text, title, filter;
    QSize iconSize;
    bool clearable = true;
    bool hasIcon = false;
};

// The panel and its controller work as in the application: gestures go to the panel, its signals
// reach the controller, and the controller puts steps on the project's undo stack. The shelf, the
// lookup and the slots are replaced so that the tests can choose the resources. Each test calls
// open() itself, so it can change the document before the panel first reads it.
class MaterialViews : public AppDocument
{
protected:
    static void SetUpTestSuite()
    {
        // The panel gets its channel rows from this factory. The factory is a single shared
        // instance, so registering once for the suite is enough.
        Qvx::DataViewFactory::instance().registerView<Qvx::ChannelView, Qvx::PaintData::DataChannel>();
    }
    void SetUp() override
    {
        AppDocument::SetUp();
        // This has to be in place before open(), because the panel makes its slots while it is
        // being built.
        Qvx::ResourceDropZone::setFactory([](QWidget* parent) { return new SlotZone(parent); });
        // The lookup is global and the replacement is a member of this fixture, so the old one is
        // kept and put back before the member dies.
        previousLookup = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);
        // Sizes are stored as powers of two, so 10 by 10 means 1024 by 1024 pixels.
        doc.material.setPrimitive("resolutionLog2", Primitive(Qvx::PaintData::Int2(10, 10)));
        // The first test reads this value as "Combine" and the next one as "Multiply". Both are
        // set here so that the tests do not depend on the defaults of a new document.
        doc.material.setPrimitive("additionalNormalMapBlending", Primitive(Qvx::PaintData::EnumBase(26)));
        doc.material.setPrimitive("additionalAmbientOcclusionMapBlending", Primitive(Qvx::PaintData::EnumBase(4)));
        materialController.setUndoStack(undo());
    }
    void TearDown() override
    {
        // The panel goes first, while its lookup and the factory behind its slots are still in
        // place.
        view.reset();
        Qvx::setResourceLookup(previousLookup);
        Qvx::ResourceDropZone::setFactory({});
        AppDocument::TearDown();
    }
    // Connects before the first setData, so the controller is already listening when the panel
    // fills itself. A failed assertion in here leaves this function but not the calling test.
    void open()
    {
        view = std::make_unique<Qvx::MaterialView>();
        Qvx::connectSlotsByName(view.get(), &materialController);
        view->setData(doc.stack);
        view->resize(320, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // A widget gets the keyboard focus just in the active window, and the tests that type a
        // name need it.
        QApplication::setActiveWindow(view.get());
    }

    // Looks a widget up by its object name and type at each call, and gives null if either does
    // not match. Tests use it afresh after a change and so hold no pointer to a widget that the
    // panel may have replaced.
    template <typename T> T* part(const char* name) const { return view->findChild<T*>(QLatin1String(name)); }
    // Goes through the layout and not through the children, so the order is the one on screen. An
    // item that is not a channel row would show up as a null entry and still be counted.
    QList<Qvx::ChannelView*> rows() const
    {
        QList<Qvx::ChannelView*> out;
        auto* layout = view->findChild<QVBoxLayout*>(QStringLiteral("channels"));
        for (int i = 0; i < layout->count(); ++i)
            out << qobject_cast<Qvx::ChannelView*>(layout->itemAt(i)->widget());
        return out;
    }
    QLineEdit* nameOf(int row) const { return rows().at(row)->findChild<QLineEdit*>(QStringLiteral("name")); }
    // The order of the children is the order of the slots, which the tests use as an index; the
    // test of the slots lists it.
    QList<SlotZone*> zones() const { return view->findChildren<SlotZone*>(); }
    // Equal values before a gesture and after its undo are how the tests see that the document is
    // back as it was.
    uint64_t hash() const { return doc.document.hash({}, 1); }
    QStringList menuTexts() const
    {
        QStringList out;
        for (QAction* action : part<QToolButton>("add_channel")->menu()->actions())
            out << action->text();
        return out;
    }
    // Reads the document through a new presenter, so the result is what was stored and not what
    // the panel shows.
    QString meshMapUrl(MeshMapUsage usage) const { return Qvx::MaterialPresenter(doc.material).meshMapUrl(usage); }
    // Makes an image resource and enters it in the lookup under its absolute URL, so that the URL
    // stored in the document leads back to it. `images` owns the resource, and the returned
    // pointer is good for as long as the fixture lives.
    Qvx::ResourceImage* image(const QString& name)
    {
        images.push_back(Qvx::ResourceImage::create(
            QStringLiteral("maps/") + name, QUrl(QStringLiteral("/%1.png").arg(name)), resources.shelf, "v1"));
        Qvx::ResourceImage* made = images.back().get();
        lookup.resources[made->resourceUrl().absolute().toString()] = made;
        return made;
    }
    // The window system may grant the focus late, so this waits for it, for up to three seconds.
    void focusName(int row)
    {
        QLineEdit* name = nameOf(row);
        name->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 3000));
    }

    Qvx::DataMaterialController materialController { nullptr };
    DataUtilsTest::NamedResources resources;
    std::vector<Qvx::Owner<Qvx::ResourceImage>> images;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previousLookup = nullptr;
    std::unique_ptr<Qvx::MaterialView> view;
};

TEST_F(MaterialViews, ShowsTheTextureSetAndOffersTheMissingChannelsInNameOrder)
{
    open();
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(nameOf(0)->text(), QStringLiteral("Base Color"));
    EXPECT_TRUE(nameOf(0)->isReadOnly());
    EXPECT_EQ(rows().at(1)->findChild<QComboBox*>(QStringLiteral("format"))->currentText(), QStringLiteral("L16F"));
    EXPECT_EQ(part<Qvx::SizeWidget>("size")->pow2Size(), Qvx::PaintData::Int2(10, 10));
    auto* normal = part<QComboBox>("normalMixing");
    auto* occlusion = part<QComboBox>("ambientOcclusionMixing");
    EXPECT_FALSE(normal->isEnabled()) << "no Normal channel";
    EXPECT_EQ(normal->currentText(), QStringLiteral("Combine"));
    EXPECT_FALSE(occlusion->isEnabled());
    EXPECT_EQ(occlusion->currentText(), QStringLiteral("Multiply"));
    EXPECT_EQ(part<QComboBox>("uvPadding")->currentText(), QStringLiteral("UV Space Neighbor"));

    const QStringList offered = menuTexts();
    // There are 28 channel types and the stack has two of them, so 26 are left to add.
    EXPECT_EQ(offered.size(), 26);
    EXPECT_FALSE(offered.contains(QStringLiteral("Base Color")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Height")));
    QStringList sorted = offered;
    sorted.sort();
    EXPECT_EQ(offered, sorted);
    EXPECT_EQ(offered.first(), QStringLiteral("Ambient occlusion"));
    EXPECT_TRUE(part<QToolButton>("add_channel")->isEnabled());
    EXPECT_EQ(zones().size(), 7);
    for (SlotZone* zone : zones()) {
        EXPECT_TRUE(zone->isVisibleTo(view.get()));
        EXPECT_EQ(zone->iconSize, QSize(32, 32));
        EXPECT_EQ(zone->filter, QStringLiteral("Baked maps picker"));
    }
    // An empty slot shows a prompt as its text and has no title. Once it holds a map, the title
    // names the slot and the text names the map.
    EXPECT_EQ(zones().at(1)->text, QStringLiteral("Select world space normal map"));
    EXPECT_TRUE(zones().at(1)->title.isEmpty());

    // A stack in material layering mode adds no channel; nor does one with every type.
    view->setData(doc.second);
    EXPECT_FALSE(part<QToolButton>("add_channel")->isEnabled());
    EXPECT_EQ(part<QToolButton>("add_channel")->toolTip(), QStringLiteral("Disabled in material layering mode"));
    EXPECT_EQ(rows().size(), 1) << "the surplus row goes";
    // The pointer turns null if the row is deleted, which is how the test notices a row that was
    // replaced and not reused.
    QPointer<Qvx::ChannelView> first = rows().first();
    // Rows dropped with deleteLater live until the event loop runs. Flushing those deletions here
    // lets the next lines see which row survives, and that the surplus one has really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first) << "rows are reused";
    EXPECT_EQ(view->findChildren<Qvx::ChannelView*>().size(), 1);
    EXPECT_EQ(nameOf(0)->text(), QStringLiteral("Opacity"));
    // Without a stack the panel is disabled and hides its slots, so there is nothing to pick a map
    // for.
    view->setData(Object());
    EXPECT_FALSE(view->isEnabled());
    for (SlotZone* zone : zones())
        EXPECT_FALSE(zone->isVisibleTo(view.get()));
}

// One row per gesture: what it does on the real panel, the step it makes, and what the document then holds.
TEST_F(MaterialViews, EachGestureIsOneNamedStepThatUndoReverses)
{
    // The normal mixing combo is disabled in a stack without a Normal channel, as the first test
    // shows, and would not take the key below. The channels are therefore added before the panel
    // opens.
    doc.addChannel(doc.stack, 0x400000, 2);
    doc.addChannel(doc.stack, 0x4000, 0);
    open();
    ASSERT_EQ(rows().size(), 4);
    // `step` is the expected text of the undo step. `done` looks at the document and is asked
    // twice, after the gesture and again after the redo. The lambdas find their widgets when they
    // run, since an earlier case may have changed the panel.
    struct Case
    {
        const char* step;
        std::function<void()> gesture;
        std::function<bool()> done;
    };
    // The cases build on each other, as each one stays applied after its redo. Adding Roughness,
    // for instance, counts five channels because the stack started with four.
    const Case cases[] = {
        { "Change texture set resolution",
            [&] { QTest::keyClick(part<Qvx::SizeWidget>("size")->findChild<QComboBox*>("width"), Qt::Key_Down); },
            [&] { return doc.material.getInt2Member("resolutionLog2") == Qvx::PaintData::Int2(11, 11); } },
        { "Change normal mesh map mixing", [&] { QTest::keyClick(part<QComboBox>("normalMixing"), Qt::Key_Up); },
            [&] { return doc.material.getIntValue("additionalNormalMapBlending") == 1; } },
        { "Change UV Padding mode", [&] { QTest::keyClick(part<QComboBox>("uvPadding"), Qt::Key_Down); },
            [&] { return doc.material.getIntValue("paddingMode") == 1; } },
        { "Add Roughness channel",
            [&] {
                const QList<QAction*> actions = part<QToolButton>("add_channel")->menu()->actions();
                for (QAction* action : actions)
                    if (action->text() == QLatin1String("Roughness")) {
                        // Adding the channel takes its entry out of the menu, so the loop ends at
                        // once and does not go on with the other actions.
                        action->trigger();
                        break;
                    }
            },
            [&] { return doc.stack.arraySize("channels") == 5 && rows().size() == 5; } },
        { "Set channel format", [&] { QTest::keyClick(rows().at(0)->findChild<QComboBox*>("format"), Qt::Key_Down); },
            [&] { return doc.stack.getObjectAt("channels", 0).getIntValue("format") == 1; } },
    };
    for (const Case& c : cases) {
        const uint64_t before = hash();
        // The index before the gesture is also the position of the step it makes, so the text can
        // be read from there.
        const int index = undo()->index();
        c.gesture();
        // Exactly one step is allowed. A gesture that made two would not be reversed by the single
        // undo below.
        ASSERT_EQ(undo()->index(), index + 1) << c.step;
        EXPECT_EQ(undo()->text(index), QLatin1String(c.step));
        EXPECT_TRUE(c.done()) << c.step;
        undoByAction();
        EXPECT_EQ(hash(), before) << c.step;
        // Redo brings the change back, which checks the other direction and leaves the document
        // ready for the next case.
        undo()->redo();
        EXPECT_TRUE(c.done()) << c.step << " again";
    }
    // The key moved the stored value from 26 to 1, that is from "Combine" to "Replace". The text
    // is read after an undo and a redo, so the panel has followed the document and not just the
    // key.
    EXPECT_EQ(part<QComboBox>("normalMixing")->currentText(), QStringLiteral("Replace")) << "the panel follows";
    // The key went to the width alone, yet both sides went from 10 to 11: the size stayed square.
    EXPECT_EQ(part<Qvx::SizeWidget>("size")->pow2Size(), Qvx::PaintData::Int2(11, 11));
    // Five of the 28 types are now in the stack, which leaves 23.
    EXPECT_EQ(menuTexts().size(), 23);
}

TEST_F(MaterialViews, TypingAUserChannelNameIsOneStepPerKeyAndATakenNameEmptiesIt)
{
    doc.addChannel(doc.stack, 0x4000, 0);
    open();
    ASSERT_EQ(rows().size(), 3);
    // A user channel can be renamed, while the name of a standard channel such as Base Color is
    // read-only.
    EXPECT_FALSE(nameOf(2)->isReadOnly());
    // No user name is stored yet, so the unfocused field falls back on the channel's own label.
    EXPECT_EQ(nameOf(2)->text(), QStringLiteral("User0"));
    EXPECT_EQ(nameOf(2)->toolTip(), QStringLiteral("User0"));
    const Object user = doc.stack.getObjectAt("channels", 2);
    const uint64_t before = hash();
    focusName(2);
    EXPECT_TRUE(nameOf(2)->text().isEmpty()) << "the focused field shows the raw user name";
    QTest::keyClicks(nameOf(2), QStringLiteral("Coat"));
    // Each of the four keys writes the document and makes a step of its own; the steps are not
    // merged.
    ASSERT_EQ(undo()->index(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(undo()->text(i), QStringLiteral("Rename user channel"));
    EXPECT_EQ(user.getByteArray("userName"), "Coat");
    // Return is where the name is checked against the other channels. "Coat" is free, so nothing
    // changes.
    QTest::keyClick(nameOf(2), Qt::Key_Return);
    EXPECT_EQ(user.getByteArray("userName"), "Coat") << "a free name stays";
    // Takes back the last letter alone. The three undos in the loop remove the rest and lead back
    // to the hash taken before typing.
    undoByAction();
    EXPECT_EQ(user.getByteArray("userName"), "Coa");
    for (int i = 0; i < 3; ++i)
        undoByAction();
    EXPECT_EQ(hash(), before);

    // Another channel's label, in other letter case.
    logLines();
    // Selects the old text so that the first key replaces it.
    nameOf(2)->selectAll();
    QTest::keyClicks(nameOf(2), QStringLiteral("hEIGHT"));
    // While it is being typed a taken name is stored like any other. Return then finds that it
    // matches "Height" when case is ignored, and empties it.
    EXPECT_EQ(user.getByteArray("userName"), "hEIGHT");
    QTest::keyClick(nameOf(2), Qt::Key_Return);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Channel view Custom name 'hEIGHT' already used")));
    EXPECT_EQ(user.getByteArray("userName"), "");
    // Emptying the name is a step as well, with the same text as the typing, so the user can undo
    // it.
    EXPECT_EQ(undo()->text(undo()->index() - 1), QStringLiteral("Rename user channel"));
}

TEST_F(MaterialViews, SlotsRefuseWhatTheyCannotHoldAndEachAcceptedMapIsOneStep)
{
    open();
    Qvx::ResourceImage* curvature = image(QStringLiteral("curvature"));
    Qvx::ResourceImage* occlusion = image(QStringLiteral("occlusion"));
    // A second shelf provides a resource that is not an image, for the refusal below.
    DataUtilsTest::NamedResources others;
    Qvx::AbstractResource* material = others.add(QStringLiteral("procedural/wood"));
    // Slot order: Normal, World space normal, ID, Ambient occlusion, Curvature, Position, Thickness.
    SlotZone* normalZone = zones().at(0);
    SlotZone* occlusionZone = zones().at(3);
    SlotZone* curvatureZone = zones().at(4);
    const QString curvatureUrl = curvature->resourceUrl().absolute().toString();

    emit curvatureZone->resourceSelected(curvature);
    ASSERT_EQ(undo()->index(), 1);
    EXPECT_EQ(undo()->text(0), QStringLiteral("Set curvature map"));
    EXPECT_EQ(meshMapUrl(Qvx::MeshMapUsage_Curvature), curvatureUrl);
    EXPECT_EQ(curvatureZone->title, QStringLiteral("Curvature"));
    EXPECT_EQ(curvatureZone->text, QStringLiteral("curvature"));
    EXPECT_TRUE(curvatureZone->clearable);
    // Reading the log also empties it, so the refusals below see just their own lines.
    logLines();

    // A preview reaches the slot that shows its resource, and no other.
    QPixmap red(4, 4);
    // The pixmap needs content, since the slots record whether the icon they get is null.
    red.fill(Qt::red);
    const Qvx::Previews previews { { Qvx::kDefaultPreviewKey, QIcon(red) } };
    // No slot holds the occlusion image yet, so its preview must reach nobody.
    view->onPreviewGenerated(Qvx::PreviewsKey::forResource(occlusion), previews);
    for (SlotZone* zone : zones())
        EXPECT_FALSE(zone->hasIcon);
    view->onPreviewGenerated(Qvx::PreviewsKey::forResource(curvature), previews);
    EXPECT_TRUE(curvatureZone->hasIcon);
    EXPECT_FALSE(occlusionZone->hasIcon);

    struct Refusal
    {
        SlotZone* zone;
        Qvx::AbstractResource* resource;
        const char* logged; // empty: refused without a word
    };
    // The first resource is no bitmap, the second is held by another slot, and the third is
    // already in this very slot. The last one changes nothing and so is passed over without a
    // message.
    const Refusal refusals[] = {
        { occlusionZone, material, "Material view Only bitmap are supported!" },
        { occlusionZone, curvature,
            "Material view Cannot set ambient occlusion slot: map selected is already used by curvature slot" },
        { curvatureZone, curvature, "" },
    };
    for (const Refusal& r : refusals) {
        const uint64_t before = hash();
        emit r.zone->resourceSelected(r.resource);
        // The index stays at 1, the step that set the curvature map, so a refusal leaves no step
        // behind, not even an empty one.
        EXPECT_EQ(undo()->index(), 1) << r.logged;
        EXPECT_EQ(hash(), before);
        const QStringList lines = logLines();
        // An empty expected text means that nothing at all may be logged.
        if (*r.logged)
            EXPECT_TRUE(lines.contains(QLatin1String(r.logged))) << lines.join('\n').toStdString();
        else
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    }

    // A request from anything but a slot would write the ID map: it is ignored.
    const QString idBefore = meshMapUrl(Qvx::MeshMapUsage_ID);
    // These two are called directly and not through the signal of a slot, so the panel cannot tell
    // which map is meant.
    view->onResourceSelected(occlusion);
    view->onClearRequested();
    EXPECT_EQ(undo()->index(), 1);
    EXPECT_EQ(meshMapUrl(Qvx::MeshMapUsage_ID), idBefore);
    // The loop above emptied the log, so these two lines come from the two ignored calls.
    EXPECT_EQ(logLines().size(), 2);

    // Clearing the default map makes no step; clearing a chosen one sets the default back.
    emit normalZone->clearRequested();
    // The normal slot still has its default map, so there is nothing to remove.
    EXPECT_EQ(undo()->index(), 1);
    emit curvatureZone->clearRequested();
    ASSERT_EQ(undo()->index(), 2);
    EXPECT_EQ(undo()->text(1), QStringLiteral("Remove curvature map"));
    // A cleared slot goes back to the alias URL of its usage and not to an empty one.
    EXPECT_EQ(meshMapUrl(Qvx::MeshMapUsage_Curvature), Qvx::meshMapAliasUrl(Qvx::MeshMapUsage_Curvature));
    // The same pick was refused above while the curvature slot held the image. It is accepted now
    // that this slot has let go of it.
    emit occlusionZone->resourceSelected(curvature);
    EXPECT_EQ(undo()->text(2), QStringLiteral("Set ambient occlusion map")) << "the freed map goes elsewhere";
    // The first undo empties the occlusion slot and the second gives the image back to the
    // curvature slot, so at no point do two slots share it.
    undoByAction();
    undoByAction();
    EXPECT_EQ(meshMapUrl(Qvx::MeshMapUsage_Curvature), curvatureUrl);
}

TEST_F(MaterialViews, BakePostsTheTextureSetAndNothingWithoutAStack)
{
    open();
    QList<Object> baked;
    // The lambda writes to a list that is local to this test, so the connection is cut at the end,
    // before the list goes out of scope.
    const QMetaObject::Connection listening
        = QObject::connect(state, &Qvx::K7AppState::eventPosted, [&](const Qvx::K7Event* event) {
              // Other events may pass through the same signal, so just the bake events are
              // collected.
              if (auto* bake = dynamic_cast<const Qvx::BakeEvent*>(event))
                  baked << bake->material;
          });
    auto* bake = part<QPushButton>("bake");
    EXPECT_EQ(bake->text(), QStringLiteral("Bake Mesh Maps"));
    QTest::mouseClick(bake, Qt::LeftButton);
    ASSERT_EQ(baked.size(), 1);
    EXPECT_EQ(baked.first(), doc.material);
    view->setData(Object());
    // The panel is disabled without a stack and a click would not reach the button. Calling the
    // handler directly shows that it checks for the missing stack itself.
    view->on_bake_released();
    EXPECT_EQ(baked.size(), 1);
    QObject::disconnect(listening);
}

} // namespace
} // namespace ViewsTest
