/*
 * Fills a dictionary with facts about the running system, all of it in the constructor. The name
 * is chosen at compile time, while the other values, apart from the version number, are asked of
 * QSysInfo at run time. The static functions need no instance and also serve to turn codes into
 * the words stored here.
 */
#include "news/src/OSDict.h"

#include "news/src/NewsDictionaries.h"

#include <QString>
#include <QSysInfo>
#include <array>

namespace Qvxqt::News {

namespace {

// Indexed by Key; a key added to the enum needs its name at the same position.
const std::array<const char*, 11> kKeys { { "name", "version", "build_abi", "build_cpu_architecture",
    "current_cpu_architecture", "kernel_type", "kernel_version", "machine_host_name", "pretty_product_name",
    "product_type", "product_version" } };
const std::array<const char*, 3> kOsNames { { "win", "mac", "linux" } };

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

OSDict::OSDict()
    : Dictionary(osDictionaryName)
{
    setDescription("Dictionary that contains data about current operating system. See Qt doc web page: "
                   "https://doc.qt.io/qt-5/qsysinfo.html");
    std::string names;
    // The separator goes before every name but the first, giving "win;mac;linux".
    for (size_t i = 0; i < kOsNames.size(); ++i)
        names += (i ? ";" : "") + std::string(kOsNames[i]);
    setVariable(keyName(Name), { currentOsName(), "Available values: " + names });
    // Where the version is 0 the text is empty, so this call leaves no variable behind.
    setVariable(keyName(Version),
        { currentOsVersionText(),
            "Integer that represent the current os version. See QSysInfo::WindowsVersion, and "
            "QSysInfo::MacintoshVersion." });
    // Each value travels with its key, so the order here is free. Name and Version are set apart
    // because they carry descriptions.
    const std::array<std::pair<Key, QString>, 9> queried { {
        { BuildAbi, QSysInfo::buildAbi() },
        { BuildCpuArchitecture, QSysInfo::buildCpuArchitecture() },
        { CurrentCpuArchitecture, QSysInfo::currentCpuArchitecture() },
        { KernelType, QSysInfo::kernelType() },
        { KernelVersion, QSysInfo::kernelVersion() },
        { MachineHostName, QSysInfo::machineHostName() },
        { PrettyProductName, QSysInfo::prettyProductName() },
        { ProductType, QSysInfo::productType() },
        { ProductVersion, QSysInfo::productVersion() },
    } };
    for (const auto& [key, value] : queried)
        setVariable(keyName(key), { utf8(value), {} });
}

OSDict::~OSDict() = default;

std::string OSDict::keyName(int key)
{
    return key >= 0 && key < int(kKeys.size()) ? kKeys[key] : "unknown";
}

std::string OSDict::osName(int os)
{
    return os >= 0 && os < int(kOsNames.size()) ? kOsNames[os] : std::string();
}

// Settled by the preprocessor: every build that is neither Windows nor macOS answers "linux".
std::string OSDict::currentOsName()
{
#if defined(Q_OS_WIN)
    return osName(Win);
#elif defined(Q_OS_MACOS)
    return osName(Mac);
#else
    return osName(Linux);
#endif
}

int OSDict::currentOsVersion()
{
    // Only Windows numbers its versions so.
    return 0;
}

std::string OSDict::currentOsVersionText()
{
    const int version = currentOsVersion();
    return version > 0 ? std::to_string(version) : std::string();
}

} // namespace Qvxqt::News
