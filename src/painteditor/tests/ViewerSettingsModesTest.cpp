// What the viewport shows, as the dock changes it: the view modes and their selections, the shortcuts that step
// through them, the temporary displays other panels ask for, and the edits of the dock's controls.

#include "PaintEditorTestSupport.h"
#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveSchemes.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/Slider.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ResourceShader.h"

#include <QComboBox>
#include <QUndoStack>
#include <QUrl>
#include <functional>
#include <vector>

namespace Qvx::test {
namespace {

// Three groups of entries: solo channels 1, 2 and the layer mask; mesh maps 0, 1, 2 and "Other..."; the material.
class FakeModeSelector : public IViewModeSelector
{
public:
    // The combo boxes are only remembered, not filled or owned.
    void addComboBox(QComboBox* comboBox) override { combos << comboBox; }
    QList<QComboBox*> comboBoxes() const override { return combos; }
    void rebuild(const Object&, const Object&) override { ++rebuilds; }
    // An unknown channel gives index -1, which select turns into the first entry. No signal is
    // sent, because here the dock tells the selector what to show; choose and step are the paths
    // that report back.
    void selectSoloChannel(uint32_t channelType) override { select(0, int(channels.indexOf(channelType))); }
    void selectMeshMap(int usage) override { select(1, int(usages.indexOf(usage))); }
    void selectMaterial() override { select(2, 0); }
    int selectedGroup() const override { return group; }
    // While another group is selected, entry counts in that group's list, so the first channel is
    // answered instead of an unrelated one. The mesh map getter does the same with its own list.
    uint32_t selectedChannel() const override { return channels.value(group == 0 ? entry : 0); }
    int selectedMeshMap() const override { return usages.value(group == 1 ? entry : 0); }
    void step(int offset) override
    {
        // The material group has one entry, so stepping in it returns below without a signal.
        const int size = group == 0 ? channels.size() : group == 1 ? usages.size() : 1;
        if (size < 2)
            return;
        // The remainder of a negative number is negative in C++, so the size is added before
        // taking it again. From entry 1 with offset -2 and size 3: -1 % 3 is -1, plus 3 is 2, and
        // the result is entry 2, the last one.
        entry = ((entry + offset) % size + size) % size;
        emit viewerModeChanged(group, group == 0 ? QVariant(selectedChannel()) : QVariant(selectedMeshMap()));
    }
    // Stores the state without touching the combo boxes.
    void setEnabled(bool on) override { enabled = on; }

    // A choice of the user.
    void choose(int chosenGroup, int chosenEntry)
    {
        // The selection changes before the signal goes out, since a slot may ask the selector for
        // its group and entry.
        select(chosenGroup, chosenEntry);
        emit viewerModeChanged(group,
            group == 0       ? QVariant(selectedChannel())
                : group == 1 ? QVariant(selectedMeshMap())
                             : QVariant());
    }

    // The position in each list is the entry number passed to choose, so reordering them changes
    // what the tests select. Entry 3 of the usages is -1, which stands for "Other...".
    QList<uint32_t> channels { 1u, 2u, MaskChannel };
    QList<int> usages { 0, 1, 2, -1 };
    QList<QComboBox*> combos;
    // Starts on the material, matching mode 2 of the default settings.
    int group = 2;
    int entry = 0;
    int rebuilds = 0;
    bool enabled = true;

private:
    void select(int chosenGroup, int chosenEntry)
    {
        group = chosenGroup;
        // indexOf reports a missing value as -1, and the clamp keeps entry a valid index.
        entry = chosenEntry < 0 ? 0 : chosenEntry;
    }
};

class ViewerSettingsModes : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Mounted only when nothing serves this address yet, and then owned by the fixture, which
        // also removes it.
        if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
            qtScheme_ = createQtScheme();
        // The dock asks this hook for its selector while it is being built, so the hook must be in
        // place first. The QObject parent owns the selector and the fixture keeps a plain pointer
        // to drive it.
        DisplaySettingsServices::installed().createViewModeSelector = [this](QComboBox* combo, QObject* parent) {
            selector = new FakeModeSelector();
            selector->setParent(parent);
            selector->addComboBox(combo);
            return selector;
        };
        dock = std::make_unique<ViewerSettings>();
        // Cleared straight away, because the lambda captures this fixture and the hook is shared
        // by the whole process.
        DisplaySettingsServices::installed().createViewModeSelector = {};
        openProject({});
        dock->onProjectOpened(project.get(), nullptr);
    }
    void TearDown() override
    {
        // A test's picker can refer to its local variables, so it is dropped before anything else
        // is torn down.
        DisplaySettingsServices::installed().pickResource = {};
        // The dock goes first, while the resource scheme and the project it works with still
        // exist.
        dock.reset();
        qtScheme_.reset();
        DocumentFixture::TearDown();
    }

