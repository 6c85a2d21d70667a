#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace Qvx {

// How long the creation of each resource of one crawl took, per resource class, and the summary a crawl logs
// on "Resource Import " when it ends. One object per crawl, used on the crawl's thread only.
class CrawlStatistics
{
public:
    struct LoadTimes
    {
        uint64_t count = 0;
        float total = 0.f;
        float mean = 0.f;
        float minimum = 3.4028235e38f;
        float maximum = 0.f;
        std::vector<float> samples;
    };

    // One creation attempt of `className`, in milliseconds, whether it made a resource or not.
    void addSample(const QByteArray& className, float milliseconds);
    // The summary text; empty when no sample was recorded.
    QString reportText();
    // Logs `reportText` unless it is empty.
    void report();

    const std::map<QByteArray, LoadTimes>& entries() const { return entries_; }

private:
    // Byte-wise order of the class names.
    std::map<QByteArray, LoadTimes> entries_;
};

} // namespace Qvx
