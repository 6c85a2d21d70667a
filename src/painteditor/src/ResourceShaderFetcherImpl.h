#pragma once

// The application's way to the viewport's shader instances: the viewer core makes the one fetcher and registers
// it with the application state. Every operation first checks the viewer settings it was made over; once they
// are gone (the core is being destroyed) the queries answer empty values and the commands do nothing. The
// tweaks delegate of a shader resource is kept in the resource's meta data "shader_delegate", so that every
// caller and every instance of that shader share one. Data errors are logged on "Paint Viewer".
//
// Threads: the GUI thread only.
#include "k7applicationstate/src/ResourceShaderFetcher.h"

#include <QPointer>
#include <functional>

namespace Qvx {

class AbstractResource;
class ViewerSettings;

class ResourceShaderFetcherImpl : public ResourceShaderFetcher
{
public:
    // What the fetcher forwards to: the viewer settings' operations.
    struct Settings
    {
        // The shader resource named by instance `index`; null when none.
        std::function<AbstractResource*(int)> shaderResource;
        std::function<QUndoStack*(int)> shaderUndoStack;
        // The material record, which holds "shaders".
        std::function<Object()> materialData;
        std::function<void(const QVariant&)> importShaderDefinitions;
        std::function<void(QWidget*)> setShaderParametersWidget;
        std::function<void(int, QObject*)> setShaderResource;
        std::function<void(QObject*)> setEnvironmentResource;
        std::function<QUrl()> environmentUrl;
        // The project's document, whose used texture sets name their instances.
        std::function<Object()> document;
    };

    ResourceShaderFetcherImpl(QObject* viewerSettings, Settings settings);
    // Over the "Display Settings" dock and the application state's document.
    explicit ResourceShaderFetcherImpl(ViewerSettings* dock);
    ~ResourceShaderFetcherImpl() override;

    QString shaderLabel(int index) const override;
    QString shaderUrl(int index) const override;
    QObject* tweaksDelegate(int index) const override;
    QUndoStack* shaderUndoStack(int index) const override;
    Object shaderData(int index) const override;
    uint64_t shaderCount() const override;
    void importDefinitions(const QVariant& definitions) override;
    QVariant definitions() const override;
    void setShaderParametersWidget(QWidget* widget) override;
    void setShaderResource(int index, QObject* resource) override;
    void setEnvironmentResource(QObject* resource) override;
    QUrl environmentUrl() const override;

    // The meta data key of the shared delegate.
    static const char* delegateKeyName();

private:
    AbstractResource* resource(int index) const;

    QPointer<QObject> viewerSettings_;
    Settings settings_;
};

} // namespace Qvx
