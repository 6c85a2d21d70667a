/*
 * Tests the GL diagnostics: printing, hashing and dumping lists of GL state, turning driver debug
 * messages into log lines, writing a texture level as a DDS file, and timing GPU work. The helpers
 * turn results into plain text, lines or bytes, so the checks can compare exact strings and header
 * offsets. Some steps raise GL errors on purpose and are followed by tolerateGlErrors() in the
 * same test. The debug tests also replace the message hook held by the fixture, which then has to
 * be installed again.
 */
#include "TransferTools.h"
#include "oglutils/src/GlDebugOutput.h"
#include "oglutils/src/GlStateQuery.h"
#include "oglutils/src/GpuTimer.h"
#include "oglutils/src/OglTexture.h"
#include "testsupport/src/GlTestContext.h"

#include <QElapsedTimer>
#include <fstream>
#include <map>
#include <sstream>

namespace Qvx::TransferTest {

namespace GL = Qvx::OglUtils;

namespace {

std::string printed(const GL::GlStateQuery& query)
{
    std::ostringstream out;
    GL::printGlState(out, query);
    return out.str();
}

// Occurrence counts from 0 among entries with the same label. The decrement runs only on a
// matching label, so asking for 1 passes over the first match and returns the second. The result
// refers into the list, which must outlive it. When there is no such entry the exception fails the
// test, or is itself what the test expects.
const GL::GlStateQuery& entry(const std::vector<GL::GlStateQuery>& list, const std::string& label, int occurrence = 0)
{
    for (const GL::GlStateQuery& q : list) {
        const char* l = std::visit([](const auto& e) { return e.label; }, q);
        if (label == l && occurrence-- == 0)
            return q;
    }
    throw std::runtime_error("no entry " + label);
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that can't be opened gives an empty vector, so callers assert the size before they read
// words from it.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Copies the bytes because an offset needn't be aligned for a 32-bit read. The value comes out in
// the machine's byte order, which has to be little-endian to match DDS. There is no range check:
// offset + 4 must not exceed the size.
uint32_t word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t w = 0;
    std::memcpy(&w, bytes.data() + offset, 4);
    return w;
}

std::string tempPath(const char* name)
{
    return (testTempDir() + "/" + name).toStdString();
}

} // namespace

using GlStateListTest = GlTransferTest;

TEST_F(GlStateListTest, ListsHaveTheirShapeAndPrintOneLineAnEntry)
{
    // The same two counts make up the line total in the state dump test, so a new list entry means
    // changing both places.
    EXPECT_EQ(GL::textureStateList().size(), 12u);
    EXPECT_EQ(GL::contextStateList().size(), 208u);

    // Without a texture bound the default texture answers.
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(printed(GL::textureStateList()[0]), "\tNAME: 0\n");

    GLuint buffers[2] = { 0, 0 };
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    const auto& context = GL::contextStateList();
    // The array buffer binding prints as a float, hence the six decimals after the buffer name,
    // while the element array binding prints as an integer.
    EXPECT_EQ(printed(entry(context, "ARRAY BUFFER BINDING")),
        "\tARRAY BUFFER BINDING: " + std::to_string(buffers[0]) + ".000000\n");
    EXPECT_EQ(printed(entry(context, "ELEMENT ARRAY BUFFER BINDING")),
        "\tELEMENT ARRAY BUFFER BINDING: " + std::to_string(buffers[1]) + "\n");
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);

    glViewport(1, 2, 30, 40);
    glBlendColor(0.25f, 0.5f, 0.75f, 1.f);
    // Floats print with six decimals, booleans as 0 or 1. The write mask and blend rows rely on
    // GL's initial values, as this test sets neither.
    const std::map<std::string, std::string> lines = {
        { "VIEWPORT", "\tVIEWPORT: 1, 2, 30, 40\n" },
        { "BLEND COLOR", "\tBLEND COLOR: 0.250000, 0.500000, 0.750000, 1.000000\n" },
        { "COLOR WRITEMASK", "\tCOLOR WRITEMASK: 1, 1, 1, 1\n" },
        { "BLEND", "\tBLEND: 0\n" },
    };
    for (const auto& [label, line] : lines)
        EXPECT_EQ(printed(entry(context, label)), line);
    // Exactly two floats.
    float a = 0, b = 0;
    // Takes the character after the second float. Three conversions with a newline here mean the
    // line ends after two values; a third value would leave a comma instead.
    char rest = 0;
    EXPECT_EQ(std::sscanf(printed(entry(context, "VIEWPORT BOUNDS RANGE")).c_str(), "\tVIEWPORT BOUNDS RANGE: %f, %f%c",
                  &a, &b, &rest),
        3);
    EXPECT_EQ(rest, '\n');
    EXPECT_LT(a, b);

