#pragma once

#include "news/src/Dictionary.h"

namespace Qvxqt::News {

// The running application, filled by its owner by key.
class AppInfoDict : public Dictionary
{
public:
    enum Key : int
    {
        Major,
        Minor,
        Patch,
        Stage,
        Revision,
        Version,
        Organization,
        Application,
    };

    AppInfoDict();
    ~AppInfoDict() override;

    // Empty for a value outside the keys.
    static std::string keyName(int key);
};

void setAppInfoVariable(AppInfoDict& dictionary, AppInfoDict::Key key, const std::string& value);
const Dictionary::Variable& appInfoVariable(const AppInfoDict& dictionary, AppInfoDict::Key key);

} // namespace Qvxqt::News
