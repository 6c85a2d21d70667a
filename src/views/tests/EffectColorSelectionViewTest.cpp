// The colour-selection panel of a mask effect in the first texture set of the application's document: picks
// through "Pick color" and the colour picker's answer over ID maps that PIL writes (which texel, which colour or
// none, each followed by the restored display), the sliders as steps of the project's history, and the source
// bitmap and the rows as the panel's requests, each one step that "Edit > Undo" reverses.

#include "views/src/EffectColorSelectionView.h"

#include "AppDocument.h"
#include "SliderGestures.h"
#include "TavrelShelf.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/tests/NamedResources.h"
#include "k7applicationstate/src/K7Event.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"
#include "views/src/ColorView.h"
#include "views/src/ResourceDropZone.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <optional>

namespace ViewsTest {
namespace {

// Drives the panel with a real effect in layer 0 whose source bitmap is resolved through a lookup
// the fixture installs. SetUp has the images written, enters them in that lookup under their
// absolute URLs, then gives the effect to the panel. A listener turns the application's display,
// pick and restore events into strings in the order they are posted. pick() plays both the user's
// click and the picker's answer, after which the tests compare the effect's colours, the undo
// history and the panel's rows. TearDown must put the earlier lookup back, because the installed
// one is a member of the fixture.
class EffectColorSelectionViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        ASSERT_TRUE(folder.mount());
        QProcess python;
        // The script takes the temporary folder as its one argument and writes there the PNG files
        // that are opened below by name.
        python.start(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/id_maps.py"), dir.path() });
        // False covers both a script that never started and one still running after a minute, so
        // the exit code below is read only from a finished process.
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        maps = registry.createContext(QStringLiteral("maps"), &folder);
        for (const char* name : { "rgba8", "lum16", "rgb8" }) {
            images[name] = Qvx::ResourceImage::create(
                QLatin1String(name), QUrl(QStringLiteral("/%1.png").arg(QLatin1String(name))), maps, "v1");
            ASSERT_TRUE(images[name]) << name;
            // The key has to be the same string that useSource() stores in the effect, as the
            // lookup matches on it. The lookup holds bare pointers while the images map keeps the
            // ownership.
            lookup.resources[images[name]->resourceUrl().absolute().toString()] = images[name].get();
        }
        previousLookup = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);
        // The lambda captures the fixture and has no receiver object that would end the
        // connection, so the handle is kept for TearDown. Other events are ignored, among them the
        // ColorPickedEvent that pick() sends through this same signal, so the list holds only what
        // was asked of the application.
        connect = QObject::connect(state, &Qvx::K7AppState::eventPosted, [this](const Qvx::K7Event* event) {
            if (auto* display = dynamic_cast<const Qvx::DisplayAdditionalMapEvent*>(event))
                posted << QStringLiteral("display ") + display->url;
            else if (dynamic_cast<const Qvx::PickColorEvent*>(event))
                posted << QStringLiteral("pick");
            else if (dynamic_cast<const Qvx::RestorePreviousDisplayEvent*>(event))
                posted << QStringLiteral("restore");
        });
        effect = Qvx::createColorSelectionFilter(doc.context, false);
        // The effect is appended directly, not through an operation, so it leaves no step: the
        // slider test later expects its drag to be the only one in the history.
        doc.layer(0).getObject("actions").appendObject("items", effect);
        view = std::make_unique<Qvx::EffectColorSelectionView>();
        pair(view.get());
        view->setData(effect);
    }
    void TearDown() override
    {
        // The listener goes first, so nothing posted while the panel is destroyed reaches the
        // list. The panel goes before the lookup it may still be using is replaced.
        QObject::disconnect(connect);
        view.reset();
        Qvx::setResourceLookup(previousLookup);
        AppDocument::TearDown();
    }

