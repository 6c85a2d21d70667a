/*
 * Checks how numbers map to names, what a remote connection starts with, and how tone mapper and
 * light settings reach the attributes of database elements. The fixture starts the library, and
 * its two helpers store plain elements and read an attribute back as text. The tests use the
 * context's time stamp as a write counter: it goes up by one for each change attempted, even a
 * failed one, and reading does not move it. Comparing it before and after a call therefore shows
 * whether a setter touched the database or found the value already held.
 */
#include "StandInFixture.h"
#include "iray/src/Light.h"
#include "iray/src/RemoteConnection.h"
#include "iray/src/RemoteRenderingNames.h"
#include "iray/src/SceneElement.h"
#include "iray/src/ToneMapperController.h"
#include "ptsdk/Values.h"

#include <cmath>
#include <functional>

namespace Qvx::IRay::testing {
namespace {

// Walks each table in both directions: position i in the row's names must give that name, and the
// name must give i back. The order of the names in a row is thus the numbering itself.
TEST(RemoteRenderingNames, NumbersAndNamesBothWays)
{
    using ToName = const char* (*)(int);
    using FromName = int (*)(const std::string&);
    struct Row
    {
        const char* table;
        ToName name;
        FromName number;
        std::vector<const char*> names;
        // The name given for a number outside the table. It is not always the first entry: service
        // kind falls back to "vca", its number 1, while the other three fall back to number 0.
        const char* outside;
    };
    const Row rows[] = {
        { "service kind", serviceKindName, serviceKindFromName, { "iray_server", "vca" }, "vca" },
        { "video format", videoFormatName, videoFormatFromName, { "h264", "lossless", "png", "jpg" }, "h264" },
        { "video mode", videoModeName, videoModeFromName, { "streaming", "synchronous", "batch" }, "streaming" },
        { "scheduler mode", schedulerModeName, schedulerModeFromName, { "batch", "interactive" }, "batch" },
    };
    for (const Row& row : rows) {
        const int size = int(row.names.size());
        for (int i = 0; i < size; ++i) {
            EXPECT_STREQ(row.name(i), row.names[i]) << row.table << " " << i;
            EXPECT_EQ(row.number(row.names[i]), i) << row.table << " " << row.names[i];
        }
        // The longest table has four names, so 7 lies past the end of every row and -1 lies before
        // its start.
        EXPECT_STREQ(row.name(7), row.outside) << row.table;
        EXPECT_STREQ(row.name(-1), row.outside) << row.table;
        // An unknown name gives the table's size, one past the last valid number: 4 for video
        // format, 2 for service kind. Callers can tell it from a match by comparing with the size.
        // For video format, "H264" differs from a real name only in case.
        EXPECT_EQ(row.number("H264"), size) << row.table << ": names compare case-sensitively";
        EXPECT_EQ(row.number(""), size) << row.table;
    }
}

TEST(RemoteConnection, StartsWithItsDefaults)
{
    const RemoteConnection connection;
    EXPECT_EQ(connection.serviceKind, 0);
    EXPECT_EQ(connection.bridgeAddress, "");
    EXPECT_EQ(connection.bridgeSecurityToken, "");
    // Mode and format are compared through their names, so the check ties the default number to
    // its meaning.
    EXPECT_STREQ(videoModeName(connection.videoMode), "streaming");
    EXPECT_STREQ(videoFormatName(connection.videoFormat), "h264");
    EXPECT_EQ(connection.videoMaxLag, 3);
    EXPECT_EQ(connection.videoBitrate, 5000000);
    EXPECT_EQ(connection.videoFramerate, 15);
    EXPECT_TRUE(connection.firstFlag);
    EXPECT_TRUE(connection.secondFlag);
    // The joined text is empty only if each of the three strings is.
    EXPECT_EQ(connection.proxyAddress + connection.proxyUser + connection.proxyPassword, "");
}

class SceneAttributesTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
        // Drops what start-up reported, so that a test can compare the whole log with its own
        // messages.
        log_->clear();
    }

