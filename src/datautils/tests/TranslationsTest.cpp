// The channel names are found by Qt's own translation tool in the sources, in the context the labels are
// translated in, and read back from its .ts file by Python's XML parser.

#include "testsupport/src/GlTestContext.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Collects the translatable texts of one context and lets the tests look up expected labels among
// them. Each call runs lupdate over two source folders, then a Python script that prints the texts
// of the context line by line, and returns them as a set. Both programs must be present on the
// machine. If either fails, the failure is recorded and an empty set comes back, so the lookups
// that follow fail as well.
QSet<QString> contextTexts(const QString& context)
{
    const QString ts = Qvx::testTempDir() + "/channels.ts";
    QProcess lupdate;
    lupdate.start(QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/lupdate",
        { "-silent", LIMNEX_SOURCE_DIR "/src/paintdata/src", LIMNEX_SOURCE_DIR "/src/datautils/src", "-ts", ts });
    // A timeout, a program that never started and a non-zero exit code all end here. ADD_FAILURE
    // is used because the ASSERT macros cannot return from a function that has a result.
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        ADD_FAILURE() << "lupdate: " << lupdate.readAllStandardError().toStdString();
        return {};
    }
    QProcess python;
    python.start("python3", { LIMNEX_TEST_DATA_DIR "/ts_messages.py", ts, context });
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python: " << python.readAllStandardError().toStdString();
        return {};
    }
    QSet<QString> texts;
    // Without SkipEmptyParts, a newline at the end would put an empty text into the set and upset
    // the exact count checked for blending modes.
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        texts.insert(line);
    return texts;
}

} // namespace

TEST(Translations, EveryChannelNameIsInTheChannelTypeContext)
{
    const QSet<QString> texts = contextTexts("ChannelType");
    const char* expected[] = { "Base Color", "color", "Height", "height", "Specular", "spec", "Opacity", "op",
        "Emissive", "emiss", "Displacement", "displ", "Glossiness", "gloss", "Roughness", "rough", "Anisotropy level",
        "a lvl", "Anisotropy angle", "a angl", "Transmissive", "trans", "Reflection", "refl", "Ior", "ior", "Metallic",
        "metal", "User0", "user0", "User1", "user1", "User2", "user2", "User3", "user3", "User4", "user4", "User5",
        "user5", "User6", "user6", "User7", "user7", "Normal", "nrm", "Ambient occlusion", "ao", "Diffuse", "diff",
        "Specular level", "s lvl", "Blending mask", "mask", "Scattering", "scatt", "All", "all" };
    // EXPECT lets the loop go on, so one run names all the missing texts.
    for (const char* text : expected)
        EXPECT_TRUE(texts.contains(text)) << text;
}

TEST(Translations, DisplayTextsAndBlendingModesAreInTheirContexts)
{
    const QSet<QString> labels = contextTexts("Label");
    // Lookup is case-sensitive, so "Color selection" and "Color Selection" are separate entries,
    // and both must be found.
    const char* expectedLabels[] = { "Erase", "Selection", "Color selection", "Compare mask", "Anchor point", "UNKNOWN",
        "Physical eraser", "Physical paint", "Physical projection", "Clone Tool", "Polygon Fill", "Color Selection",
        "Compare Mask", "Action Group", "ID", "Ambient occlusion", "World space normal", "Thickness", "Intensive",
        "Lightweight", "Very High (16spp)", "0 - Soft (Lightweight Performance)",
        "3 - Very Sharp (Intensive Performance)", "Solo", "Mesh map", "Material" };
    for (const char* text : expectedLabels)
        EXPECT_TRUE(labels.contains(text)) << text;

    const QSet<QString> blending = contextTexts("BlendingMode");
    // An exact size, unlike the lookups elsewhere: 32 + 32 - 1 = 63. Adding or removing a blending
    // mode means changing this number.
    EXPECT_EQ(blending.size(), 63); // 32 long labels and 32 short codes, "Tint" being both
    for (const char* text : { "Darken (Min)", "Drk", "Signed addition (AddSub)", "Sadd", "Passthrough", "Pthr" })
        EXPECT_TRUE(blending.contains(text)) << text;
}
