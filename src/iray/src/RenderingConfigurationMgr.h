#pragma once

// The path tracer's start-up choices and search paths: the render modes usable now (local ones from the loaded
// renderer plug-ins, remote ones while a cluster with reserved nodes is connected), the chosen render mode, the
// scheduler mode and the UI responsiveness a new scene renderer starts with, and the MDL and resource paths of
// the library's rendering configuration. Made by the context once the library runs, after the cluster
// manager; a QObject of the thread that makes the managers, with no lock: cluster signals reach it in its
// thread.

#include <QObject>
#include <list>
#include <string>

namespace Qvx {
namespace IRay {

class Context;

class RenderingConfigurationMgr : public QObject
{
    Q_OBJECT

public:
    enum ParameterId
    {
        RenderMode = 0,
        SchedulerMode = 1,
        UiResponsiveness = 2,
    };
    Q_ENUM(ParameterId)

    enum PathKind
    {
        MdlPath = 0,
        ResourcePath = 1,
    };

    explicit RenderingConfigurationMgr(Context* context);
    ~RenderingConfigurationMgr() override;

    const std::list<int>& renderModes() const;
    int renderMode() const;
    int schedulerMode() const;
    float uiResponsiveness() const;

    void setRenderMode(int mode);
    void setSchedulerMode(int mode);
    // Above 1 (or not a number) stores 1; below 0 is refused.
    bool setUiResponsiveness(float value);
    // A path that is no existing folder is reported and still passed on; other kinds do nothing.
    bool addPath(int kind, const std::string& path);
    bool removePath(int kind, const std::string& path);

signals:
    void signalParameterChanged(Qvx::IRay::RenderingConfigurationMgr::ParameterId id);

private:
    void updateRemoteModes();
    bool remoteRenderingAvailable() const;
    void useLocalRenderMode();
    void log(const std::string& text) const;

    Context* context_;
    std::list<int> renderModes_;
    int renderMode_ = 7;
    int schedulerMode_ = 2;
    float uiResponsiveness_ = 1.0f;
};

} // namespace IRay
} // namespace Qvx