    // mode, solo channel, mesh-map usage.
    std::vector<int64_t> shown() const
    {
        // Widening to 64 bits keeps the mask channel 0x80000000 positive and lets the usage -1
        // stand beside it in one list.
        return { int64_t(dock->currentMode()), int64_t(dock->soloChannel()), int64_t(dock->meshMapUsage()) };
    }
    // A document of one texture set whose stack becomes the edited one.
    static void editTextureSet(DataContext& paint)
    {
        Object document = paint.createObject("DataDocument");
        paint.setRoot(document);
        Object textureSet = paint.createObject("DataMaterial");
        document.appendObject("materials", textureSet);
        Object stack = paint.createObject("DataMaterialStack");
        textureSet.appendObject("stacks", stack);
        // The edited stack is state of the whole application and lives in the caller's data
        // context. The caller has to set an empty object again before that context is destroyed.
        K7AppState::instance()->setEditedStack(stack);
    }
    // Looks the control up by its object name, and gives null if the name or the type does not
    // match.
    template <typename T> T* child(const char* name) const { return dock->findChild<T*>(QLatin1String(name)); }

    std::unique_ptr<ViewerSettings> dock;
    FakeModeSelector* selector = nullptr;

private:
    std::unique_ptr<AbstractArchive> qtScheme_;
};

TEST_F(ViewerSettingsModes, ShortcutsAndChoicesMoveThroughTheModesAndTheirEntries)
{
    struct Step
    {
        const char* name;
        std::function<void()> act;
        std::vector<int64_t> expected;
    };
    // The steps build on each other, so their order matters. Changing the mode leaves the other
    // two values alone: after the mask channel is reached it stays stored through the mesh map and
    // material views, until a user's choice sets channel 2.
    const std::vector<Step> steps = {
        { "solo from the material shows the selector's channel", [&] { dock->goToSoloChannel(1); }, { 0, 1, 0 } },
        { "solo again steps", [&] { dock->goToSoloChannel(1); }, { 0, 2, 0 } },
        { "and wraps backwards", [&] { dock->goToSoloChannel(-2); }, { 0, 0x80000000, 0 } },
        { "mesh maps from the solo view", [&] { dock->goToAdditionalMap(1); }, { 1, 0x80000000, 0 } },
        { "mesh maps step", [&] { dock->goToAdditionalMap(2); }, { 1, 0x80000000, 2 } },
        { "the material", [&] { dock->displayMaterial(); }, { 2, 0x80000000, 2 } },
        { "a chosen channel", [&] { selector->choose(0, 1); }, { 0, 2, 2 } },
        { "a chosen mesh map", [&] { selector->choose(1, 1); }, { 1, 2, 1 } },
        { "the mode combo", [&] { dock->setCurrentMode(2); }, { 2, 2, 1 } },
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shown(), step.expected) << step.name;
        // The selector must end on the dock's mode whichever side started the change.
        EXPECT_EQ(selector->selectedGroup(), int(dock->currentMode())) << step.name;
    }

    // While locked, nothing changes the mode; the selections are still written.
    dock->lockViewMode();
    dock->goToSoloChannel(1);
    // Entry 2 is usage 2. It is stored although the view stays on the material.
    selector->choose(1, 2);
    dock->setCurrentMode(0);
    EXPECT_EQ(dock->currentMode(), 2u);
    EXPECT_EQ(dock->meshMapUsage(), 2);
    dock->unlockViewMode();
    // Changes of the view are not edits of the painting, so the undo stack stays empty.
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);
}

TEST_F(ViewerSettingsModes, OtherMapsNeedATextureSetAndAPickedImage)
{
    int picks = 0;
    // Counts the calls and returns null, which is what a cancelled picker gives.
    DisplaySettingsServices::installed().pickResource = [&picks](const QString& filter, QWidget*) {
        EXPECT_EQ(filter, QStringLiteral("Other maps"));
        ++picks;
        return static_cast<AbstractResource*>(nullptr);
    };
    // Entry 3 is "Other...". With no edited texture set the picker is not even opened and the view
    // stays as it was.
    selector->choose(1, 3);
    EXPECT_EQ(shown(), (std::vector<int64_t> { 2, 0, 0 }));
    EXPECT_EQ(picks, 0);

    DataContext paint;
    editTextureSet(paint);
    selector->choose(1, 3);
    EXPECT_EQ(picks, 1);
    // Cancelled: the mode stays and the selector is back on it.
    EXPECT_EQ(shown(), (std::vector<int64_t> { 2, 0, 0 }));
    EXPECT_EQ(selector->selectedGroup(), 2);

    // The default environment serves as a ready image, so this pick succeeds.
    DisplaySettingsServices::installed().pickResource
        = [this](const QString&, QWidget*) { return static_cast<AbstractResource*>(dock->defaultEnvironment()); };
    selector->choose(1, 3);
    // The usage -1 marks a custom image, and its address is kept in the separate member checked
    // below.
    EXPECT_EQ(shown(), (std::vector<int64_t> { 1, 0, -1 }));
    EXPECT_EQ(QString::fromStdString(dock->settingsData(AdditionalMap).getByteArray("resourceImageUrl")),
        QString::fromStdString(dock->defaultEnvironment()->resourceUrl().toStdString()));
    // The local data context ends with the test, so the application must let go of its stack
    // first.
    K7AppState::instance()->setEditedStack(Object());
}

