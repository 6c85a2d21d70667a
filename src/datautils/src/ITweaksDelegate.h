#pragma once

#include "data/src/Object.h"
#include "datautils/src/TweakDesc.h"

#include <QObject>

namespace Qvx {

// What a tweak editor asks its owner: the description of a tweak object, and news of tweaks that changed.
// Implemented by the tool parameter panels, the baking front end and the shader tweaks. GUI thread only.
class ITweaksDelegate : public QObject
{
    Q_OBJECT

public:
    explicit ITweaksDelegate(QObject* parent = nullptr);
    ~ITweaksDelegate() override;

    // The description kept for the tweak's "identifier", null when there is none.
    virtual TweakDescPtr findTweakValue(const Qvx::Object& tweak) const = 0;

signals:
    void tweakUpdated(const QString& tweakId, TweakDescPtr desc);
};

} // namespace Qvx