    // Stores an empty element of the given type under the name. The change takes effect when the
    // guard leaves scope. A failed assertion here ends only this helper, and the calling test runs
    // on.
    void storeElement(const char* type, const char* name, ptsdk::Uint8 privacy = 0)
    {
        TransactionGuard guard = TransactionGuard::change(context_);
        ptsdk::Handle<ptsdk::IInterface> element(guard->create(type));
        ASSERT_EQ(guard->store(element.get(), name, privacy), 0);
    }

    // The attribute's value as text: numbers, flags, strings and colours.
    std::string attribute(const char* element, const char* name)
    {
        TransactionGuard guard = TransactionGuard::read(context_);
        ptsdk::Handle<const ptsdk::IElement> held(guard->access<ptsdk::IElement>(element));
        // An element that can't be accessed and an attribute that isn't set both end as "(none)".
        ptsdk::Handle<const ptsdk::IData> value(held ? held->access_attribute(name) : nullptr);
        if (!value)
            return "(none)";
        float number = 0;
        bool flag = false;
        std::string text;
        ptsdk::Color colour {};
        // The types are tried in turn and the first that fits decides the form. A flag must be
        // refused as a float, or true would read as a number. Numbers print with six decimals, so
        // 2.0f gives "2.000000".
        if (ptsdk::get_value(value.get(), number) == 0)
            return std::to_string(number);
        if (ptsdk::get_value(value.get(), flag) == 0)
            return flag ? "true" : "false";
        // Only red and alpha are shown, so a change in green or blue alone would not be seen in
        // the text.
        if (ptsdk::get_value(value.get(), colour) == 0)
            return std::to_string(colour.r) + " " + std::to_string(colour.a);
        if (ptsdk::get_value(value.get(), text) == 0)
            return "'" + text + "'";
        return "(other)";
    }
};