    // Duplicated labels are separate entries.
    for (const char* label : { "SHADER COMPILER", "MAX FRAGMENT UNIFORM COMPONENTS", "TEXTURE BINDING BUFFER" }) {
        // Occurrence 1 found and occurrence 2 absent means that exactly two entries carry the
        // label.
        EXPECT_NO_THROW(entry(context, label, 1)) << label;
        EXPECT_THROW(entry(context, label, 2), std::runtime_error) << label;
    }
    // The two entries differ in type, and their order in the list matters: the boolean one comes
    // first.
    EXPECT_TRUE(std::holds_alternative<GL::BoolState>(entry(context, "SHADER COMPILER", 0)));
    EXPECT_TRUE(std::holds_alternative<GL::IntState>(entry(context, "SHADER COMPILER", 1)));

    // A query the driver refuses.
    const GL::GlStateQuery bogus = GL::IntState { { 0x1234, "BOGUS" } };
    EXPECT_EQ(printed(bogus), "\tBOGUS: GL ERROR\n");
    tolerateGlErrors();
}

TEST_F(GlStateListTest, HashFollowsEveryListedState)
{
    const uint64_t first = GL::hashContextStates();
    // Hashing twice in a row shows that the queries themselves don't alter any state that goes
    // into the hash.
    EXPECT_EQ(GL::hashContextStates(), first);
    glEnable(GL_BLEND);
    EXPECT_NE(GL::hashContextStates(), first);
    glDisable(GL_BLEND);
    // Back to the first value once blending is off again: the hash depends on the current state
    // and not on the changes that led to it.
    EXPECT_EQ(GL::hashContextStates(), first);
    glViewport(0, 0, 7, 9);
    EXPECT_NE(GL::hashContextStates(), first);

    // A refused query folds the same constant every time, whatever its value count.
    uint64_t one = 5, two = 5, four = 5;
    // The hash is folded into the first argument, so all three start from the same seed of 5. The
    // queries hold 1, 2 and 4 values; folding once per value would make the results differ. The
    // last check shows that a refused query still changes the seed.
    GL::hashGlState(one, GL::IntState { { 0x1234, "BOGUS" } });
    GL::hashGlState(two, GL::Int2State { { 0x1234, "BOGUS" } });
    GL::hashGlState(four, GL::Float4State { { 0x1234, "BOGUS" } });
    EXPECT_EQ(one, two);
    EXPECT_EQ(one, four);
    EXPECT_NE(one, 5u);
    tolerateGlErrors();

    // Negative and positive zero hash alike; another value does not.
    const GL::GlStateQuery blendColor = entry(GL::contextStateList(), "BLEND COLOR");
    // Each call starts from seed 0, so results differ only through the blend colour. The two zeros
    // compare equal but differ in their sign bit, and hashing the raw bytes would tell them apart.
    const auto hashOf = [&](float r) {
        glBlendColor(r, 0.f, 0.f, 0.f);
        uint64_t seed = 0;
        GL::hashGlState(seed, blendColor);
        return seed;
    };
    EXPECT_EQ(hashOf(-0.f), hashOf(0.f));
    EXPECT_NE(hashOf(0.5f), hashOf(0.f));
}

using GlDebugTest = GlTransferTest;

