#pragma once

// Stands for one material instance of the integration, and can be pointed at another later; listeners learn of
// every real change. The material instance manager hands proxies out, function calls hold one each. Used on
// the thread that drives the integration; the signal is emitted synchronously.

#include <QObject>

#include <memory>

namespace Qvx {
namespace IRay {

class MaterialInstance;

class MaterialInstanceProxy : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<MaterialInstanceProxy>;

    MaterialInstanceProxy();
    explicit MaterialInstanceProxy(std::shared_ptr<MaterialInstance> instance);
    ~MaterialInstanceProxy() override;

    // Emits `signalMaterialInstanceChanged` when the instance differs from the one held (null included).
    void setMaterialInstance(const std::shared_ptr<MaterialInstance>& instance);
    const std::shared_ptr<MaterialInstance>& materialInstance() const;

signals:
    void signalMaterialInstanceChanged();

private:
    std::shared_ptr<MaterialInstance> materialInstance_;
};

} // namespace IRay
} // namespace Qvx
