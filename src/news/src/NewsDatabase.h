#pragma once

#include "news/src/Dictionary.h"
#include "news/src/NewsDatabaseRecord.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Qvxqt::News {

// A news database as read: its records in document order and its dictionaries by name. Immutable once read,
// so it may be shared between threads.
class NewsDatabase
{
public:
    using Records = std::list<std::shared_ptr<NewsDatabaseRecord>>;
    using Dictionaries = std::unordered_map<std::string, std::shared_ptr<Dictionary>>;

    const Records& records() const { return records_; }
    const Dictionaries& dictionaries() const { return dictionaries_; }

private:
    friend class NewsDatabaseReader;
    Records records_;
    Dictionaries dictionaries_;
};

} // namespace Qvxqt::News