TEST_F(GlDebugTest, LevelsFilterDriverMessagesIntoLoggerLines)
{
    struct Case
    {
        int level;
        std::vector<std::string> passed;
    };
    // Each step up in level drops the least severe kind still passing: notifications at 1, then
    // low severity as well at 2.
    const Case cases[] = {
        { 0, { "High", "Medium", "Low", "Notification" } },
        { 1, { "High", "Medium", "Low" } },
        { 2, { "High", "Medium" } },
    };
    for (const Case& c : cases) {
        GlLogCapture log;
        GL::enableDebugOutput(c.level);
        // The test inserts the messages itself, so the result doesn't depend on what a driver
        // chooses to report. A length of -1 tells GL that the text is null-terminated.
        for (const GLenum severity :
            { GL_DEBUG_SEVERITY_HIGH, GL_DEBUG_SEVERITY_MEDIUM, GL_DEBUG_SEVERITY_LOW, GL_DEBUG_SEVERITY_NOTIFICATION })
            glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 1, severity, -1, "probe");
        std::vector<std::string> expected;
        for (const std::string& s : c.passed)
            expected.push_back("Marker|Application|" + s + " :: probe");
        std::vector<std::string> got;
        for (const auto& line : log.lines) {
            // Every passed message is logged at the same logger severity; the GL severity appears
            // only in the text.
            EXPECT_EQ(line.first, 1) << "warning severity";
            got.push_back(line.second);
        }
        EXPECT_EQ(got, expected) << "level " << c.level;
    }
    // The fixture's own hook is back for its teardown.
    debug_.reset();
    // The reset has to come first. Assigning straight away would construct the new object before
    // destroying the old one, so whatever the old destructor undoes would hit the new hook.
    debug_ = std::make_unique<OglTest::GlDebugErrors>();
}

TEST(GlDebugNames, CallbacksNameEveryValue)
{
    GlLogCapture log;
    // The callbacks are called directly, so no driver is involved. GL passes the source before the
    // type, but the line shows the type first. A length of 3 cuts "abcdef" to "abc", while -1
    // takes the text up to its terminator.
    GL::debugMessageCallback(
        GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_PUSH_GROUP, 0, GL_DEBUG_SEVERITY_LOW, 3, "abcdef", nullptr);
    GL::debugMessageCallback(0x1, 0x2, 0, 0x3, -1, "odd", nullptr);
    // The AMD form has a category in place of type and source, so its lines have two parts and not
    // three. The length of 2 cuts "xyz" to "xy".
    GL::debugMessageCallbackAmd(
        0, GL_DEBUG_CATEGORY_SHADER_COMPILER_AMD, GL_DEBUG_SEVERITY_MEDIUM_AMD, 2, "xyz", nullptr);
    GL::debugMessageCallbackAmd(0, GL_DEBUG_CATEGORY_API_ERROR_AMD, GL_DEBUG_SEVERITY_HIGH_AMD, -1, "bad", nullptr);
    GL::debugMessageCallbackAmd(0, 0x7, 0x8, -1, "?", nullptr);
    std::vector<std::string> got;
    for (const auto& line : log.lines)
        got.push_back(line.second);
    EXPECT_EQ(got,
        (std::vector<std::string> { "Push|Shader Compiler|Low :: abc", "Unknown|Unknown|Unknown :: odd",
            "Shader Complier|Medium :: xy", "API Error|High :: bad", "Unknown|Unknown :: ?" }));
}

TEST_F(GlDebugTest, WithoutDebugExtensionsOneWarningAndNoCallback)
{
    GlLogCapture log;
    void* before = nullptr;
    glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &before);
    // Empty capabilities stand for a context without debug extensions, whatever the real one
    // offers. The callback pointer read before and after shows that nothing was installed.
    GL::enableDebugOutput(0, GL::GlCapabilities {});
    void* after = nullptr;
    glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &after);
    EXPECT_EQ(after, before);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], (std::pair<int, std::string> { 1, "OpenGL debug outputs not available" }));
}