    // Writes the URL straight into the effect instead of asking the panel. Callers therefore read
    // the step count after this call and compare only what the pick adds.
    void useSource(const char* name)
    {
        effect.getObject("sourceBitmap")
            .setPrimitive(
                "urlToBitmapRes", Primitive(images[name]->resourceUrl().absolute().toString().toUtf8().toStdString()));
    }
    // "Pick color", then the picker's answer; the colours chosen afterwards.
    std::vector<Qvx::PaintData::Float3> pick(float u, float v, bool valid = true)
    {
        // Without this, the "restore" left by an earlier pick would satisfy the wait below at
        // once.
        posted.clear();
        QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("pickColorButton")), Qt::LeftButton);
        Qvx::ColorPickedEvent picked;
        picked.u = u;
        picked.v = v;
        picked.picked = doc.material;
        picked.valid = valid;
        // The event is a local object passed by pointer, so a receiver may use it only while the
        // signal is being emitted.
        emit state->eventPosted(&picked);
        // The answer may be handled after the signal returns, so events are processed until the
        // restore arrives, for at most five seconds. A timeout is recorded as a failure, but the
        // colours are still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return posted.contains(QStringLiteral("restore")); }, 5000));
        std::vector<Qvx::PaintData::Float3> out;
        for (size_t i = 0; i < effect.arraySize("selectedColors"); ++i)
            out.push_back(effect.getStructAt("selectedColors", int32_t(i)).getPrimitive("value").float3Value());
        return out;
    }

    // Members are built in this order and destroyed in reverse: the folder's initializer needs the
    // directory's path, and the images must go before the registry whose context they were created
    // in.
    QTemporaryDir dir;
    Qvx::FileSystemArchive folder { QUrl::fromLocalFile(dir.path()), Qvx::AbstractArchive::ReadOnly };
    Qvx::ResourcesManager_ registry;
    Qvx::ResourceContext* maps = nullptr;
    std::map<std::string, Qvx::Owner<Qvx::ResourceImage>> images;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previousLookup = nullptr;
    QMetaObject::Connection connect;
    QStringList posted;
    Object effect;
    std::unique_ptr<Qvx::EffectColorSelectionView> view;
};

// A row per pick: the source, the UV, whether the pick hit, and the colour added (none when nothing is).
TEST_F(EffectColorSelectionViews, APickAddsTheTexelsColourOnceAndAlwaysRestoresTheDisplay)
{
    using Colour = std::optional<Qvx::PaintData::Float3>;
    struct Case
    {
        const char* source;
        float u, v;
        bool valid;
        Colour added;
    };
    // The rows run in order on one effect, so the colours add up, and the third row depends on the
    // black that the first one added. The 16-bit row expects 32768/65535, about 0.50001. A value
    // cut to 8 bits would be 128/255, about 0.50196, and would miss the 1e-5 tolerance.
    const Case cases[] = {
        { "rgba8", 0.f, 0.f, true, Qvx::PaintData::Float3(0.f, 0.f, 0.f) },
        { "rgba8", 0.99f, 0.99f, true, std::nullopt }, // alpha 0
        { "rgba8", 0.2f, 0.3f, true, std::nullopt }, // black again: already chosen
        { "lum16", 0.1f, 0.1f, true, Qvx::PaintData::Float3(32768.f / 65535.f, 32768.f / 65535.f, 32768.f / 65535.f) },
        { "rgb8", 0.f, 0.f, true, Qvx::PaintData::Float3(10.f / 255.f, 200.f / 255.f, 30.f / 255.f) },
        { "rgb8", 0.99f, 0.99f, false, std::nullopt }, // Escape
        { nullptr, 0.5f, 0.5f, true, std::nullopt }, // no source
    };
    // Running total of colours: 1 after the first row, 2 after "lum16", 3 after the first "rgb8"
    // pick, and unchanged by the other rows.
    size_t expected = 0;
    for (const Case& c : cases) {
        if (c.source)
            useSource(c.source);
        else
            effect.getObject("sourceBitmap").setPrimitive("urlToBitmapRes", Primitive(std::string()));
        const int steps = undo()->count();
        const std::vector<Qvx::PaintData::Float3> colours = pick(c.u, c.v, c.valid);
        const QString url = c.source ? images[c.source]->resourceUrl().absolute().toString() : QString();
        // The order matters: the source is displayed before the picker starts, and the restore
        // ends every row, including the miss. With no source the display request carries an empty
        // URL.
        EXPECT_EQ(posted, (QStringList { "display " + url, "pick", "restore" })) << (c.source ? c.source : "none");
        if (c.added) {
            ++expected;
            ASSERT_EQ(colours.size(), expected) << c.source << " " << c.u;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(colours.back()[k], (*c.added)[k], 1e-5) << c.source << " " << k;
            EXPECT_EQ(undo()->count(), steps + 1);
            // Steps are indexed from zero, so the count taken before the pick is the index of the
            // step it added.
            EXPECT_EQ(undo()->text(steps), QStringLiteral("Add selected color"));
        } else {
            EXPECT_EQ(colours.size(), expected) << (c.source ? c.source : "none") << " " << c.u;
            EXPECT_EQ(undo()->count(), steps);
        }
    }
    EXPECT_EQ(view->findChildren<Qvx::ColorView*>().size(), expected) << "one row per colour";
    // Takes back the "rgb8" colour, the last one added, so two colours and two rows remain.
    undoByAction();
    EXPECT_EQ(effect.arraySize("selectedColors"), expected - 1);
    EXPECT_EQ(view->findChildren<Qvx::ColorView*>().size(), expected - 1);
}

