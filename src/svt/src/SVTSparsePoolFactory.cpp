/*
 * Decides whether the driver's sparse textures may be used and builds the pool to match. Device
 * facts yield a support verdict, which is joined with the stored setting and the environment
 * variable in one config; isHardwareAccelerationEnabled then reduces that config to a bool. The
 * overloads without arguments read the running machine, while the others judge the device or sizes
 * passed in. createSVTSparsePool runs this chain, adds budgets and a temporary folder, and
 * switches sparse use off after construction when the answer is no.
 */
#include "svt/src/SVTSparsePoolFactory.h"

#include "svt/src/SVTSparsePool.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "utils/src/SystemInfo.h"
#include "utils/src/TempDirManager.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

namespace Qvx::SVT {
namespace {

const char* const kGroup = "SVT";
const char* const kKey = "HARDWARE_ACCELERATED";
const char* const kVariable = "TAVREL_LIMNEX_SVT_HARDWARE_ACCELERATION";
constexpr uint64_t kMinVramBudget = 536870912ull;

// Qt's rule for text read as a bool: false for "", "0" and "false" in any case.
bool textToBool(const QString& text)
{
    return !(
        text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

} // namespace

SVTDeviceInfo SVTDeviceInfo::current()
{
    const SystemInfo::OpenGlInfo gl = SystemInfo::openGlInfo();
    SVTDeviceInfo device;
    device.vendorKind = gl.vendorKind;
    device.renderer = gl.glRenderer;
    // From the context's extension list: GLEW resolves the commitment entry points on drivers without them.
    device.sparseTextureExtension = OglUtils::glCapabilities().sparseTexture;
    const QList<SystemInfo::GpuDevice> devices = SystemInfo::gpuDevices();
    const int match = gl.findGpuDevice(devices);
    // A negative index means that no adapter matched. The version then stays empty, which
    // detectHardwareSupport rates as Discouraged for an Nvidia device that has the extension.
    if (match >= 0)
        device.driverVersion = devices[match].version;
    return device;
}

SVTBudgets computeSVTBudgets(uint64_t videoMemoryBytes, uint64_t ramBytes)
{
    // With 8 GiB of video memory and 16 GiB of RAM this gives 2 GiB and 4 GiB. With 1 GiB of each,
    // the quarter of 256 MiB is raised to 512 MiB, and the RAM budget follows because it may not
    // be below the VRAM budget.
    const uint64_t vram = std::max(videoMemoryBytes / 4, kMinVramBudget);
    return { vram, std::max(vram, ramBytes / 4) };
}

SVTBudgets computeSVTBudgets()
{
    return computeSVTBudgets(SystemInfo::vramBudgetBytes(), SystemInfo::totalPhysicalMemory());
}

SVTHardwareSupport detectHardwareSupport(const SVTDeviceInfo& device)
{
    using S = SVTHardwareSupport;
    // The order of the tests matters: a missing extension must rule out AMD too before that vendor
    // is rated Discouraged, and the version and renderer checks below are reached for Nvidia
    // alone.
    if (device.vendorKind != SystemInfo::Nvidia && device.vendorKind != SystemInfo::Amd)
        return { S::Unsupported, 1 };
    if (!device.sparseTextureExtension)
        return { S::Unsupported, 2 };
    if (device.vendorKind == SystemInfo::Amd)
        return { S::Discouraged, 1 };
    if (!device.driverVersion)
        return { S::Discouraged, 0 };
    // The Linux driver's version reads "major.minor[.patch]".
    const QStringList parts = device.driverVersion->trimmed().split(QLatin1Char('.'));
    // A version without a dot counts as minor 0, so "411" is too old while "412" passes. The
    // lowest accepted version is 411.63; parts after the second are ignored, and text that is not
    // a number counts as too old.
    bool majorOk = false, minorOk = parts.size() < 2;
    const int major = parts.value(0).toInt(&majorOk);
    const int minor = parts.size() < 2 ? 0 : parts[1].toInt(&minorOk);
    if (!majorOk || !minorOk || major < 411 || (major == 411 && minor < 63))
        return { S::Discouraged, 0 };
    // Matching whole words keeps similar model names apart: "GeForce GTX 970/PCIe/SSE2" yields
    // "gtx" and "970" and is caught, whereas "970M" becomes "970m" and is not.
    const QStringList words
        = device.renderer.toLower().split(QRegularExpression(QStringLiteral("[/\\s]")), Qt::SkipEmptyParts);
    const auto has = [&words](const char* word) { return words.contains(QLatin1String(word)); };
    if ((has("gtx") && has("970")) || (has("quadro") && has("m2000")))
        return { S::Discouraged, 1 };
    return { S::Supported, 0 };
}

SVTHardwareSupport detectHardwareSupport()
{
    return detectHardwareSupport(SVTDeviceInfo::current());
}

SVTHardwareAccelerationConfig queryHardwareAcceleration(const SVTDeviceInfo& device)
{
    SVTHardwareAccelerationConfig config;
    config.support = detectHardwareSupport(device);
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // The contains test keeps a key that was never stored (empty optional) distinct from a stored
    // false, since an absent setting later counts as true.
    if (settings.contains(QLatin1String(kKey)))
        config.settingValue = settings.value(QLatin1String(kKey)).toBool();
    settings.endGroup();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(QLatin1String(kVariable)))
        config.environmentValue = textToBool(environment.value(QLatin1String(kVariable)));
    return config;
}

SVTHardwareAccelerationConfig queryHardwareAcceleration()
{
    return queryHardwareAcceleration(SVTDeviceInfo::current());
}

bool isHardwareAccelerationEnabled(const SVTHardwareAccelerationConfig& config)
{
    // Precedence runs from top to bottom. The variable can turn on Discouraged hardware but not
    // Unsupported hardware, and the stored setting counts just for Supported hardware, where it
    // can do no more than turn the feature off.
    if (config.support.kind == SVTHardwareSupport::Unsupported)
        return false;
    if (config.environmentValue)
        return *config.environmentValue;
    if (config.support.kind == SVTHardwareSupport::Discouraged)
        return false;
    return config.settingValue.value_or(true);
}

void setHardwareAccelerationSetting(bool enabled)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QLatin1String(kKey), enabled);
    settings.endGroup();
    // Writes the value out at once instead of waiting for Qt to do it. A pool that already exists
    // is not touched; the choice is read when the next one is created.
    settings.sync();
}

