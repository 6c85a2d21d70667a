/*
 * These tests stand in for the layer preview service's surroundings: a store that keeps the
 * thumbnails it is given, a render delegate that records request batches, and engine results whose
 * status, dirty flag and texture the test chooses. A request travels from the edited stack through
 * the service to the delegate. The test then plays the engine by calling the installed callback
 * with that batch and a result list of the same order, and looks at what reaches the store. The
 * edited stack and the render service are shared instances, so the fixture sets them before each
 * test and clears them afterwards.
 */
#include "painteditor/src/LayerPreviewService.h"

#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "datautils/src/DocumentBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/LayerThumbnails.h"
#include "previews/src/PreviewsManager.h"
#include "renderservice/src/IEngineResult.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderResultWrapper.h"
#include "renderservice/src/RenderService.h"
#include "PrivateGlContext.h"

#include <QMap>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace Qvx {
namespace {

// The store the layer stack panel draws from, answered by the previews' engine in the application.
class FakeThumbnails : public LayerThumbnails
{
public:
    int32_t currentChannelType() const override { return channelType; }
    QSize previewSize() const override { return size; }
    void setPreview(const Object& object, const ThumbnailKey& key, const QImage& image) override
    {
        // Images are kept in order of arrival, which lets a test compare the i-th stored image
        // with the i-th request.
        stored.push_back({ object.uid(), key, image });
    }
    void changeChannel(int32_t type)
    {
        // The new channel is set before the signal goes out, because a slot that asks
        // currentChannelType() must already get the new one.
        channelType = type;
        emit currentChannelTypeChanged();
    }

    struct Stored
    {
        uint64_t uid;
        ThumbnailKey key;
        QImage image;
    };
    int32_t channelType = 1;
    QSize size { 256, 256 };
    std::vector<Stored> stored;
};

// Takes the real-time requests as the engine integration queues them (identical ones once).
class RequestsDelegate : public IRenderServiceDelegate
{
public:
    void render(const RenderDescList&, TextureRenderCallback) override { }
    void render(const RenderDescList&, SurfaceRenderCallback) override { }
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation&, const PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    // The callback is kept for the test to call by hand. Whether it is empty also tells if a
    // service is attached.
    void setRealtimeCallback(TextureRenderCallback installed) override { callback = std::move(installed); }
    // Each call adds one batch, so the size of batches counts the calls and not the pieces asked
    // for.
    void requestRealtimeRender(const RenderDescList& descs) override { batches.push_back(descs); }

    TextureRenderCallback callback;
    std::vector<RenderDescList> batches;
};

// A delivered engine output: its status, whether the engine marked it dirty since, and its texture.
class ScriptedResult : public IEngineResult
{
public:
    // The result takes over the texture name; an id of 0 means there is none.
    ScriptedResult(int status, EngineTexture texture)
        : status_(status)
        , texture_(texture)
    {
    }
    ~ScriptedResult() override
    {
        // Deleting needs a current GL context. Results made without a texture skip it, so tests
        // that never create a context can still destroy them.
        if (texture_.id != 0)
            glDeleteTextures(1, &texture_.id);
    }
    uint64_t id() const override { return 1; }
    int status() const override { return status_; }
    bool isDirty() const override { return dirty; }
    uint64_t textureBytes() const override { return 0; }
    void collectDirty(DirtyRegion&) const override { }
    EngineTexture texture() override { return texture_; }
    EngineTexture takeTexture() override
    {
        // The texture leaves with the caller, and the member is reset to id 0 so that the
        // destructor does not delete a texture it has given away.
        EngineTexture t = texture_;
        texture_ = EngineTexture();
        return t;
    }

    // Public so that a test can mark a result dirty after it has been delivered.
    bool dirty = false;

private:
    int status_;
    EngineTexture texture_;
};

class ChangesSource : public QObject
{
    Q_OBJECT

signals:
    void newChangesAvailable();
};

class LayerPreviewServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration comes before the createObject calls below, which ask for the paint classes
        // by name.
        PaintData::registerPaintDataClasses();
        K7AppState::resetInstance();
        delegate = new RequestsDelegate;
        RenderService::instance().setDelegate(delegate);

