/*
 * Follows messages on their way to the log delegates, both from the manager's own calls and from
 * the logger it installs in the path tracer. Attaching to a context sets that logger and the
 * library's level; detaching takes the logger away again. Two small library objects imitate a
 * logging component that becomes available late, which the real one cannot show. The last test
 * posts from several threads, because delegates rely on being called one at a time.
 */
#include "iray/src/LogMgr.h"

#include "StandInFixture.h"
#include "iray/src/IRayContext.h"
#include "iray/src/InitInfo.h"
#include "ptsdk/ILoggingConfiguration.h"
#include "ptsdk/InterfaceImpl.h"

#include <atomic>
#include <dlfcn.h>
#include <thread>

namespace Qvx::IRay::testing {
namespace {

using Entry = RecordingDelegate::Entry;

TEST(LogMgr, DeliversToEveryDelegateInOrderAndRemovesTheFirstRegistration)
{
    LogMgr logMgr;
    // Nobody listens yet. The message is not kept for later, as the exact list below shows.
    logMgr.message("dropped", nullptr, 0);
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    logMgr.addDelegate(first);
    logMgr.addDelegate(second);
    logMgr.addDelegate(first);

    logMgr.info("i");
    logMgr.warning(std::string("w"), "cat");
    logMgr.error("e");
    // Null text arrives as an empty string, a null category as "(null)", and a severity outside
    // the usual 0 to 2 is passed on unchanged.
    logMgr.message(nullptr, nullptr, 7);
    const std::vector<Entry> expected { { "i", "(null)", 0 }, { "w", "cat", 1 }, { "e", "(null)", 2 },
        { "", "(null)", 7 } };
    EXPECT_EQ(second->entries(), expected);
    // Four messages for each of two registrations.
    EXPECT_EQ(first->entries().size(), 8u) << "registered twice, called twice";

    // One call takes away one registration, so the delegate still gets "after" once. The second
    // removal ends its deliveries and the third finds nothing.
    EXPECT_TRUE(logMgr.removeDelegate(first));
    first->clear();
    second->clear();
    logMgr.info("after");
    EXPECT_EQ(first->entries().size(), 1u);
    EXPECT_EQ(second->entries().size(), 1u);
    EXPECT_TRUE(logMgr.removeDelegate(first));
    EXPECT_FALSE(logMgr.removeDelegate(first));
    EXPECT_FALSE(logMgr.removeDelegate(std::make_shared<RecordingDelegate>()));
    logMgr.info("last");
    EXPECT_EQ(first->entries().size(), 1u);
    EXPECT_EQ(second->entries().size(), 2u);
}

TEST_F(StandInTest, AttachingSetsTheWarningLevelAndMapsThePathTracersLevels)
{
    ptsdk::Handle<ptsdk::ILogging_configuration> logging(
        context_->neuray()->get_api_component<ptsdk::ILogging_configuration>());
    EXPECT_EQ(logging->get_log_level(), ptsdk::MESSAGE_SEVERITY_WARNING);
    ptsdk::Handle<ptsdk::ILogger> receiver(logging->get_receiving_logger());
    ASSERT_TRUE(receiver);

    struct Case
    {
        ptsdk::Uint32 level;
        int severity; // -1: not delivered
    };
    // Level 0 becomes an error, 1 and 2 warnings, 3 and 4 information, and 5 is dropped. Levels
    // beyond that, such as 6 and 99, are delivered as information and not lost.
    const Case cases[] = { { 0, 2 }, { 1, 1 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 5, -1 }, { 6, 0 }, { 99, 0 } };
    for (const Case& c : cases) {
        log_->clear();
        // The library's own module name "MAIN" does not reach the delegates; they see the fixed
        // category "IRay SDK".
        receiver->message(c.level, "MAIN", "from the library");
        const std::vector<Entry> expected = c.severity < 0
            ? std::vector<Entry>()
            : std::vector<Entry> { { "from the library", "IRay SDK", c.severity } };
        EXPECT_EQ(log_->entries(), expected) << "level " << c.level;
    }

    // The library's own warning, from its start thread.
    log_->clear();
    // Started directly, with no plug-in configured, which is what makes the library give this
    // warning.
    ASSERT_TRUE(manager_.start(false));
    const Entry warning { "No renderer plug-in is loaded: nothing can render.", "IRay SDK", 1 };
    const std::vector<Entry> started = log_->entries();
    // Searched for and not compared as a whole, since starting also writes lines of its own.
    EXPECT_NE(std::find(started.begin(), started.end(), warning), started.end()) << started.size();

    // Detached, the library has no logger left. The library is held loaded meanwhile: its logging
    // component outlives the unload of the manager.
    void* held = dlopen((standInFolder + "/libneuray.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD opens nothing new: it returns a handle, and adds a reference, only if the
    // library is already loaded.
    ASSERT_NE(held, nullptr);
    receiver.reset();
    manager_.stop(false);
    manager_.deinit();
    EXPECT_FALSE(ptsdk::Handle<ptsdk::ILogger>(logging->get_receiving_logger()));
    // Must come before dlclose: releasing the component runs code inside the library, which may be
    // unmapped afterwards.
    logging.reset();
    dlclose(held);
}

// A logging component that counts how often its logger was set.
class CountingLogging : public ptsdk::InterfaceImpl<ptsdk::ILogging_configuration>
{
public:
    // Counts each call, including one with a null logger; that is how a detach becomes visible.
    void set_receiving_logger(ptsdk::ILogger*) override { ++loggerSet; }
    ptsdk::ILogger* get_receiving_logger() const override { return nullptr; }
    ptsdk::Sint32 set_log_level(ptsdk::Uint32) override { return 0; }
    ptsdk::Uint32 get_log_level() const override { return 0; }

    int loggerSet = 0;
};

// A library main object that offers its logging component only once asked to.
class LateLoggingNeuray : public ptsdk::InterfaceImpl<ptsdk::INeuray>
{
public:
    ptsdk::Uint32 get_interface_version() const override { return 28; }
    const char* get_version() const override { return "late"; }
    ptsdk::Sint32 start(bool) override { return -1; }
    ptsdk::Sint32 shutdown(bool) override { return -1; }
    ptsdk::Uint32 get_status() const override { return PRE_STARTING; }
    // Null stands for a component the library does not have, so flipping the flag makes it appear
    // between two calls.
    ptsdk::IInterface* get_api_component(const ptsdk::Uuid& id) const override
    {
        return offered ? logging->get_interface(id) : nullptr;
    }

    bool offered = false;
    ptsdk::Handle<CountingLogging> logging { new CountingLogging() };
};

TEST(LogMgr, AttachingWithoutTheLoggingComponentFailsButKeepsTheContext)
{
    auto* neuray = new LateLoggingNeuray();
    auto info = std::make_shared<IRayTools::InitInfo>();
    info->neuray = neuray;
    IRayContext context(info);
    LogMgr logMgr;
    // There is no component to set a logger on yet, so attach fails and the count stays 0.
    EXPECT_FALSE(logMgr.attach(&context));
    EXPECT_EQ(neuray->logging->loggerSet, 0);
    // The context was kept: detaching reaches the component it offers now.
    neuray->offered = true;
    logMgr.detach();
    EXPECT_EQ(neuray->logging->loggerSet, 1);

    LogMgr unattached;
    // A null context is refused, and detaching a manager that was never attached has to pass
    // without effect.
    EXPECT_FALSE(unattached.attach(nullptr));
    unattached.detach();
}

// Checks that no two deliveries overlap and keeps every message.
class ExclusiveDelegate : public LogMgr::Delegate
{
public:
    // exchange returns the previous value: true means that another delivery has not left yet. The
    // vector has no lock of its own, so it also depends on deliveries not overlapping.
    void log(const char* text, const char*, int) override
    {
        if (inside_.exchange(true))
            overlapped_ = true;
        received_.push_back(text);
        inside_ = false;
    }

    std::atomic<bool> inside_ { false };
    std::atomic<bool> overlapped_ { false };
    std::vector<std::string> received_; // written under the bridge's lock only
};

TEST(LogMgr, MessagesFromEightThreadsArriveWholeAndOneAtATime)
{
    LogMgr logMgr;
    auto delegate = std::make_shared<ExclusiveDelegate>();
    logMgr.addDelegate(delegate);
    constexpr int threads = 8;
    constexpr int perThread = 500;
    // A starting gate: each thread counts itself in and waits for the others, so that they post at
    // the same time instead of one after another.
    std::atomic<int> ready { 0 };
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        // The number t is captured by value because the loop goes on changing it; the rest is
        // captured by reference and lives until the threads are joined.
        posters.emplace_back([&, t] {
            ++ready;
            while (ready < threads)
                std::this_thread::yield();
            // Thread 3's message 17 reads "3:17:" followed by 64 times the letter d.
            for (int i = 0; i < perThread; ++i)
                logMgr.warning(std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(64, char('a' + t)));
        });
    }
    // Once all threads are joined, the received messages can be read without a lock.
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_FALSE(delegate->overlapped_);
    ASSERT_EQ(delegate->received_.size(), std::size_t(threads * perThread));
    // Holds the number expected next from each thread. Messages of different threads may mix
    // freely; only the order within one thread is checked.
    std::vector<int> next(threads, 0);
    for (const std::string& text : delegate->received_) {
        // stoi stops at the first character that is not a digit, so "3:17:ddd" gives 3 here and 17
        // after the first colon.
        const int t = std::stoi(text);
        const std::size_t colon = text.find(':');
        EXPECT_EQ(std::stoi(text.substr(colon + 1)), next[t]++) << "each thread's messages in its order";
        EXPECT_EQ(text.substr(text.rfind(':') + 1), std::string(64, char('a' + t))) << "whole";
    }
}

} // namespace
} // namespace Qvx::IRay::testing