QString hardwareAccelerationVariable()
{
    return QString::fromLatin1(kVariable);
}

std::unique_ptr<SVTSparsePool> createSVTSparsePool()
{
    const bool enabled = isHardwareAccelerationEnabled(queryHardwareAcceleration());
    const SVTBudgets budgets = computeSVTBudgets();
    std::unique_ptr<QTemporaryDir> folder = createTemporaryDir(QStringLiteral("svt-cache"));
    if (!folder || !folder->isValid())
        return nullptr;
    const LogChannel& channel = LogChannels::svtPoolFactory();
    logInfo(channel, QStringLiteral("Create SVT pool with the following configuration:"));
    logInfo(channel, QStringLiteral("- sparse enabled: %1").arg(enabled ? 1 : 0));
    logInfo(
        channel, QStringLiteral("- budget: RAM:%1MB, VRAM:%2MB").arg(budgets.second >> 20).arg(budgets.first >> 20));
    // The path must be logged before the folder is moved into the pool on the next statement.
    logInfo(channel, QStringLiteral("- location: %1").arg(QDir::toNativeSeparators(folder->path())));
    auto pool = std::make_unique<SVTSparsePool>(budgets, std::move(folder), SystemInfo::vramBudgetBytes());
    if (!enabled)
        pool->disableSparse();
    return pool;
}

} // namespace Qvx::SVT
