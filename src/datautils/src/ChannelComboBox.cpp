/*
 * Refills a combo box through a ChannelPresenter per channel. Objects that are not channels, or
 * have type 0, get no item, so item indexes can differ from list positions.
 */
#include "datautils/src/ChannelComboBox.h"

#include "datautils/src/ChannelPresenter.h"

#include <QComboBox>
#include <QIcon>

namespace Qvx {

void fillChannelComboBox(QComboBox* box, const QList<Object>& channels)
{
    if (!box)
        return;
    box->clear();
    for (const Object& channel : channels) {
        const ChannelPresenter presenter = ChannelPresenter::create(channel);
        if (!presenter.isValid())
            continue;
        box->addItem(QIcon(), presenter.label(), QVariant(static_cast<uint>(presenter.type())));
    }
}

} // namespace Qvx