TEST_F(ViewerSettingsModes, ATemporaryDisplayGoesBackUnlessTheUserChangedIt)
{
    const DisplayLayerMaskEvent mask;
    // The event switches to the solo view of the mask channel and remembers the mode it came from,
    // here 2.
    dock->onEventPosted(&mask);
    EXPECT_EQ(shown(), (std::vector<int64_t> { 0, 0x80000000, 0 }));
    const RestorePreviousDisplayEvent restore;
    dock->onEventPosted(&restore);
    EXPECT_EQ(shown()[0], 2);

    dock->onEventPosted(&mask);
    // A choice made during the temporary display becomes the user's own view, so the following
    // restore event leaves it alone.
    selector->choose(0, 1);
    dock->onEventPosted(&restore);
    EXPECT_EQ(shown(), (std::vector<int64_t> { 0, 2, 0 }));

    // A map event needs an edited texture set; an URL that is no mesh map of it is shown as the image.
    const DisplayAdditionalMapEvent map(QStringLiteral("resource://shelf/grid.png"));
    dock->onEventPosted(&map);
    EXPECT_EQ(shown()[0], 0);
    DataContext paint;
    editTextureSet(paint);
    dock->onEventPosted(&map);
    // The address is no mesh map of the texture set, so the usage becomes -1 while solo channel 2
    // stays stored.
    EXPECT_EQ(shown(), (std::vector<int64_t> { 1, 2, -1 }));
    EXPECT_EQ(dock->settingsData(AdditionalMap).getByteArray("resourceImageUrl"), "resource://shelf/grid.png");
    dock->onEventPosted(&restore);
    // Restoring brings back mode 0 but not the earlier mesh map usage, which remains -1.
    EXPECT_EQ(shown(), (std::vector<int64_t> { 0, 2, -1 }));
    K7AppState::instance()->setEditedStack(Object());
}

TEST_F(ViewerSettingsModes, TheControlsStoreTheirValuesConvertedWithoutHistory)
{
    struct Edit
    {
        const char* slider;
        double value;
        unsigned mode;
        const char* member;
        float stored;
    };
    // The conversions differ by control. Exposure is a power of two, so 1 gives 2 and -1 gives
    // 0.5; rotation is a share of the full turn, 90 / 360 = 0.25; the environment opacity is
    // divided by 100; blur and shadow opacity are stored as shown.
    const std::vector<Edit> edits = { { "pbrExposure", 0, Material, "exposure", 1.f },
        { "pbrExposure", 1, Material, "exposure", 2.f }, { "pbrExposure", -1, Material, "exposure", 0.5f },
        { "envRotation", 90, Material, "cubemapRotation", 0.25f },
        { "cubemapOpacity", 50, Material, "cubemapOpacity", 0.5f }, { "envBlur", 50, Material, "cubemapBlur", 50.f },
        { "shadowopacity", 50, Material, "shadowopacity", 50.f } };
    for (const Edit& edit : edits) {
        // Another value first, so that setting the row's value is a change the slider reports.
        child<Slider>(edit.slider)->setValue(edit.value + 3);
        child<Slider>(edit.slider)->setValue(edit.value);
        EXPECT_FLOAT_EQ(dock->settingsData(edit.mode).getPrimitive(edit.member).floatValue(), edit.stored)
            << edit.slider << " " << edit.value;
    }
    child<Slider>("stencilOpacity")->setValue(40);
    EXPECT_FLOAT_EQ(dock->stencilOpacity(), 0.4f);
    child<Slider>("wireframeOpacity")->setValue(70);
    EXPECT_FLOAT_EQ(dock->wireframeOpacity(), 0.7f);
    // The third index reads back as a bias of -3, so the sign turns between control and getter,
    // while the anisotropy index is used as it is.
    child<QComboBox>("mipmapBiasComboBox")->setCurrentIndex(3);
    EXPECT_FLOAT_EQ(dock->lodBias(), -3.f);
    child<QComboBox>("anisotropySamplingComboBox")->setCurrentIndex(4);
    EXPECT_EQ(dock->anisotropy(), 4);
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);

    // Only images make an environment.
    dock->on_pbrCubemap_resourceSelected(dock->defaultShader());
    EXPECT_EQ(
        logged(QStringLiteral("Viewer settings")).filter(QStringLiteral("W The resource isn't an image")).size(), 1);
    EXPECT_TRUE(dock->cubemapUrl().toString().startsWith(QLatin1String("resource://viewer/panorama")));
}

} // namespace
} // namespace Qvx::test
