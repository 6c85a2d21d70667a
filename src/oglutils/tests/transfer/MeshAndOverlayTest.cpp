/*
 * Checks two ways of getting things onto the screen: meshes built from imported or plain position
 * data, and painted images blended over a framebuffer. The mesh tests build small aiMesh objects
 * in memory, pass them to createImportedMesh and inspect the vertex and index buffers, or draw
 * them and read pixels. The overlay tests share a fixture that holds the context data, the cached
 * overlay texture and the target textures. They call drawOverlay repeatedly with the same cache to
 * see when it paints again, and when its texture goes away.
 */
#include "TransferTools.h"
#include "oglutils/src/GuiOverlay.h"
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"

#include <QPainter>
#include <assimp/mesh.h>
#include <cfloat>
#include <stdexcept>

namespace Qvx::TransferTest {

using namespace Qvx::OGLHelpers;
namespace GL = Qvx::OglUtils;

namespace {

// An importer-style mesh: the aiMesh owns every array it points to and frees them with delete[].
struct ImportedMesh
{
    aiMesh mesh;

    // The arrays come from new[] because the aiMesh destructor releases them with delete[]. The
    // vertex count is set here, and newArray relies on it.
    explicit ImportedMesh(std::vector<aiVector3D> positions)
    {
        mesh.mNumVertices = unsigned(positions.size());
        mesh.mVertices = new aiVector3D[positions.size()];
        std::copy(positions.begin(), positions.end(), mesh.mVertices);
    }
    // Call it once per mesh, as an earlier face array would not be released. Indices are taken as
    // given, which lets a test name a vertex that does not exist.
    void setFaces(const std::vector<std::vector<unsigned>>& faces)
    {
        mesh.mNumFaces = unsigned(faces.size());
        mesh.mFaces = new aiFace[faces.size()];
        for (size_t f = 0; f < faces.size(); ++f) {
            mesh.mFaces[f].mNumIndices = unsigned(faces[f].size());
            mesh.mFaces[f].mIndices = new unsigned[faces[f].size()];
            std::copy(faces[f].begin(), faces[f].end(), mesh.mFaces[f].mIndices);
        }
    }
    // Gives each attribute recognisable values: with base 10, vertex 1 gets (11, 10.25, 10.5). The
    // caller hands the array to the mesh, which then owns it.
    aiVector3D* newArray(float base)
    {
        auto* a = new aiVector3D[mesh.mNumVertices];
        for (unsigned i = 0; i < mesh.mNumVertices; ++i)
            a[i] = aiVector3D(base + float(i), base + 0.25f, base + 0.5f);
        return a;
    }
};

// Reads `count` elements, not bytes, from the start of the buffer, and leaves the target unbound.
// For the element array target that also clears the binding in the current vertex array.
template <typename T> std::vector<T> bufferContents(GLenum target, GLuint buffer, size_t count)
{
    std::vector<T> v(count);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, GLsizeiptr(count * sizeof(T)), v.data());
    glBindBuffer(target, 0);
    return v;
}

std::vector<int> semantics(const MeshWithLayout& m)
{
    std::vector<int> s;
    for (const auto& e : m.layout) {
        // The layout is a list that ends at the first entry with semantic 0; what follows is
        // unused.
        if (e.semantic == 0)
            break;
        s.push_back(e.semantic);
    }
    return s;
}

// Three minima, then three maxima, turned inside out so that the first vertex replaces all six.
std::array<float, 6> emptyBox()
{
    return { FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX };
}

// Positions are passed on as clip coordinates, so the meshes below are laid out directly in the
// range -1 to 1. The inputs have to keep these names to be matched with the mesh attributes.
const char* kVertexColorVertex = R"(#version 330 core
in vec3 in_position;
in vec4 in_color0;
out vec4 color;
void main() { color = in_color0; gl_Position = vec4(in_position, 1.0); }
)";
// The uniform has a default of 1, so the colours come through unchanged when nobody sets it.
const char* kVertexColorFragment = R"(#version 330 core
in vec4 color;
uniform vec4 tint = vec4(1.0);
out vec4 fragColor;
void main() { fragColor = color * tint; }
)";
const char* kPositionVertex = R"(#version 330 core
in vec3 in_position;
void main() { gl_Position = vec4(in_position, 1.0); }
)";
const char* kWhiteFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

} // namespace

using MeshBuilderTest = GlTransferTest;

