#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace Qvx {

// One row of the release notes: its text, how it looks, and its child rows.
struct ChangeLogItem
{
    enum Flag : int
    {
        TextFlag = 1,
        BoldFlag = 2,
        BulletFlag = 4,
        GroupFlag = 8,
    };

    ChangeLogItem* parent = nullptr;
    std::vector<std::unique_ptr<ChangeLogItem>> children;
    QString text;
    int flags = 0;
};

} // namespace Qvx
