/*
 * Feeds numbered stamps through the page writer and checks what its consumer is told. An evaluator
 * writes each stamp with its index as seed, the writer places it in a page of the evaluator's
 * list, and a recording consumer notes announced ranges, recycled pages and resets in order. The
 * seeds then show whether a stamp was left out or announced twice. Small pool limits force
 * evictions, so that a later request has to resume behind lost pages or replay from stamp 0. The
 * last test chains evaluators in an emitter and checks their links and the order of their
 * destruction.
 */
#include "paintengine/src/strokes/EngineStampPageWriter.h"

#include "paintengine/src/strokes/EngineEmitterBase.h"
#include "paintengine/src/strokes/EngineStampItemUV.h"
#include "paintengine/src/strokes/EngineStampPagePool.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using PageUV = EngineStampPage<EngineStampItemUV>;
constexpr uint64_t kPage = PageUV::kPageBytes;

// Records every call in order, with the stamps of each announced range (their seeds) and how many pages the
// list held at that moment.
class RecordingConsumer : public EngineStampsConsumerInterface<PageUV>
{
public:
    // For a recycle event `from` holds the page's serial instead of a stamp position, and `page`
    // stays null.
    struct Event
    {
        std::string what;
        PageUV* page = nullptr;
        uint64_t from = 0, to = 0;
        uint64_t pagesHeld = 0;
        uint64_t age = 0; // the page's age when announced
    };
    const EngineStampPageList<EngineStampItemUV>* list = nullptr;
    std::vector<Event> events;
    std::vector<uint32_t> seeds;

    // The range is half open and counts from the start of the page, not of the stroke. Seeds are
    // copied at once, because under a tight limit the same page memory is filled with later stamps
    // before the test looks.
    void consumeStamps(PageUV* page, uint64_t from, uint64_t to) override
    {
        events.push_back({ "consume", page, from, to, list ? list->pageCount() : 0, page->age });
        for (uint64_t i = from; i < to; ++i)
            seeds.push_back(page->items()[i].seed);
    }
    void pageRecycling(int64_t serial) override { events.push_back({ "recycle", nullptr, uint64_t(serial), 0, 0 }); }
    void resetStamps() override { events.push_back({ "reset" }); }
    void clear()
    {
        events.clear();
        seeds.clear();
    }
};

// An evaluator of `total` stamps whose seeds are their indices: it resumes after the stamps it holds, or
// regenerates from its first stamp (dropping the skipped ones) after a reset.
class CountingEvaluator : public EngineEmitterEvalTypedBase<PageUV>
{
public:
    CountingEvaluator(EngineEmitterEvalBase* prev, EngineStampPagePool* pool,
        std::vector<std::string>* deaths = nullptr, std::string name = {})
        : EngineEmitterEvalTypedBase(prev, pool)
        , deaths_(deaths)
        , name_(std::move(name))
    {
    }
    ~CountingEvaluator() override
    {
        if (deaths_)
            deaths_->push_back(name_);
    }
    uint64_t total = 0;

    void prepare(EngineBrushContext&) override { }
    // Keeps its value when pages are evicted: a list that lost a full page of 2048 stamps still
    // has the range 2048 to 2048, and the next run goes on from there.
    uint64_t end() const override { return pages().range().second; }
    bool isBefore(uint64_t index) const override { return end() < index; }
    uint64_t evaluate(Request& request) override
    {
        update(request.strokeFirst, request.strokeLast);
        EngineStampPageWriter<EngineStampItemUV> writer(pages(), request.consumer, request.target);
        // A non-zero rewindIndex() sends the loop back to stamp 0, with skipOne() dropping stamps
        // until the target is reached. Otherwise it goes on behind the stamps already written:
        // with 5000 of 5100 done, i runs from 5000 to 5099.
        const bool restarted = writer.rewindIndex() != 0 || pages().range().second == 0;
        for (uint64_t i = restarted ? 0 : pages().range().second; i < total; ++i) {
            if (writer.skipOne())
                continue;
            auto [item, end] = writer.reserve();
            EXPECT_LT(item, end);
            *item = EngineStampItemUV { uint32_t(i), float(i), 0, 1.0f, { 0.5f * float(i), 0.0f }, 0.1f, 0.0f };
            writer.commit(1);
        }
        writer.close();
        return end();
    }

private:
    std::vector<std::string>* deaths_;
    std::string name_;
};