        Object document = context.createObject("DataDocument");
        context.setRoot(document);
        material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        Object layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        // A paint layer with a mask, a folder holding a fill layer, and an instance layer.
        Object paint = createPaintLayer(context);
        layers.appendObject("items", paint);
        // Requests carry the uid of the piece that is rendered and not of its layer, so a paint
        // layer is known here by its "actions" object.
        names[paint.getObject("actions").uid()] = "paint";
        Object mask = context.createObject("DataStackActions");
        paint.setObject("maskActions", mask);
        names[mask.uid()] = "mask";
        Object folder = createFolder(context);
        layers.appendObject("items", folder);
        Object subStack = folder.getObject("subStack");
        // A folder is requested through its sub-stack, hence the uid of "subStack".
        names[subStack.uid()] = "folder";
        Object fill = createFillLayer(context, 1, {});
        subStack.appendObject("items", fill);
        names[fill.getObject("actions").uid()] = "fill";
        Object instance = context.createObject("DataLayerInstance");
        layers.appendObject("items", instance);
        // An instance layer has no content object of its own here, so it goes by its own uid.
        names[instance.uid()] = "instance";
    }
    void TearDown() override
    {
        // The render service is reached through a shared instance that outlasts the fixture, so
        // the delegate is taken out before the next test installs its own.
        RenderService::instance().setDelegate(nullptr);
        K7AppState::resetInstance();
    }

    // Name of each requested object with its channel and output, as "name:channel:output".
    std::map<std::string, std::string> requested(const RenderDescList& batch) const
    {
        // Keyed by name, the comparison does not depend on the order of the batch. An instance
        // asked on channel 1 with output 2 reads "1:2", and a uid that SetUp did not name lands
        // under "?" and makes the comparison fail.
        std::map<std::string, std::string> out;
        for (const RenderDesc& d : batch) {
            const auto name = names.find(d.uid);
            out[name == names.end() ? "?" : name->second] = std::to_string(d.channel) + ":" + std::to_string(d.output);
        }
        return out;
    }
    uint64_t uidOf(const std::string& name) const
    {
        for (const auto& [uid, n] : names)
            if (n == name)
                return uid;
        return 0;
    }
    // Answers a batch with one result per request in the same order. The results have no texture,
    // so no GL context is needed.
    RenderResultList results(const RenderDescList& batch, std::vector<ScriptedResult*>* made = nullptr)
    {
        RenderResultList out;
        for (size_t i = 0; i < batch.size(); ++i) {
            auto result = std::make_unique<ScriptedResult>(IEngineResult::NoSurface, EngineTexture());
            // The plain pointer is taken before the move below empties the unique_ptr; the result
            // list stays the owner.
            if (made)
                made->push_back(result.get());
            out.push_back(RenderResultPtr::create(std::move(result)));
        }
        return out;
    }

    DataContext context;
    Object material;
    Object stack;
    std::map<uint64_t, std::string> names;
    RequestsDelegate* delegate = nullptr;
    // The store and the signal source are fixture members, so they outlive a service created
    // inside a test body.
    FakeThumbnails thumbnails;
    ChangesSource integration;
};

} // namespace

// The exponent of a side is the smallest n with 2^n at least that side: 256 gives 8, 257 and 300
// give 9 because 2^8 is too small, and 1 gives 0. A side of 0 is the special case and gives 1.
TEST(LayerPreviewServiceSizes, ExponentsCoverEachSide)
{
    const std::pair<QSize, std::array<int32_t, 2>> cases[] = {
        { QSize(256, 256), { { 8, 8 } } },
        { QSize(300, 128), { { 9, 7 } } },
        { QSize(1, 2), { { 0, 1 } } },
        { QSize(0, 257), { { 1, 9 } } },
    };
    for (const auto& [size, exponents] : cases)
        EXPECT_EQ(LayerPreviewService::sizeExponents(size), exponents) << size.width() << "x" << size.height();
}

