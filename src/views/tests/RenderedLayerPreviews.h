#pragma once

// The previews of the layer rows as the render service gives them: what the layer preview walk collects over
// a stack is rendered in one request (content stacks, sub-stacks and instances under a channel, masks as the
// default preview) and announced object by object on the previews service's signal, as the service does.
// Used by the thumbnail tests over the real engine and by the panel's thumbnail benchmark. GUI thread.

#include "data/src/Object.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "image/src/Surface.h"
#include "previews/src/PreviewsManager.h"
#include "renderservice/src/LayerPreviewVisitor.h"
#include "renderservice/src/RenderService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <map>
#include <vector>

namespace ViewsTest {

class RenderedLayerPreviews : public Qvx::IObjectPreviews
{
public:
    explicit RenderedLayerPreviews(int log2Size)
        : log2Size_(log2Size)
    {
    }

    QMap<QString, QIcon> objectPreviews(const Qvx::Object& object) const override
    {
        const auto found = icons.find(object.uid());
        return found == icons.end() ? Qvx::Previews() : found->second;
    }

    // The descs of everything the walk collects under `layers`, in `objects`' order.
    Qvx::RenderDescList descsOf(const Qvx::Object& layers, uint32_t channel, std::vector<Qvx::Object>& objects) const
    {
        Qvx::LayerPreviewVisitor visitor;
        layers.accept(visitor);
        objects.assign(visitor.collected().begin(), visitor.collected().end());
        Qvx::RenderDescList descs;
        for (const Qvx::Object& object : objects) {
            Qvx::RenderDesc d;
            d.uid = object.uid();
            d.resolutionLog2 = { { log2Size_, log2Size_ } };
            d.channel = isMask(object) ? 0 : int32_t(channel);
            d.output = object.typeName() == "DataLayerInstance" ? 2 : 0;
            d.renderOptions.kind = 1;
            descs.push_back(d);
        }
        return descs;
    }

    // One request through the render service, waited for; empty after `ms` or when the service refused it.
    static Qvx::RenderSurfaceList render(const Qvx::RenderDescList& descs, int ms = 60000)
    {
        Qvx::RenderSurfaceList got;
        bool done = false;
        if (!Qvx::RenderService::instance().render(descs,
                Qvx::SurfaceRenderCallback([&](const Qvx::RenderDescList&, const Qvx::RenderSurfaceList& s) {
                    got = s;
                    done = true;
                })))
            return {};
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!done)
                QThread::usleep(200);
        }
        return got;
    }

    // Renders and announces the previews of `layers` under `channel`; false when the render failed.
    bool renderAndAnnounce(Qvx::PreviewsManager_& manager, const Qvx::Object& layers, uint32_t channel)
    {
        std::vector<Qvx::Object> objects;
        const Qvx::RenderSurfaceList got = render(descsOf(layers, channel, objects));
        if (got.size() != objects.size())
            return false;
        ++renders;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!got[i])
                return false;
            const QImage image = imageOf(*got[i]);
            const Qvx::Object& object = objects[i];
            const QString key = isMask(object) ? Qvx::kDefaultPreviewKey : Qvx::channelPreviewKey(channel);
            if (keepImages)
                rendered[object.uid()][key] = image;
            Qvx::Previews& previews = icons[object.uid()];
            previews[key] = QIcon(QPixmap::fromImage(image));
            emit manager.previewsUpdated(Qvx::PreviewsKey::forObject(object), previews);
        }
        return true;
    }

    // The action stack of its parent layer's mask.
    static bool isMask(const Qvx::Object& object)
    {
        const Qvx::LayerPresenter layer(object.parent());
        return layer.isValid() && layer.maskActionsSlot().isValid() && layer.maskActionsSlot().object() == object;
    }

    // A rendered surface as an image: RGBA as it is, a two-byte one as grey with its second byte as alpha.
    static QImage imageOf(const Qvx::Surfaces::Surface& surface)
    {
        QImage image(surface.width(), surface.height(), QImage::Format_ARGB32);
        const bool rgba = surface.format() == Qvx::Image::RGBA8;
        for (int y = 0; y < surface.height(); ++y) {
            const uint8_t* from = surface.row(y);
            auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < surface.width(); ++x)
                to[x] = rgba ? qRgba(from[x * 4], from[x * 4 + 1], from[x * 4 + 2], from[x * 4 + 3])
                             : qRgba(from[x * 2], from[x * 2], from[x * 2], from[x * 2 + 1]);
        }
        return image;
    }

    std::map<uint64_t, Qvx::Previews> icons;
    std::map<uint64_t, std::map<QString, QImage>> rendered;
    bool keepImages = true;
    int renders = 0;

private:
    int log2Size_;
};

} // namespace ViewsTest