// Runs each parameter through the same three steps: the default again, another value, then that
// value again. Only the second step may write.
TEST_F(SceneAttributesTest, TheToneMapperWritesEachParameterOnceItChanges)
{
    storeElement("Camera", "camera");
    ToneMapperController controller(context_, "camera");
    EXPECT_EQ(attribute("camera", "mip_gamma"), "(none)") << "construction writes nothing";

    struct Row
    {
        const char* attribute;
        // Passes the value the controller holds from construction, so the row also fixes what each
        // default is.
        std::function<bool(ToneMapperController&)> setDefault;
        std::function<bool(ToneMapperController&)> setOther;
        // The attribute's text after setOther, in the form that attribute() gives.
        const char* written;
    };
    // There is one row for each of the 13 parameters that reset() writes. The two white points
    // differ only in their last component, which shows that it takes part in the comparison.
    const Row rows[] = {
        { "tm_tonemapper", [](auto& c) { return c.setToneMapper(0); }, [](auto& c) { return c.setToneMapper(1); },
            "'mia_exposure_photographic'" },
        { "iray_internal_tonemapper", [](auto& c) { return c.setInternalToneMapper(true); },
            [](auto& c) { return c.setInternalToneMapper(false); }, "false" },
        { "mip_cm2_factor", [](auto& c) { return c.setCm2Factor(1.0f); }, [](auto& c) { return c.setCm2Factor(2.0f); },
            "2.000000" },
        { "mip_whitepoint", [](auto& c) { return c.setWhitepoint(1.04287f, 0.983863f, 1.03358f, 1.0f); },
            [](auto& c) { return c.setWhitepoint(1.04287f, 0.983863f, 1.03358f, 0.5f); }, "1.042870 0.500000" },
        { "mip_film_iso", [](auto& c) { return c.setFilmIso(100.0f); }, [](auto& c) { return c.setFilmIso(200.0f); },
            "200.000000" },
        { "mip_camera_shutter", [](auto& c) { return c.setCameraShutter(0.125f); },
            [](auto& c) { return c.setCameraShutter(0.5f); }, "0.500000" },
        { "mip_f_number", [](auto& c) { return c.setFNumber(8.0f); }, [](auto& c) { return c.setFNumber(2.0f); },
            "2.000000" },
        { "mip_vignetting", [](auto& c) { return c.setVignetting(0.0f); },
            [](auto& c) { return c.setVignetting(1.0f); }, "1.000000" },
        { "mip_crush_blacks", [](auto& c) { return c.setCrushBlacks(0.2f); },
            [](auto& c) { return c.setCrushBlacks(0.5f); }, "0.500000" },
        { "mip_burn_highlights", [](auto& c) { return c.setBurnHighlights(0.25f); },
            [](auto& c) { return c.setBurnHighlights(0.5f); }, "0.500000" },
        { "mip_burn_highlights_per_component", [](auto& c) { return c.setBurnHighlightsPerComponent(true); },
            [](auto& c) { return c.setBurnHighlightsPerComponent(false); }, "false" },
        { "mip_saturation", [](auto& c) { return c.setSaturation(1.0f); },
            [](auto& c) { return c.setSaturation(0.5f); }, "0.500000" },
        { "mip_gamma", [](auto& c) { return c.setGamma(1.0f); }, [](auto& c) { return c.setGamma(2.2f); }, "2.200000" },
    };
    for (const Row& row : rows) {
        // Taken anew for each row, because every earlier row has moved the stamp on by one.
        const quint32 start = context_->timeStamp();
        EXPECT_TRUE(row.setDefault(controller)) << row.attribute;
        EXPECT_EQ(context_->timeStamp(), start) << row.attribute << ": the default is held already";
        EXPECT_TRUE(row.setOther(controller)) << row.attribute;
        EXPECT_EQ(context_->timeStamp(), start + 1) << row.attribute;
        EXPECT_EQ(attribute("camera", row.attribute), row.written) << row.attribute;
        EXPECT_TRUE(row.setOther(controller)) << row.attribute;
        EXPECT_EQ(context_->timeStamp(), start + 1) << row.attribute << ": written once";
    }

    // The table left kind 1 set, and each kind here differs from the one before it. Kind 2 has a
    // name of its own, while 0 and the unknown 3 and -1 all write an empty string and still
    // succeed.
    for (int kind : { 2, 0, 3, -1 }) {
        ASSERT_TRUE(controller.setToneMapper(kind));
        EXPECT_EQ(attribute("camera", "tm_tonemapper"), kind == 2 ? "'tm_custom_tonemapper'" : "''") << kind;
    }

    // The first call differs from the 2.2 held. The second meets a NaN already held, and since NaN
    // is unequal even to itself, it writes again: two calls, two steps of the stamp.
    const quint32 beforeNan = context_->timeStamp();
    controller.setGamma(std::nanf(""));
    controller.setGamma(std::nanf(""));
    EXPECT_EQ(context_->timeStamp(), beforeNan + 2) << "a NaN never equals what is held";

    // Goes back to the values of the setDefault column, here from a held NaN and kind -1.
    controller.reset();
    EXPECT_EQ(attribute("camera", "mip_gamma"), "1.000000");
    EXPECT_EQ(attribute("camera", "tm_tonemapper"), "''");
}

TEST_F(SceneAttributesTest, ResetOnAMissingCameraTriesEveryWriteAndKeepsTheDefaults)
{
    ToneMapperController controller(context_, "no_camera");
    const quint32 start = context_->timeStamp();
    controller.reset();
    // One attempt for each of the 13 parameters: the first failure does not end the reset, and
    // each failed attempt still moves the stamp.
    EXPECT_EQ(context_->timeStamp(), start + 13);
    // The fields hold the defaults: setting one writes nothing.
    EXPECT_TRUE(controller.setFilmIso(100.0f));
    EXPECT_EQ(context_->timeStamp(), start + 13);
    // A failed write keeps the old value and reports it.
    EXPECT_FALSE(controller.setFilmIso(400.0f));
    EXPECT_EQ(context_->timeStamp(), start + 14) << "the attempt counts as a change";
    EXPECT_FALSE(controller.setFilmIso(400.0f)) << "still 100 held: tried again";
}

