#pragma once

// The hub of the path-tracer integration: owns every manager and the log bridge, and tells listeners when a
// transaction that changes the database opens. Created, initialised, started, stopped and destroyed on the
// thread that drives the integration (the main thread); it has no lock. Managers are reached through weak
// references, locked for one call; a reference locks empty before its manager is made and after it is
// released.

#include <QObject>
#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class BSDFMeasurementMgr;
class BridgeMgr;
class ClusterMgr;
class DataFactory;
class Database;
class FunctionDefinitionMgr;
class HardwareMgr;
class ImageMgr;
class LightProfileMgr;
class LogMgr;
class MDLModuleMgr;
class MDLTypeEnumMgr;
class MaterialDefinitionMgr;
class MaterialInstanceMgr;
class PluginMgr;
class RenderingConfigurationMgr;
class ResourceMgr;
class SceneOptions;
class TypeMgr;

class Context : public QObject
{
    Q_OBJECT

public:
    Context();
    ~Context() override;

    // Stores the log bridge (a new one when empty), attaches it to the path tracer, then makes the core
    // managers.
    virtual bool init(std::shared_ptr<LogMgr> logMgr);
    // Releases the core managers, detaches and releases the log bridge.
    virtual bool deinit();
    // Makes the managers that need a running library.
    virtual bool onLibraryStarted();
    // Releases them again, before the library shuts down.
    virtual bool onLibraryStopping();
    // The path tracer's version, its interface version and two more parts of its version text.
    virtual bool version(std::string& version, std::string& apiVersion, std::string& third, std::string& fourth) = 0;

    std::weak_ptr<MaterialDefinitionMgr>& materialDefinitionMgr();
    std::weak_ptr<MaterialInstanceMgr>& materialInstanceMgr();
    std::weak_ptr<ImageMgr>& imageMgr();
    std::weak_ptr<FunctionDefinitionMgr>& functionDefinitionMgr();
    std::weak_ptr<ResourceMgr>& resourceMgr();
    std::weak_ptr<RenderingConfigurationMgr>& renderingConfigurationMgr();
    std::weak_ptr<HardwareMgr>& hardwareMgr();
    std::weak_ptr<SceneOptions>& sceneOptions();
    std::weak_ptr<MDLTypeEnumMgr>& mdlTypeEnumMgr();
    std::weak_ptr<BridgeMgr>& bridgeMgr();
    std::weak_ptr<ClusterMgr>& clusterMgr();
    std::weak_ptr<MDLModuleMgr>& mdlModuleMgr();
    std::weak_ptr<TypeMgr>& typeMgr();
    std::weak_ptr<LightProfileMgr>& lightProfileMgr();
    std::weak_ptr<BSDFMeasurementMgr>& bsdfMeasurementMgr();
    std::weak_ptr<DataFactory>& dataFactory();
    std::weak_ptr<Database>& database();
    std::weak_ptr<PluginMgr>& pluginMgr();
    const std::shared_ptr<LogMgr>& logMgr() const;

    // How many transactions that change the database were opened; only grows.
    quint32 timeStamp() const;

signals:
    void signalTransactionTimeStampChanged();

protected:
    // Raises the time stamp, then emits the signal, directly on the calling thread.
    void countChange();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