// Builds the same triangle with different sets of attributes and checks the order of the layout,
// the stride and the interleaved floats. Tangent and bitangent go in as a pair or not at all.
TEST_F(MeshBuilderTest, LayoutFollowsTheAttributesPresent)
{
    struct Case
    {
        const char* name;
        bool normals, tangents, bitangents, colors;
        // Indices of the texture coordinate sets to fill; gaps are allowed and must be kept, so
        // set 2 stays Uv2 and does not move up to Uv1.
        std::vector<unsigned> uvSets;
        std::vector<int> semantics;
        int64_t stride;
    };
    // Strides in bytes: three floats for each position or frame vector, four for a colour, two for
    // a uv set. Sets 0 and 2 give 12 + 8 + 8 = 28, the full case 48 + 16 + 8 = 72.
    const std::vector<Case> cases = {
        { "positions only", false, false, false, false, {}, { GL::Position }, 12 },
        { "uv sets 0 and 2", false, false, false, false, { 0, 2 }, { GL::Position, GL::Uv0, GL::Uv2 }, 28 },
        { "tangents without bitangents", true, true, false, false, {}, { GL::Position, GL::Normal }, 24 },
        { "full frame and colour", true, true, true, true, { 7 },
            { GL::Position, GL::Normal, GL::Tangent, GL::Bitangent, GL::Color0, GL::Uv7 }, 12 * 4 + 16 + 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportedMesh m({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
        m.setFaces({ { 0, 1, 2 } });
        if (c.normals)
            m.mesh.mNormals = m.newArray(10);
        if (c.tangents)
            m.mesh.mTangents = m.newArray(20);
        if (c.bitangents)
            m.mesh.mBitangents = m.newArray(30);
        if (c.colors) {
            m.mesh.mColors[0] = new aiColor4D[3];
            for (unsigned i = 0; i < 3; ++i)
                m.mesh.mColors[0][i] = aiColor4D(0.1f * float(i), 0.2f, 0.3f, 0.4f);
        }
        // Each set has its own base, so a mixed-up set would show: set 2 starts at 300, and its
        // vertex 1 must read 301, 300.25.
        for (unsigned k : c.uvSets)
            m.mesh.mTextureCoords[k] = m.newArray(100.f * float(k + 1));
        auto box = emptyBox();
        const auto built = createImportedMesh(&m.mesh, box);
        ASSERT_TRUE(built);
        EXPECT_EQ(semantics(*built), c.semantics);
        EXPECT_EQ(built->mesh.vertices().stride(), c.stride);

        // Vertex 1 as interleaved: position, then the attributes in semantic order; uv keeps x and y only.
        const auto floats
            = bufferContents<float>(GL_ARRAY_BUFFER, built->mesh.vertices().id(), size_t(3 * c.stride / 4));
        std::vector<float> expected = { 1, 0, 0 };
        if (c.normals)
            expected.insert(expected.end(), { 11, 10.25f, 10.5f });
        // Tangents alone are left out of the buffer, which is why the third case has a stride of
        // 24 and not 36.
        if (c.tangents && c.bitangents)
            expected.insert(expected.end(), { 21, 20.25f, 20.5f, 31, 30.25f, 30.5f });
        if (c.colors)
            expected.insert(expected.end(), { 0.1f, 0.2f, 0.3f, 0.4f });
        for (unsigned k : c.uvSets)
            expected.insert(expected.end(), { 100.f * float(k + 1) + 1, 100.f * float(k + 1) + 0.25f });
        // Cuts out the second vertex, with the stride turned from bytes into floats: a stride of
        // 28 means floats 7 to 13. Vertex 1 is used because a wrong stride would not show in
        // vertex 0.
        const std::vector<float> vertex1(floats.begin() + c.stride / 4, floats.begin() + 2 * c.stride / 4);
        EXPECT_EQ(vertex1, expected);
    }
}

TEST_F(MeshBuilderTest, FacesThatAreNoTrianglesAreSkippedAndTheBoxGrows)
{
    ImportedMesh first({ { -1, 0, 2 }, { 3, 1, 0 }, { 0, -2, 1 }, { 0, 0, 5 } });
    // A point, a line, a quad (its first triangle), a face naming a vertex the mesh lacks, a triangle.
    first.setFaces({ { 3 }, { 0, 1 }, { 0, 1, 2, 3 }, { 0, 1, 9 }, { 1, 2, 3 } });
    auto box = emptyBox();
    const auto built = createImportedMesh(&first.mesh, box);
    ASSERT_TRUE(built);
    // Two triangles remain of the five faces: 0, 1, 2 from the quad and 1, 2, 3 from the last
    // face. Index 9 is out of range with four vertices, so that whole face is dropped.
    EXPECT_EQ(built->mesh.indexCount(), 6u);
    EXPECT_EQ(bufferContents<uint32_t>(GL_ELEMENT_ARRAY_BUFFER, built->mesh.indexBuffer(), 6),
        (std::vector<uint32_t> { 0, 1, 2, 1, 2, 3 }));
    // Minimum x, y, z, then maximum x, y, z, over the four vertices.
    EXPECT_EQ(box, (std::array<float, 6> { -1, -2, 0, 3, 1, 5 }));

    // The box is not reset by the next mesh.
    ImportedMesh second({ { 7, 0.5f, 1 }, { 0, 0, 0 }, { 0, 0, 0 } });
    second.setFaces({ { 0, 1, 2 } });
    ASSERT_TRUE(createImportedMesh(&second.mesh, box));
    // Only the maximum x moves, from 3 to 7; the other coordinates of the second mesh lie inside
    // the box already.
    EXPECT_EQ(box, (std::array<float, 6> { -1, -2, 0, 7, 1, 5 }));

    // Nothing to draw: no mesh, no faces, or only points and lines; the box stays as it was.
    ImportedMesh lines({ { 100, 100, 100 }, { 0, 0, 0 } });
    // The mesh has vertices but no faces yet, so nothing is built.
    EXPECT_FALSE(createImportedMesh(&lines.mesh, box));
    lines.setFaces({ { 0, 1 }, { 1 } });
    EXPECT_FALSE(createImportedMesh(&lines.mesh, box));
    EXPECT_FALSE(createImportedMesh(nullptr, box));
    // Still 7 although the refused mesh has a vertex at 100: a mesh that is not built must not
    // widen the box.
    EXPECT_EQ(box[3], 7.f);
}

// Draws both kinds of mesh into one small target, to show that buffers, layout and attribute
// locations fit together and not just that the buffer contents look right.
TEST_F(MeshBuilderTest, BuiltMeshesRender)
{
    ColorTarget target(32, 32);
    GL::OglProgramCache cache;

    // An imported mesh with vertex colours: a green quad over the right half.
    ImportedMesh quad({ { 0, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 }, { 1, 1, 0 } });
    // Both triangles run counter-clockwise and share the edge between vertices 1 and 2.
    quad.setFaces({ { 0, 1, 2 }, { 2, 1, 3 } });
    quad.mesh.mColors[0] = new aiColor4D[4];
    for (unsigned i = 0; i < 4; ++i)
        quad.mesh.mColors[0][i] = aiColor4D(0, 1, 0, 1);
    auto box = emptyBox();
    const auto imported = createImportedMesh(&quad.mesh, box);
    ASSERT_TRUE(imported);
    GL::OglProgram* colored = cache.program(kVertexColorVertex, kVertexColorFragment, GL::defaultVertexAttributes());
    ASSERT_TRUE(colored->isLinked());
    target.bind();
    {
        // The block ends both binders, the mesh before the program, so that the next draw starts
        // with its own pair.
        GL::OglProgram::Binder use(*colored);
        GL::OglMesh::Binder bind(imported->mesh, colored->attributeLocations());
        bind.drawElements(GL_TRIANGLES);
    }

    // A position mesh: a white triangle in the lower left corner.
    const auto positions = createPositionMesh({ -1, -1, 0, -0.5f, -1, 0, -1, -0.5f, 0 }, { 0, 1, 2 });
    ASSERT_TRUE(positions);
    EXPECT_EQ(positions->vertices().stride(), 12);
    GL::OglProgram* white = cache.program(kPositionVertex, kWhiteFragment, GL::defaultVertexAttributes());
    {
        GL::OglProgram::Binder use(*white);
        GL::OglMesh::Binder bind(*positions, white->attributeLocations());
        bind.drawElements(GL_TRIANGLES);
    }
    // One pixel inside each shape, and one at (8, 24) that is left of the quad and above the
    // triangle, so it must keep the cleared value.
    EXPECT_EQ(target.pixel(24, 16), (std::array<int, 4> { 0, 255, 0, 255 }));
    EXPECT_EQ(target.pixel(1, 1), (std::array<int, 4> { 255, 255, 255, 255 }));
    EXPECT_EQ(target.pixel(8, 24), (std::array<int, 4> { 0, 0, 0, 0 }));

    const auto buffer = createPositionBuffer({ 0, 0, 0, 1, 1, 1 });
    ASSERT_TRUE(buffer);
    // Six floats make two vertices of three.
    EXPECT_EQ(buffer->vertexCount(), 2u);
    // Without positions or without indices there is nothing to draw, and the result is empty
    // instead of a mesh with empty buffers.
    EXPECT_FALSE(createPositionBuffer({}));
    EXPECT_FALSE(createPositionMesh({ 0, 0, 0 }, {}));
    EXPECT_FALSE(createPositionMesh({}, { 0 }));
}

class OverlayTest : public GlTransferTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the context data is made for the GL context that the
        // test runs in.
        GlTransferTest::SetUp();
        data_ = std::make_unique<GL::OglContextData>();
    }
    // Runs in reverse of the set-up: the GL objects go while the context is still there, and the
    // context data with its framebuffer goes before the textures attached to it.
    void TearDown() override
    {
        if (cache_.texture != 0)
            glDeleteTextures(1, &cache_.texture);
        data_.reset();
        for (GLuint t : targets_)
            glDeleteTextures(1, &t);
        GlTransferTest::TearDown();
    }
    // A cleared RGBA8 target of w x h attached to the context data's framebuffer.
    GL::OglTexture attachTarget(int w, int h)
    {
        GL::OglTexture t { GL::createTexture(GL_TEXTURE_2D), { uint32_t(w), uint32_t(h), 0, GL_RGBA8 } };
        t.setTextureData();
        // Noted for TearDown, as a test may attach several targets and the returned value does not
        // own its texture.
        targets_.push_back(t.id);
        data_->framebufferBinder.attachTextures(t, 0, GL::OglTexture {});
        GL::OglStates clearStates;
        // The framebuffer fills in the states that suit the new target, and they are applied
        // before the clear. The clear is opaque black, so untouched pixels later read 0, 0, 0,
        // 255.
        data_->framebuffer.setupStates(clearStates);
        data_->setStates(clearStates);
        data_->clear({ 0.f, 0.f, 0.f, 1.f }, 1.f, GL_COLOR_BUFFER_BIT);
        return t;
    }
    std::array<int, 4> texel(const GL::OglTexture& t, int x, int y)
    {
        // Fetches the whole level for one texel, which is fine for small test targets. Row 0 is
        // GL's bottom row: in a 300 pixel wide target, (60, 130) starts at byte (130 * 300 + 60) *
        // 4 = 156240.
        std::vector<uint8_t> pixels(size_t(t.desc.width) * t.desc.height * 4);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const uint8_t* p = pixels.data() + (size_t(y) * t.desc.width + size_t(x)) * 4;
        return { p[0], p[1], p[2], p[3] };
    }

    std::unique_ptr<GL::OglContextData> data_;
    // Lives through all drawOverlay calls of a test; it is what lets a second call skip painting.
    OverlayTexture cache_;
    std::vector<GLuint> targets_;
};

TEST_F(OverlayTest, PaintedImageIsBlendedUprightAtTheDevicePosition)
{
    const GL::OglTexture target = attachTarget(300, 200);
    QSize painted;
    qreal ratio = 0;
    const auto paint = [&](QImage& image) {
        painted = image.size();
        ratio = image.devicePixelRatio();
        // What stays transparent must let the target show through, which the texel at (60, 50)
        // checks.
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Logical coordinates: the top half red, the bottom right quarter half-transparent blue.
        p.fillRect(QRect(0, 0, 100, 25), QColor(255, 0, 0));
        p.fillRect(QRect(50, 25, 50, 25), QColor(0, 0, 255, 128));
    };
    // A 100 x 50 area at ratio 2, placed at (10, 20): the image is 200 x 100 pixels and the
    // viewport starts at (20, 40), as the position is scaled too.
    drawOverlay(cache_, paint, OverlayArea { 100, 50, 2, 10, 20 }, *data_);
    EXPECT_EQ(painted, QSize(200, 100));
    EXPECT_EQ(ratio, 2.0);
    EXPECT_EQ(cache_.pixelRatio, 2);
    EXPECT_EQ(cache_.desc.width, 200u);
    EXPECT_EQ(cache_.desc.internalFormat, GLenum(GL_RGBA8));
    EXPECT_EQ(data_->cachedStates().viewport, (std::array<int32_t, 4> { 20, 40, 200, 100 }));

    // GL rows grow upwards: the image's top rows are at the viewport's top (y 40 + 100).
    EXPECT_TRUE(OglTest::near(texel(target, 60, 130), { 255, 0, 0, 255 })) << OglTest::str(texel(target, 60, 130));
    // Relative to the viewport this is (40, 10) from the bottom left, in the quarter that was not
    // painted, so the black clear colour remains.
    EXPECT_TRUE(OglTest::near(texel(target, 60, 50), { 0, 0, 0, 255 })) << OglTest::str(texel(target, 60, 50));
    // Alpha is blended by the same factors as colour: 0.5 x 0.5 + 1 x 0.5.
    EXPECT_TRUE(OglTest::near(texel(target, 180, 50), { 0, 0, 128, 191 }, 3)) << OglTest::str(texel(target, 180, 50));
    // Outside the viewport on either side: 5 lies before its left edge at 20, and 250 beyond its
    // right edge at 220.
    EXPECT_TRUE(OglTest::near(texel(target, 5, 5), { 0, 0, 0, 255 }));
    EXPECT_TRUE(OglTest::near(texel(target, 250, 130), { 0, 0, 0, 255 }));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

// Uses one cache for a series of calls and counts how often the paint function runs. At the end an
// empty paint function is passed with a new size: the repaint is due, so calling it throws.
TEST_F(OverlayTest, RepaintsOnlyWhenForcedOrResized)
{
    // Smaller than the 200 x 100 overlay, so the viewport has to be cut to 150 pixels in width.
    attachTarget(150, 100);
    int paints = 0;
    const auto paint = [&](QImage& image) {
        ++paints;
        image.fill(Qt::white);
    };
    const OverlayArea area { 100, 50, 2, 10, 20 };
    drawOverlay(cache_, paint, area, *data_);
    const GLuint first = cache_.texture;
    drawOverlay(cache_, paint, area, *data_);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(cache_.texture, first);
    // Clipped to the framebuffer's size.
    EXPECT_EQ(data_->cachedStates().viewport, (std::array<int32_t, 4> { 20, 40, 150, 100 }));

    drawOverlay(cache_, paint, area, *data_, true);
    EXPECT_EQ(paints, 2);
    // GL may hand out a freed name again, so this also relies on the new texture being generated
    // while the old one still exists.
    EXPECT_FALSE(glIsTexture(first)) << "the replaced texture is deleted";

    // The logical size is the same, but ratio 1 makes the image 100 x 50 instead of 200 x 100, so
    // it has to be painted again.
    drawOverlay(cache_, paint, OverlayArea { 100, 50, 1, 0, 0 }, *data_);
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(cache_.desc.width, 100u);
    drawOverlay(cache_, paint, OverlayArea { 100, 50, 1, 5, 5 }, *data_);
    EXPECT_EQ(paints, 3) << "moving the area needs no repaint";

    // No paint function while a repaint is due.
    EXPECT_THROW(drawOverlay(cache_, nullptr, OverlayArea { 10, 10, 1, 0, 0 }, *data_), std::bad_function_call);
}

TEST_F(OverlayTest, ResetDeletesTheTextureAndForcesTheNextRepaint)
{
    attachTarget(100, 50);
    int paints = 0;
    const auto paint = [&](QImage& image) {
        ++paints;
        image.fill(QColor(0, 255, 0));
    };
    const OverlayArea area { 100, 50, 1, 0, 0 };
    drawOverlay(cache_, paint, area, *data_);
    const GLuint drawn = cache_.texture;
    ASSERT_TRUE(glIsTexture(drawn));

    cache_.reset();
    EXPECT_FALSE(glIsTexture(drawn));
    EXPECT_EQ(cache_.texture, 0u);
    // A ratio of 0 together with an empty description matches no area that is drawn here, so the
    // next draw has to paint.
    EXPECT_EQ(cache_.pixelRatio, 0);
    EXPECT_EQ(cache_.desc, GL::OglTextureDesc());
    cache_.reset(); // nothing left to delete

    // The same area again is painted anew into a fresh target.
    const GL::OglTexture target = attachTarget(100, 50);
    // Same area as before the reset; without it this call would reuse the texture, and the count
    // would stay at 1.
    drawOverlay(cache_, paint, area, *data_);
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(OglTest::near(texel(target, 50, 25), { 0, 255, 0, 255 })) << OglTest::str(texel(target, 50, 25));

    // A holder on the heap goes with its texture.
    auto* held = new ImageOverlay;
    drawOverlay(*held, paint, area, *data_);
    // Kept apart because the holder is gone after destroy, while the name is still needed to ask
    // GL about the texture.
    const GLuint heldTexture = held->texture;
    ImageOverlay::destroy(held);
    EXPECT_FALSE(glIsTexture(heldTexture));
    // Null is accepted and does nothing, so callers need no check of their own.
    ImageOverlay::destroy(nullptr);
}

} // namespace Qvx::TransferTest
