/*
 * Translates the driver's enumerated keys into the variable names a Dictionary stores, and joins a
 * dictionary and a variable into the form conditions refer to.
 */
#include "news/src/NewsDictionaries.h"

#include <array>

namespace Qvxqt::News {

const char* const osDictionaryName = "os";
const char* const appInfoDictionaryName = "appInfo";
const char* const driverDictionaryName = "driver";

namespace {
// Indexed by DriverKey, so names and enumerators must keep the same order and number.
const std::array<const char*, 5> kDriverKeys { { "manufacturer", "date", "description", "version", "releaseVersion" } };
}

std::string variableReference(const std::string& dictionary, const std::string& variable)
{
    return dictionary + "[" + variable + "]";
}

std::string driverKeyName(int key)
{
    // The range check also covers negative integers, which a cast enum value may hold.
    return key >= 0 && key < int(kDriverKeys.size()) ? kDriverKeys[key] : std::string();
}

void setDriverVariable(Dictionary& driver, DriverKey key, const std::string& value)
{
    driver.setVariable(driverKeyName(int(key)), { value, {} });
}

const Dictionary::Variable& driverVariable(const Dictionary& driver, DriverKey key)
{
    return driver.variable(driverKeyName(int(key)));
}

} // namespace Qvxqt::News