TEST_F(GlDebugTest, StateDumpHoldsHeaderAndEveryLine)
{
    const std::string path = tempPath("states.txt");
    GL::dumpGlStates(path.c_str());
    const std::vector<std::string> lines = fileLines(path);
    // Three heading lines, 12 texture states, one heading and 208 context states make 224 lines.
    // So texture states fill indices 3 to 14, the second heading is at 15 and context states start
    // at 16.
    ASSERT_EQ(lines.size(), 3u + 12u + 1u + 208u);
    EXPECT_EQ(lines[0], "==========OpenGL States==========");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "CURRENT TEXTURE");
    EXPECT_EQ(lines[3], "\tNAME: 0");
    EXPECT_EQ(lines[15], "CURRENT STATES");
    // Searching backwards from position 0 can match only at the start of the line, so a result of
    // 0 means the line begins with this text.
    EXPECT_EQ(lines[16].rfind("\tACTIVE TEXTURE: ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("\tMAX ELEMENT INDEX: ", 0), 0u);
    for (size_t i = 3; i < lines.size(); ++i)
        if (i != 15) {
            EXPECT_EQ(lines[i].rfind("\t", 0), 0u) << lines[i];
        }
    tolerateGlErrors(); // the list queries some states a core context refuses

    // Nowhere to write: nothing happens.
    GL::dumpGlStates("/sys/devices/system/cpu/possible");
    tolerateGlErrors();
}

TEST_F(GlDebugTest, TextureDumpWritesADdsImageMagickOpens)
{
    std::vector<uint8_t> texels(512 * 256 * 4);
    // A row is 512 * 4 = 2048 bytes, so i / 2048 is the row number. Without that term the rows
    // would be identical, since 2048 * 7 is a multiple of 256, and a mix-up of rows couldn't be
    // seen.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 7 + i / 2048);
    GL::OglTextureDesc desc { 512, 256, GL::OglTextureDesc::Mipmaps, GL_RGBA8 };
    GL::OglAutoTexture texture = GL::OglAutoTexture::create(desc, texels.data());
    GLuint other = GL::createTexture(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, other);
    // With a pack buffer bound, GL takes the destination pointer of a texture read as an offset
    // into that buffer. The dump must therefore unbind it while reading, and afterwards restore
    // both this binding and the bound texture.
    GLuint pack = 0;
    glGenBuffers(1, &pack);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack);
    glBufferData(GL_PIXEL_PACK_BUFFER, 64, nullptr, GL_STREAM_READ);

    const std::string path = tempPath("level2.dds");
    GL::dumpTextureDds(texture.id(), path.c_str(), 2);
    GLint bound = 0, packBound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBound);
    EXPECT_EQ(GLuint(bound), other);
    EXPECT_EQ(GLuint(packBound), pack);
    // Has to be unbound before the glGetTexImage call below, which writes to client memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &pack);

    const std::vector<uint8_t> bytes = fileBytes(path);
    // Level 2 of 512 x 256 is 128 x 64, at 4 bytes a texel 32768 bytes. The 128 bytes before it
    // are the 4-byte magic number and the 124-byte header.
    ASSERT_EQ(bytes.size(), 128u + 32768u);
    // Keys are byte offsets. Height, at 12, comes before width, at 16. The red mask 0xFF is the
    // lowest byte of each texel, so the data is in the order R, G, B, A that the read-back below
    // also uses.
    const std::map<size_t, uint32_t> words
        = { { 0, 0x20534444 }, { 4, 124 }, { 8, 0x1007 }, { 12, 64 }, { 16, 128 }, { 76, 32 }, { 80, 0x41 }, { 84, 0 },
              { 88, 32 }, { 92, 0xFF }, { 96, 0xFF00 }, { 100, 0xFF0000 }, { 104, 0xFF000000 }, { 108, 0x1002 } };
    for (const auto& [offset, value] : words)
        EXPECT_EQ(word(bytes, offset), value) << "offset " << offset;
    std::vector<uint8_t> level(32768);
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(std::equal(level.begin(), level.end(), bytes.begin() + 128));

    std::string output;
    // Lets a separate reader judge the file; the identify tool has to be installed where the test
    // runs.
    EXPECT_EQ(runTool("identify -format '%w %h' '" + path + "'", &output), 0) << output;
    EXPECT_EQ(output, "128 64");

    // Past the smallest level: a 1 x 1 header.
    const std::string tiny = tempPath("tiny.dds");
    // The smallest level of a 512 x 256 texture is 9, so halving 12 times would give 0 for both
    // sides; the header must hold 1 instead.
    GL::dumpTextureDds(texture.id(), tiny.c_str(), 12);
    const std::vector<uint8_t> tinyBytes = fileBytes(tiny);
    ASSERT_GE(tinyBytes.size(), 128u);
    EXPECT_EQ(word(tinyBytes, 12), 1u);
    EXPECT_EQ(word(tinyBytes, 16), 1u);
    tolerateGlErrors(); // level 12 does not exist
    glDeleteTextures(1, &other);
}