// A store that leaves the size to the previews manager.
class StoreOfTheManagersSize : public LayerThumbnails
{
public:
    // previewSize() is deliberately not overridden, so the answer comes from the base class.
    int32_t currentChannelType() const override { return 0; }
    void setPreview(const Object&, const ThumbnailKey&, const QImage&) override { }
};

TEST(LayerPreviewServiceSizes, TheThumbnailSizeIsThePreviewsManagers)
{
    StoreOfTheManagersSize store;
    // This has to be asked before the manager below is constructed; without one the size is 0 x 0.
    EXPECT_EQ(store.previewSize(), QSize(0, 0)) << "no manager";
    PreviewsManager_ manager;
    manager.setHints(PreviewComputationHints(QSize(300, 128), 4, 1));
    EXPECT_EQ(store.previewSize(), QSize(300, 128));
    EXPECT_EQ(LayerPreviewService::sizeExponents(store.previewSize()), (std::array<int32_t, 2> { { 9, 7 } }));
}

// Follows the entries through a stack's life by counting batches: unchanged pieces must add no
// batch, and a channel or stack change must add one with exactly the affected pieces.
TEST_F(LayerPreviewServiceTest, EveryVisiblePieceIsRequestedOnceUntilItChanges)
{
    // Without an edited stack nothing is asked.
    auto service = std::make_unique<LayerPreviewService>(&integration, &thumbnails);
    EXPECT_TRUE(delegate->batches.empty());
    EXPECT_TRUE(bool(delegate->callback)) << "the service receives the results";

    K7AppState::instance()->setEditedStack(stack);
    // The batch is there as soon as setEditedStack returns; no event loop runs in between.
    ASSERT_EQ(delegate->batches.size(), 1u);
    const RenderDescList first = delegate->batches.back();
    // The mask is asked on channel 0 whatever the current channel is, and the instance differs
    // from the others by its output 2.
    EXPECT_EQ(requested(first),
        (std::map<std::string, std::string> {
            { "paint", "1:0" }, { "mask", "0:0" }, { "folder", "1:0" }, { "fill", "1:0" }, { "instance", "1:2" } }));
    for (const RenderDesc& d : first) {
        // The store's 256 x 256 gives 2^8 on both sides.
        EXPECT_EQ(d.resolutionLog2, (std::array<int32_t, 2> { { 8, 8 } }));
        EXPECT_EQ(d.reserved, (std::array<int32_t, 2> { { 0, 0 } }));
        EXPECT_EQ(d.renderOptions, (OutputOptions { 1, 0, 0, 0, 0, 0 }));
    }

    // Pending requests are not repeated.
    emit integration.newChangesAvailable();
    EXPECT_EQ(delegate->batches.size(), 1u);

    // A channel change asks again for everything but the mask, in the new channel, pending or not.
    delegate->callback(first, results(first));
    thumbnails.changeChannel(4);
    // The mask is missing from this batch because its request does not depend on the channel.
    ASSERT_EQ(delegate->batches.size(), 2u);
    EXPECT_EQ(requested(delegate->batches.back()),
        (std::map<std::string, std::string> {
            { "paint", "4:0" }, { "folder", "4:0" }, { "fill", "4:0" }, { "instance", "4:2" } }));

    // Another stack drops every entry; coming back asks for all five again.
    EXPECT_EQ(service->entryCount(), 5);
    Object other = context.createObject("DataMaterialStack");
    // The other stack has a layer list without items, so switching to it must leave no entry at
    // all.
    other.setObject("stack", context.createObject("DataStackLayers"));
    material.appendObject("stacks", other);
    K7AppState::instance()->setEditedStack(other);
    EXPECT_EQ(service->entryCount(), 0);
    K7AppState::instance()->setEditedStack(stack);
    EXPECT_EQ(requested(delegate->batches.back()).size(), 5u);

    // With no stack the entries stay.
    K7AppState::instance()->setEditedStack(Object());
    EXPECT_EQ(service->entryCount(), 5);

    service.reset();
    EXPECT_FALSE(bool(delegate->callback)) << "no result reaches a destroyed service";
}