std::vector<uint32_t> iota(uint32_t from, uint32_t to)
{
    std::vector<uint32_t> v;
    for (uint32_t i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

// Joins an evaluator to a recording consumer, with a pool of its own or one shared between
// fixtures. The consumer points at the evaluator's page list inside the same object.
struct Fixture
{
    explicit Fixture(uint64_t limit)
        : own(std::make_unique<EngineStampPagePool>(nullptr, sizeof(EngineStampItemUV), limit))
        , evaluator(nullptr, own.get())
    {
        consumer.list = &evaluator.pages();
    }
    explicit Fixture(EngineStampPagePool& shared)
        : evaluator(nullptr, &shared)
    {
        consumer.list = &evaluator.pages();
    }
    // `total` is the stroke's whole length, not an increment, and `target` is the first stamp the
    // consumer still wants. Calling it again with a larger total is how a test grows the stroke.
    uint64_t run(uint64_t total, uint64_t target)
    {
        evaluator.total = total;
        EngineStampRequest<PageUV> request;
        request.consumer = &consumer;
        request.target = target;
        return evaluator.evaluate(request);
    }
    // Declared ahead of the evaluator: it is built first, since the evaluator takes its pointer,
    // and destroyed last, after the evaluator's page list. Null when the pool is shared.
    std::unique_ptr<EngineStampPagePool> own;
    CountingEvaluator evaluator;
    RecordingConsumer consumer;
};

TEST(EngineStampPageWriter, AFullPageIsAnnouncedBeforeTheNextPageExists)
{
    Fixture f(64 * kPage);
    EXPECT_EQ(f.run(2049, 0), 2049u);
    ASSERT_EQ(f.consumer.events.size(), 2u);
    const auto& full = f.consumer.events[0];
    EXPECT_EQ(full.what, "consume");
    EXPECT_EQ(full.from, 0u);
    EXPECT_EQ(full.to, 2048u);
    // One page held at this moment means the announcement came before the second page was
    // appended.
    EXPECT_EQ(full.pagesHeld, 1u);
    EXPECT_TRUE(full.page->isFull());
    const auto& rest = f.consumer.events[1];
    EXPECT_NE(rest.page, full.page);
    EXPECT_EQ(rest.from, 0u);
    EXPECT_EQ(rest.to, 1u);
    EXPECT_EQ(f.consumer.seeds, iota(0, 2049));
    EXPECT_EQ(f.evaluator.pages().range(), (std::pair<uint64_t, uint64_t> { 0, 2049 }));

    // Nothing new: nothing announced.
    f.consumer.clear();
    EXPECT_EQ(f.run(2049, 2049), 2049u);
    EXPECT_TRUE(f.consumer.events.empty());

    // Growing: only the new stamps, written into the last page.
    EXPECT_EQ(f.run(2100, 2049), 2100u);
    ASSERT_EQ(f.consumer.events.size(), 1u);
    EXPECT_EQ(f.consumer.events[0].page, rest.page);
    // Positions restart in each page: stamp 2049 sits at 2049 - 2048 = 1, and the end 2100 becomes
    // 52.
    EXPECT_EQ(f.consumer.events[0].from, 1u);
    EXPECT_EQ(f.consumer.events[0].to, 52u);
    EXPECT_EQ(f.consumer.seeds, iota(2049, 2100));
}

TEST(EngineStampPageWriter, ExactlyOnePageIsAnnouncedOnceAndFinishAddsNothing)
{
    EngineStampPagePool pool(nullptr, sizeof(EngineStampItemUV), 4 * kPage);
    EngineStampPageList<EngineStampItemUV> list(&pool);
    RecordingConsumer consumer;
    EngineStampPageWriter<EngineStampItemUV> writer(list, &consumer, 0);
    auto [begin, end] = writer.reserve();
    ASSERT_EQ(end - begin, 2048);
    writer.advance(2048);
    // Filling the page announces it and leaves the writer without a current page, so neither
    // finish() call has anything left to announce.
    EXPECT_EQ(writer.currentPage(), nullptr);
    writer.finish();
    writer.finish();
    ASSERT_EQ(consumer.events.size(), 1u);
    EXPECT_EQ(consumer.events[0].from, 0u);
    EXPECT_EQ(consumer.events[0].to, 2048u);
    EXPECT_EQ(list.range(), (std::pair<uint64_t, uint64_t> { 0, 2048 }));
    EXPECT_TRUE(list.lastPageFullOrMissing());
}

TEST(EngineStampPageWriter, ATargetInsideTheHeldRangeReannouncesAndTouchesThosePages)
{
    // Pages of 2048 stamps. `touched` lists which held pages are touched (their age rises); the others keep it.
    struct Case
    {
        uint64_t held, total, target;
        std::vector<std::pair<uint64_t, uint64_t>> announced;
        std::vector<bool> touched;
    };
    // Worked positions: 5000 stamps fill two pages and 904 items of a third, as 5000 - 4096 = 904.
    // Target 3000 is item 3000 - 2048 = 952 of the second page, 4500 is item 404 of the third, and
    // the new end 5100 is 1004.
    const Case cases[] = {
        // In the second (full) page: its tail, then the last page's held and new stamps together.
        { 5000, 5100, 3000, { { 952, 2048 }, { 0, 1004 } }, { false, true, false } },
        // In the last page, which has room: one announcement from the target on.
        { 5000, 5100, 4500, { { 404, 1004 } }, { false, false, false } },
        // At the end (a stroke that grows): only the new stamps.
        { 5000, 5100, 5000, { { 904, 1004 } }, { false, false, false } },
        // In the last page while it is full: its tail is announced and touched before a new page starts.
        { 4096, 4100, 3000, { { 952, 2048 }, { 0, 4 } }, { false, true } },
        // At the end of a full last page: nothing held is announced.
        { 4096, 4100, 4096, { { 0, 4 } }, { false, false } },
    };
    for (const Case& c : cases) {
        Fixture f(64 * kPage);
        f.run(c.held, 0);
        const auto& pages = f.evaluator.pages().pages();
        ASSERT_EQ(pages.size(), c.touched.size()) << c.target;
        std::vector<uint64_t> ages;
        for (const EngineStampPageHead& page : pages)
            ages.push_back(page.age);

        f.consumer.clear();
        EXPECT_EQ(f.run(c.total, c.target), c.total) << c.target;
        std::vector<std::pair<uint64_t, uint64_t>> announced;
        for (const auto& e : f.consumer.events)
            announced.emplace_back(e.from, e.to);
        EXPECT_EQ(announced, c.announced) << c.held << " " << c.target;
        EXPECT_EQ(f.consumer.seeds, iota(uint32_t(c.target), uint32_t(c.total))) << c.held << " " << c.target;
        // Compares only the pages that existed before the second run. Growing from 4096 to 4100
        // adds a third page, which has no earlier age.
        auto page = pages.begin();
        for (std::size_t i = 0; i < c.touched.size(); ++i, ++page) {
            if (c.touched[i])
                EXPECT_GT(page->age, ages[i]) << c.target << " page " << i;
            else
                EXPECT_EQ(page->age, ages[i]) << c.target << " page " << i;
        }
    }
}

TEST(EngineStampPageWriter, ATargetBeforeTheFirstHeldStampResetsAndReplaysTheSameStamps)
{
    // A budget of one page: the second page takes the first one's place.
    Fixture f(kPage);
    f.run(3000, 0);
    ASSERT_GE(f.consumer.events.size(), 3u);
    // The first page is announced as full before it is recycled, so the consumer has read its
    // stamps by the time they are overwritten.
    EXPECT_EQ(f.consumer.events[1].what, "recycle");
    EXPECT_EQ(f.consumer.events[1].from, f.consumer.events[0].age); // the page about to be reused
    EXPECT_EQ(f.evaluator.pages().range(), (std::pair<uint64_t, uint64_t> { 2048, 3000 }));
    const std::vector<uint32_t> first = f.consumer.seeds;
    EXPECT_EQ(first, iota(0, 3000));

    // Both targets lie before 2048, the first stamp still held, so the missing stamps can't be
    // read back and must be generated again. For target 1000 the evaluator drops stamps 0 to 999
    // on the way.
    for (uint64_t target : { uint64_t(0), uint64_t(1000) }) {
        f.consumer.clear();
        EXPECT_EQ(f.run(3000, target), 3000u) << target;
        ASSERT_FALSE(f.consumer.events.empty());
        EXPECT_EQ(f.consumer.events[0].what, "reset");
        int resets = 0;
        for (const auto& e : f.consumer.events)
            resets += e.what == "reset";
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(f.consumer.seeds, iota(uint32_t(target), 3000)) << target;
    }
}

TEST(EngineStampPageWriter, StampsWrittenAfterThePoolTookEveryPageAreAnnounced)
{
    // Two evaluators sharing a budget of one page: the second one's page is the first one's, taken back.
    EngineStampPagePool pool(nullptr, sizeof(EngineStampItemUV), kPage);
    Fixture a(pool);
    Fixture b(pool);
    a.run(2048, 0);
    b.run(10, 0);
    EXPECT_TRUE(a.evaluator.pages().empty());
    // The range is empty but keeps its end, which tells the next run to start at stamp 2048 and
    // not at 0.
    EXPECT_EQ(a.evaluator.pages().range(), (std::pair<uint64_t, uint64_t> { 2048, 2048 }));

    a.consumer.clear();
    EXPECT_EQ(a.run(2060, 2048), 2060u);
    EXPECT_EQ(a.consumer.seeds, iota(2048, 2060));
}

class TestEmitter : public EngineEmitterBase
{
public:
    using EngineEmitterBase::EngineEmitterBase;
    void onUnhandledChange(const EngineChangeSet*) override { }
    std::unique_ptr<EngineEmitterEval3D> createEvaluator3D(EngineStampPagePools&, int) override { return nullptr; }
    // Links the new evaluator behind the last appended one and names it by a running number, so
    // each evaluator has to be appended before the next is created.
    std::unique_ptr<EngineEmitterEvalUV> createEvaluatorUV(EngineStampPagePools& pools, int) override
    {
        return std::make_unique<CountingEvaluator>(lastEvaluator(), &pools.poolUV(), deaths, std::to_string(made++));
    }
    std::vector<std::string>* deaths = nullptr;
    int made = 0;
};

TEST(EngineEmitterBase, EvaluatorsChainInCreationOrderAndDieInIt)
{
    EngineBudgets budgets {};
    budgets.fill(uint64_t(64) << 20);
    EngineStampPagePools pools(nullptr, budgets);
    std::vector<std::string> deaths;
    {
        // The inner scope destroys the emitter while the pools and the death log are still alive.
        TestEmitter emitter(nullptr, nullptr);
        emitter.deaths = &deaths;
        EXPECT_FALSE(emitter.lastEvaluatorResult().has_value());
        // These totals need one page, none and two pages, as 2050 = 2048 + 2. The empty evaluator
        // in the middle checks that the chain does not depend on stamps.
        for (uint64_t total : { 10u, 0u, 2050u }) {
            auto evaluator = emitter.createEvaluatorUV(pools, 0);
            static_cast<CountingEvaluator*>(evaluator.get())->total = total;
            EngineStampRequest<PageUV> request;
            evaluator->evaluate(request);
            emitter.appendEvaluator(std::move(evaluator));
        }
        const auto& list = emitter.evaluators();
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0]->prev(), nullptr);
        EXPECT_EQ(list[0]->next(), list[1].get());
        EXPECT_EQ(list[1]->prev(), list[0].get());
        EXPECT_EQ(list[2]->prev(), list[1].get());
        EXPECT_EQ(list[2]->next(), nullptr);
        EXPECT_EQ(emitter.lastEvaluatorResult(), std::optional<uint64_t>(2050));
        EXPECT_TRUE(list[1]->isBefore(1));
        EXPECT_FALSE(list[2]->isBefore(2050));
        EXPECT_GT(pools.poolUV().bytesInUse(), 0u);
    }
    EXPECT_EQ(deaths, (std::vector<std::string> { "0", "1", "2" }));
    EXPECT_EQ(pools.poolUV().freeCount(), 3u); // the pages came back: one, none and two
}

} // namespace
} // namespace Qvx::PaintEngine
