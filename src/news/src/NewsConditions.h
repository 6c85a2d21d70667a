#pragma once

#include "news/src/Condition.h"
#include "news/src/OSDict.h"

#include <list>
#include <memory>
#include <string>

namespace Qvxqt::News {

// Conditions written in the library's form, each new and not negated.

// os[name] equal to the platform's keyword.
std::shared_ptr<Condition> makeOsCondition(OSDict::OsName os);
// appInfo[version] starts with `version`.
std::shared_ptr<Condition> makeAppVersionCondition(const std::string& version);
// driver[manufacturer] equal to `manufacturer`.
std::shared_ptr<Condition> makeDriverManufacturerCondition(const std::string& manufacturer);
// driver[version] equal to `version`.
std::shared_ptr<Condition> makeDriverVersionCondition(const std::string& version);
std::shared_ptr<Condition> makeAndCondition(const std::list<std::shared_ptr<Condition>>& conditions);
std::shared_ptr<Condition> makeAndCondition(std::shared_ptr<Condition> first, std::shared_ptr<Condition> second);

} // namespace Qvxqt::News
