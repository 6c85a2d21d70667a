#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <cstdint>

namespace Qvx {

class Object;

// Under which key a layer-stack object's thumbnail is stored: kind 0 none, 1 a channel (`channelType` the
// paint data's channel type), 2 the mask.
struct ThumbnailKey
{
    int32_t kind = 0;
    int32_t channelType = 0;

    bool operator==(const ThumbnailKey& o) const { return kind == o.kind && channelType == o.channelType; }
    bool operator!=(const ThumbnailKey& o) const { return !(*this == o); }
};

// What the layer preview service needs of the store the layer stack panel draws its thumbnails from: the
// channel shown, the thumbnails' size and where a finished thumbnail goes. The layer thumbnail engine of the
// previews answers it; the application installs that one. Main thread only.
class LayerThumbnails : public QObject
{
    Q_OBJECT

public:
    ~LayerThumbnails() override;

    virtual int32_t currentChannelType() const = 0;
    // Width and height of one thumbnail in pixels: by default the previews manager's preview size, (0, 0)
    // without a manager.
    virtual QSize previewSize() const;
    virtual void setPreview(const Object& object, const ThumbnailKey& key, const QImage& image) = 0;

    // The installed store; null when none is (nothing then asks for thumbnails). Not owned.
    static LayerThumbnails* instance();
    static void setInstance(LayerThumbnails* thumbnails);

signals:
    void currentChannelTypeChanged();
};

} // namespace Qvx
