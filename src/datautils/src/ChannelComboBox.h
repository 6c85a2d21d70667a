#pragma once

// Fills a channel selector of the layer-stack and effect panels from a stack's channels: one item per valid
// channel, in list order, with the channel's label and its channel-type bit as an unsigned int. GUI thread.

#include "data/src/Object.h"

#include <QList>

class QComboBox;

namespace Qvx {

void fillChannelComboBox(QComboBox* box, const QList<Object>& channels);

} // namespace Qvx