TEST_F(GlDebugTest, TextureDumpPixelFormats)
{
    struct Case
    {
        GLenum internalFormat;
        uint32_t flags, fourCC, bits, red, green;
        size_t pixelBytes;
    };
    // The first four rows, with flags 4, name their format by the number in fourCC and leave the
    // bit count and masks at 0. The other four leave fourCC at 0 and describe the texel by its bit
    // count and masks.
    const Case cases[] = {
        { GL_RGBA16F, 4, 113, 0, 0, 0, 8 },
        { GL_R32F, 4, 114, 0, 0, 0, 4 },
        { GL_RG16F, 4, 112, 0, 0, 0, 4 },
        { GL_RGBA16, 4, 36, 0, 0, 0, 8 },
        { GL_R16, 0x20000, 0, 16, 0xFFFF, 0, 2 },
        { GL_RG16, 0x20001, 0, 32, 0xFFFF0000, 0xFFFF, 4 },
        { GL_R8, 0x20000, 0, 8, 0xFF, 0, 1 },
        { GL_RG8, 0x20001, 0, 16, 0xFF, 0xFF00, 2 },
    };
    for (const Case& c : cases) {
        // 3 x 2 texels: rows whose size is no multiple of the pack alignment.
        GL::OglAutoTexture texture = GL::OglAutoTexture::create({ 3, 2, 0, c.internalFormat });
        const std::string path = tempPath("format.dds");
        GL::dumpTextureDds(texture.id(), path.c_str(), 0);
        const std::vector<uint8_t> bytes = fileBytes(path);
        ASSERT_GE(bytes.size(), 128u);
        EXPECT_EQ(word(bytes, 80), c.flags) << c.internalFormat;
        EXPECT_EQ(word(bytes, 84), c.fourCC) << c.internalFormat;
        EXPECT_EQ(word(bytes, 88), c.bits) << c.internalFormat;
        EXPECT_EQ(word(bytes, 92), c.red) << c.internalFormat;
        EXPECT_EQ(word(bytes, 96), c.green) << c.internalFormat;
        EXPECT_EQ(word(bytes, 104), 0u) << c.internalFormat;
        // Six texels with no row padding. For GL_R8 that is 6 bytes, although a pack alignment of
        // 4 would round each 3-byte row up to 4.
        EXPECT_EQ(bytes.size() - 128, 6 * c.pixelBytes) << c.internalFormat;
    }
}

using GpuTimerTest = GlTransferTest;

TEST_F(GpuTimerTest, MeasuresMillisecondsAndReleasesItsQuery)
{
    ColorTarget target(1024, 1024);
    GL::GpuTimer timer;
    EXPECT_FALSE(timer.isRunning());
    QElapsedTimer wall;
    wall.start();
    timer.start();
    EXPECT_TRUE(timer.isRunning());
    // Taken while the timer runs, because the query is expected to be gone after stop() and its
    // name is needed to check that.
    const GLuint query = timer.query;
    for (int i = 0; i < 20; ++i) {
        glClearColor(float(i) / 20.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const double ms = timer.stop();
    // Read after stop(), so the wall clock encloses the whole measurement. The comparison below
    // allows 1 ms on top for differences between the two clocks.
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(glIsQuery(query));
    // Milliseconds, not nanoseconds or seconds: within the wall-clock time that enclosed the work.
    EXPECT_GT(ms, 0.0);
    EXPECT_LE(ms, wallMs + 1.0);

    // The name the GPU passes use measures the same way.
    GL::OglTimer again;
    again.start();
    for (int i = 0; i < 20; ++i)
        glClear(GL_COLOR_BUFFER_BIT);
    // No stop() comes before this: elapsedMs() ends the measurement itself, as the next check
    // shows.
    EXPECT_GT(again.elapsedMs(), 0.0);
    EXPECT_FALSE(again.isRunning());
}

TEST_F(GpuTimerTest, DroppedWhileRunningEndsAndFreesItsQuery)
{
    ColorTarget target(64, 64);
    // Declared outside the block so that the query name can still be tested once the timer is
    // destroyed.
    GLuint dropped = 0;
    {
        GL::GpuTimer timer;
        timer.start();
        dropped = timer.query;
        glClear(GL_COLOR_BUFFER_BIT);
    }
    EXPECT_FALSE(glIsQuery(dropped));
    // The query was ended too: a new one can begin on the same target.
    while (glGetError() != GL_NO_ERROR) { }
    // Old error flags are cleared just before, so an error seen below comes from this timer.
    // Beginning a query while another is active on the same target raises GL_INVALID_OPERATION,
    // which is how a query left open would show.
    GL::GpuTimer next;
    next.start();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glClear(GL_COLOR_BUFFER_BIT);
    next.stop();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace Qvx::TransferTest
