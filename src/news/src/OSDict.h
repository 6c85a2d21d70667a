#pragma once

#include "news/src/Dictionary.h"

namespace Qvxqt::News {

// The running operating system as Qt describes it, read once at construction. A value that comes out empty
// is not stored.
class OSDict : public Dictionary
{
public:
    enum Key : int
    {
        Name,
        Version,
        BuildAbi,
        BuildCpuArchitecture,
        CurrentCpuArchitecture,
        KernelType,
        KernelVersion,
        MachineHostName,
        PrettyProductName,
        ProductType,
        ProductVersion,
    };

    enum OsName : int
    {
        Win,
        Mac,
        Linux,
    };

    OSDict();
    ~OSDict() override;

    // "unknown" for a value outside the keys.
    static std::string keyName(int key);
    // Empty for a value outside the names.
    static std::string osName(int os);
    // The platform the application is built for: "linux" here.
    static std::string currentOsName();
    // A Windows version number; 0 elsewhere, so "version" is absent here.
    static int currentOsVersion();
    // Empty when the version is 0 or less.
    static std::string currentOsVersionText();
};

} // namespace Qvxqt::News
