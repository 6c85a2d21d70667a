#pragma once

#include "views/src/ITweaksView.h"

#include <memory>

namespace Qvx {

// The generic parameter panel: one editor row per tweak of the Object-array member `dataPath` of the shown
// Object, the editors chosen, grouped, labelled and configured by the delegate's descriptors. Groups follow the
// descriptors' "/" paths and appear where the first tweak naming them stands; their collapsed state is kept on
// that tweak (runtime property "collapsedState", never saved). A descriptor the delegate announces again
// changes its row in place, keeping the editor when its kind and class are unchanged. The panel watches only
// the array member itself: value changes are shown by each row.
//
// Every row's requests leave through the panel's own signals. Data errors are logged on "Tweaks view".
// GUI thread only.
class TweaksView : public ITweaksView
{
    Q_OBJECT

public:
    explicit TweaksView(QWidget* parent = nullptr, bool groupsCollapsedByDefault = true);
    ~TweaksView() override;

    void setDelegate(ITweaksDelegate* delegate) override;
    // Null when none was set or it was destroyed.
    ITweaksDelegate* delegate() const;
    void setDataPath(const QString& member) override;
    void setTweakEnabled(const QString& tweakId, bool enabled) override;
    bool isEmpty() const override;

    // Whether `member` of `object` is an array of tweaks.
    static bool hasTweakArray(const Object& object, const QString& member);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 2; }
    void watchData(const Object& object) override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
