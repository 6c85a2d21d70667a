#pragma once

#include "ptsdk/Handle.h"
#include "ptsdk/IDatabase.h"
#include "ptsdk/ILoggingConfiguration.h"
#include "ptsdk/INeuray.h"
#include "ptsdk/IPluginConfiguration.h"
#include "ptsdk/InterfaceImpl.h"

#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ptsdk::testing {

// A logger that keeps what it receives, with the receiving thread.
class RecordingLogger : public InterfaceImpl<ILogger>
{
public:
    struct Entry
    {
        Uint32 level;
        std::string category;
        std::string text;
        std::thread::id thread;
    };

    void message(Uint32 level, const char* category, const char* text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back({ level, category != nullptr ? category : "", text, std::this_thread::get_id() });
    }

    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Loads the library the way the program does (by file, through its one entry) and makes its main object.
class NeurayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library_ = dlopen(LIMNEX_NEURAY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        factory_ = reinterpret_cast<Neuray_factory>(dlsym(library_, "mi_neuray_factory"));
        ASSERT_NE(factory_, nullptr);
        neuray_ = factory_(nullptr, NEURAY_API_VERSION);
        ASSERT_TRUE(neuray_);
    }

    void TearDown() override
    {
        neuray_.reset();
        if (library_ != nullptr)
            dlclose(library_);
    }

    template <class T> Handle<T> component() const { return Handle<T>(neuray_->get_api_component<T>()); }

    Handle<IDatabase> startedDatabase()
    {
        EXPECT_EQ(neuray_->start(true), 0);
        return component<IDatabase>();
    }

    // Waits for a condition the library reaches on a thread of its own.
    template <class Condition> static bool eventually(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    void* library_ = nullptr;
    Neuray_factory factory_ = nullptr;
    Handle<INeuray> neuray_;
};

} // namespace ptsdk::testing
