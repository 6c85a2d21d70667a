#pragma once

#include "news/src/Condition.h"
#include "news/src/NewsDocument.h"

#include <memory>

namespace Qvxqt::News {

// One "news" element: its condition (null when it has none) and its document.
struct NewsDatabaseRecord
{
    std::shared_ptr<Condition> condition;
    NewsDocument document;
};

} // namespace Qvxqt::News
