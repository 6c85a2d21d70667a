#pragma once

#include <QList>
#include <QRegularExpression>

namespace Qvx {

// How a resource is saved.
struct ResourceSaveOptions
{
    enum Flag : int
    {
        // Keep an existing target's content (unless AppendSuffix is given too).
        KeepExistingContent = 0x2,
        // Write no meta data.
        SkipMetaData = 0x4,
        // Append the file type as "%1.%2" when the target lacks it, and always write the content.
        AppendSuffix = 0x8,
    };

    ResourceSaveOptions() = default;
    ResourceSaveOptions(int flags, const QList<QRegularExpression>& excludedMetaData)
        : flags(flags)
        , excludedMetaData(excludedMetaData)
    {
    }

    int flags = 0;
    // Meta-data keys matching any of these are left out of the written meta data.
    QList<QRegularExpression> excludedMetaData;
};

} // namespace Qvx