TEST_F(EffectColorSelectionViews, ASliderDragIsOneStepOfTheProjectAndTheSourceAndRowsAreRequests)
{
    view->resize(500, 500);
    view->show();
    // The drag is made of mouse events on a laid-out slider, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const float before = effect.getPrimitive("tolerance").floatValue();
    dragSlider(view->findChild<Qvx::Slider*>(QStringLiteral("tolerance")));
    ASSERT_EQ(undo()->count(), 1) << "one merged step";
    EXPECT_EQ(undo()->text(0), QStringLiteral("Change tolerance"));
    EXPECT_NE(effect.getPrimitive("tolerance").floatValue(), before);
    undoByAction();
    EXPECT_FLOAT_EQ(effect.getPrimitive("tolerance").floatValue(), before);

    // Takes the bitmap object away altogether, so the request below has to create one and not just
    // change its URL.
    effect.setObject("sourceBitmap", Object());
    auto* zone = view->findChild<Qvx::ResourceDropZone*>(QStringLiteral("sourceBitmap"));
    DataUtilsTest::NamedResources others;
    emit zone->resourceSelected(others.add(QStringLiteral("notes")));
    EXPECT_TRUE(logLines().contains(QStringLiteral("Effect Select Color View Only bitmap are supported!")))
        << logLines().join('\n').toStdString();
    // The index is compared here, not the count. The undone drag stays in the history as a step to
    // redo, with the count at 1 and the index at 0. A new step replaces it, which would leave the
    // count at 1 while the index moves on.
    const int steps = undo()->index();
    emit zone->resourceSelected(images["rgb8"].get());
    ASSERT_EQ(undo()->index(), steps + 1);
    EXPECT_EQ(undo()->text(steps), QStringLiteral("Change color source image"));
    ASSERT_TRUE(effect.getObject("sourceBitmap").isValid()) << "a bitmap made for the first source";
    EXPECT_EQ(QString::fromStdString(effect.getObject("sourceBitmap").getByteArray("urlToBitmapRes")),
        images["rgb8"]->resourceUrl().absolute().toString());

    pick(0.f, 0.f);
    ASSERT_EQ(effect.arraySize("selectedColors"), 1u);
    auto* row = view->findChild<Qvx::ColorView*>();
    ASSERT_NE(row, nullptr);
    const int before2 = undo()->index();
    // The row is not touched after this signal, since it goes away with its colour.
    emit row->removeClicked();
    ASSERT_EQ(undo()->index(), before2 + 1);
    EXPECT_EQ(undo()->text(before2), QStringLiteral("Remove selected color"));
    EXPECT_EQ(effect.arraySize("selectedColors"), 0u);
    undoByAction();
    EXPECT_EQ(effect.arraySize("selectedColors"), 1u);
}

} // namespace
} // namespace ViewsTest