// Unlike the previous test, the stack is set before the service exists, so the constructor itself
// has to send the first batch.
TEST_F(LayerPreviewServiceTest, FinishedTexturesBecomeThumbnailsOfTheirObjects)
{
    // Real textures are created and read back here, so the test is skipped where no context can be
    // had. The context is declared before the service and therefore outlives it and the results it
    // may hold.
    test::PrivateGlContext gl;
    if (!gl.isValid() || !OglUtils::initializeGl())
        GTEST_SKIP() << gl.error().toStdString();
    // Three pixels a side: the engine renders at 4 x 4, which the image takes scaled down.
    thumbnails.size = QSize(3, 3);
    K7AppState::instance()->setEditedStack(stack);
    LayerPreviewService service(&integration, &thumbnails);
    ASSERT_EQ(delegate->batches.size(), 1u);
    const RenderDescList first = delegate->batches.back();
    // A side of 3 needs 2^2 = 4 pixels, hence the exponent 2.
    EXPECT_EQ(first[0].resolutionLog2, (std::array<int32_t, 2> { { 2, 2 } }));

    // One uniform texture per request: bytes (r, g, b, a) = (10 i, 100, 200, 255).
    RenderResultList delivered;
    for (size_t i = 0; i < first.size(); ++i) {
        EngineTexture t;
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        std::vector<uint8_t> pixels;
        // Sixteen equal pixels fill the 4 x 4 texture. With one colour throughout, scaling to 3 x
        // 3 changes no value and the pixels can be compared exactly.
        for (int p = 0; p < 16; ++p)
            pixels.insert(pixels.end(), { uint8_t(10 * i), 100, 200, 255 });
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        t.width = t.height = 4;
        t.internalFormat = GL_RGBA8;
        delivered.push_back(
            RenderResultPtr::create(std::make_unique<ScriptedResult>(IEngineResult::TextureDelivered, t)));
    }
    // The last one answers an object that left the stack meanwhile.
    RenderDescList answered = first;
    // Only the uid in the answer changes; the request for the real last piece stays unanswered.
    answered.back().uid = 999999;
    delegate->callback(answered, delivered);

    ASSERT_EQ(thumbnails.stored.size(), first.size() - 1) << "the stale answer is dropped";
    for (size_t i = 0; i + 1 < first.size(); ++i) {
        const FakeThumbnails::Stored& s = thumbnails.stored[i];
        EXPECT_EQ(s.uid, first[i].uid);
        // Kind 2 is the key of a mask thumbnail; the other pieces use 1.
        EXPECT_EQ(s.key.kind, names[s.uid] == "mask" ? 2 : 1);
        EXPECT_EQ(s.image.format(), QImage::Format_ARGB32);
        ASSERT_EQ(s.image.size(), QSize(3, 3));
        // The red byte ties the image to its request: for i = 2 the pixel is (20, 100, 200, 255).
        EXPECT_EQ(s.image.pixel(1, 2), qRgba(int(10 * i), 100, 200, 255));
    }

    // Delivered and clean: a change asks nothing; a result the engine marked dirty is asked again alone.
    emit integration.newChangesAvailable();
    // The piece whose answer was dropped is still pending, so it is not asked again either.
    EXPECT_EQ(delegate->batches.size(), 1u);
    // The cast holds because the loop above put a ScriptedResult in each element, and the list
    // keeps it alive.
    static_cast<ScriptedResult*>(delivered[2]->result())->dirty = true;
    emit integration.newChangesAvailable();
    ASSERT_EQ(delegate->batches.size(), 2u);
    ASSERT_EQ(delegate->batches.back().size(), 1u);
    EXPECT_EQ(delegate->batches.back()[0].uid, first[2].uid);
    // Releases the test's references while the GL context still exists, as the destructor of a
    // result deletes its texture.
    delivered.clear();
}

} // namespace Qvx

#include "LayerPreviewServiceTest.moc"
