#pragma once

#include "views/src/PrimitiveEditor.h"

#include <memory>

namespace Qvx {

// A channel-type bit mask (UInt) shown as one checkable button per channel of the application's edited stack,
// each carrying its channel-type flag in the property "channel". The buttons are rebuilt whenever the stack's
// channel list changes and keep the mask; a toggle emits the whole mask, bits of channels without a button kept.
//
// GUI thread only.
class ChannelsEditor : public PrimitiveEditor
{
    Q_OBJECT

public:
    ChannelsEditor();
    ~ChannelsEditor() override;

    void setValue(const Primitive& value) override;
    QWidget* widget() override;
    uint32_t mask() const;

public slots:
    void onMaterialChannelsListChanged();
    void onChannelToggled();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