// Stands in for the scene's material instances, which only need to tell their database name.
struct FakeMaterialInstance
{
    std::string elementName;
    std::string name() const { return elementName; }
};

TEST_F(SceneAttributesTest, ALightIsMadeOnceAndTakesMaterialsAndFlags)
{
    quint32 start = context_->timeStamp();
    // Held by pointer so that it can be destroyed further down while the second light on the same
    // name lives on.
    auto light = std::make_unique<Light>(context_, "light");
    EXPECT_EQ(context_->timeStamp(), start + 1);
    EXPECT_TRUE(light->exists());
    start = context_->timeStamp();
    Light same(context_, "light");
    EXPECT_EQ(context_->timeStamp(), start) << "an existing light is not made again";
    // Recreating needs a free name, and the first light's element still holds it.
    EXPECT_FALSE(same.recreate()) << "the name is taken";

    storeElement("Material_instance", "red");
    storeElement("Material_instance", "blue");
    auto red = std::make_shared<FakeMaterialInstance>(FakeMaterialInstance { "red" });
    auto blue = std::make_shared<FakeMaterialInstance>(FakeMaterialInstance { "blue" });
    // A null material is refused by the return value.
    EXPECT_FALSE(light->setMaterial(std::shared_ptr<FakeMaterialInstance>()));
    ASSERT_TRUE(light->setMaterial(red));
    EXPECT_EQ(attribute("light", "material"), "'red'");
    ASSERT_TRUE(light->setMaterial(blue)) << "a second material edits the reference";
    EXPECT_EQ(attribute("light", "material"), "'blue'");
    // Compares pointers: the light hands back the very object it was last given, not a new one
    // with the same name.
    EXPECT_EQ(light->material<FakeMaterialInstance>(), blue);
    // The log must hold only the two refusals that follow, since it is compared as a whole.
    log_->clear();

    auto missing = std::make_shared<FakeMaterialInstance>(FakeMaterialInstance { "missing" });
    EXPECT_FALSE(light->setMaterial(missing));
    // The light was stored before this scope was pushed. An element stored with privacy 1 inside
    // it is more private than the light, so the light may not refer to it.
    ASSERT_TRUE(context_->pushScope());
    {
        TransactionGuard guard = TransactionGuard::change(context_);
        ptsdk::Handle<ptsdk::IInterface> element(guard->create("Material_instance"));
        ASSERT_EQ(guard->store(element.get(), "private", 1), 0);
    }
    auto hidden = std::make_shared<FakeMaterialInstance>(FakeMaterialInstance { "private" });
    EXPECT_FALSE(light->setMaterial(hidden));
    // The entries are in call order: first the name that doesn't exist, then the one that is too
    // private.
    EXPECT_EQ(log_->entries(),
        (std::vector<RecordingDelegate::Entry> { { "There is no element with that name.", "(null)", 1 },
            { "The reference can not be set to the element because the element is in a more private scope than the "
              "reference.",
                "(null)", 1 } }));
    EXPECT_EQ(light->material<FakeMaterialInstance>(), blue) << "refused materials change nothing";
    EXPECT_EQ(attribute("light", "material"), "'blue'");
    // Undoes pushScope before the light is changed and removed.
    context_->popScope();

    light->setMatte(true);
    light->setShadowCast(false);
    EXPECT_EQ(attribute("light", "matte"), "true");
    EXPECT_EQ(attribute("light", "shadow_cast"), "false");

    // Destroyed, the light that made the element removes it; flags on it now commit unchanged.
    light.reset();
    // The second light found its element already there, so it holds no claim on it and sees it
    // disappear with its maker.
    EXPECT_FALSE(same.exists());
    start = context_->timeStamp();
    same.setMatte(true);
    // Setting a flag without an element still counts as one change, but it does not bring the
    // element back.
    EXPECT_EQ(context_->timeStamp(), start + 1);
    EXPECT_FALSE(same.exists());
    // The name is free now, so the same call that failed earlier succeeds.
    EXPECT_TRUE(same.recreate());
    EXPECT_TRUE(same.exists());
}

} // namespace
} // namespace Qvx::IRay::testing
