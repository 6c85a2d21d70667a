#pragma once

#include "data/src/BaseListener.h"

#include <QObject>
#include <memory>

namespace Qvx {

class Object;

// Tells the viewers to recompute their shadows when a tweak of the display material's shader changes and the
// shader declares that parameter in a tessellation stage (the displaced surface casts other shadows), once per
// change batch: a macro of three such edits asks once, at its end. Other tweaks, tweaks of shader data outside
// the watched viewer settings, and the material's own members ask nothing.
//
// The paint viewer makes one over its viewer-settings root while a project is open. Main thread only; the
// signal is emitted from inside the notification.
class ShaderParameterInvalidation : public QObject, public BaseListener
{
    Q_OBJECT

public:
    explicit ShaderParameterInvalidation(const Object& watched);
    ~ShaderParameterInvalidation() override;

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

signals:
    void invalidateShadows();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
