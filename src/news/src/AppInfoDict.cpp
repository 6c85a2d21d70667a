/*
 * Gives the application's dictionary a fixed set of variable names, reached through the Key enum
 * instead of free strings. The two free functions turn a key into its name and pass it on to the
 * base Dictionary.
 */
#include "news/src/AppInfoDict.h"

#include "news/src/NewsDictionaries.h"

#include <array>

namespace Qvxqt::News {

namespace {
// Indexed by AppInfoDict::Key, so the order must match the enum: Version is 5 and gives "version".
const std::array<const char*, 8> kKeys { { "major", "minor", "patch", "stage", "revision", "version", "organization",
    "application" } };
}

AppInfoDict::AppInfoDict()
    : Dictionary(appInfoDictionaryName)
{
    setDescription("Dictionary that contains data about the current application.");
}

AppInfoDict::~AppInfoDict() = default;

std::string AppInfoDict::keyName(int key)
{
    return key >= 0 && key < int(kKeys.size()) ? kKeys[key] : std::string();
}

void setAppInfoVariable(AppInfoDict& dictionary, AppInfoDict::Key key, const std::string& value)
{
    // An empty value removes the variable.
    dictionary.setVariable(AppInfoDict::keyName(key), { value, {} });
}

const Dictionary::Variable& appInfoVariable(const AppInfoDict& dictionary, AppInfoDict::Key key)
{
    return dictionary.variable(AppInfoDict::keyName(key));
}

} // namespace Qvxqt::News
