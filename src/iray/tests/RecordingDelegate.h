/*
 * Collects log messages in memory under a mutex, so that tests can compare them as plain values
 * while other threads may still be logging.
 */
#pragma once

#include "iray/src/LogMgr.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace Qvx::IRay::testing {

// Keeps every message the log bridge delivers.
class RecordingDelegate : public LogMgr::Delegate
{
public:
    struct Entry
    {
        std::string text;
        std::string category; // "(null)" for none
        int severity;

        // Comparing all three fields lets a test check a whole vector of entries, order included,
        // with a single EXPECT_EQ.
        bool operator==(const Entry& other) const
        {
            return text == other.text && category == other.category && severity == other.severity;
        }
    };

    void log(const char* text, const char* category, int severity) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A std::string must not be built from a null pointer, so null text becomes empty and a
        // null category becomes "(null)".
        entries_.push_back({ text != nullptr ? text : "", category != nullptr ? category : "(null)", severity });
    }

    // Returns a copy, so the caller can walk through it without holding the lock.
    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        // Goes through entries() and takes no lock here: the mutex is not recursive, and locking
        // it twice on one thread would hang.
        for (const Entry& entry : entries())
            result.push_back(entry.text);
        return result;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// GoogleTest prints entries through this operator when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const RecordingDelegate::Entry& entry)
{
    return out << "{\"" << entry.text << "\", " << entry.category << ", " << entry.severity << "}";
}

} // namespace Qvx::IRay::testing
