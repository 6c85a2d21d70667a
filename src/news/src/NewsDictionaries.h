#pragma once

#include "news/src/Dictionary.h"

#include <string>

namespace Qvxqt::News {

// The dictionaries the library knows by name, their variables by key, and references to them.

extern const char* const osDictionaryName; // "os"
extern const char* const appInfoDictionaryName; // "appInfo"
extern const char* const driverDictionaryName; // "driver"

// "dictionary[variable]", as a condition's left side names a variable.
std::string variableReference(const std::string& dictionary, const std::string& variable);

// The graphics driver's dictionary is a plain one named "driver".
enum class DriverKey : int
{
    Manufacturer,
    Date,
    Description,
    Version,
    ReleaseVersion,
};
// Empty for a value outside the keys.
std::string driverKeyName(int key);
void setDriverVariable(Dictionary& driver, DriverKey key, const std::string& value);
const Dictionary::Variable& driverVariable(const Dictionary& driver, DriverKey key);

} // namespace Qvxqt::News
