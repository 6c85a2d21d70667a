/*
 * Composes preview thumbnails with a margin and an optional corner badge, and caches them by
 * resource address and icon size. A request through icon() answers from the cache or composes a
 * new entry; onPreviewGenerated later refreshes existing entries in place and signals the change.
 * The list of requested sizes links the two, since an announcement names a resource but no size.
 * followPreviewsManager has to be called for announcements to arrive, and a post routine empties
 * the cache when the application object is destroyed.
 */
#include "resourcesview/src/ResourcesIcons.h"

#include "datautils/src/PreviewsUtils.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"
#include "resourcesview/src/ResourcesViewResources.h"

#include <QCache>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QtMath>
#include <algorithm>

namespace Qvx {

namespace {

// The cache is keyed by the resource's address and never dereferences it; the guarded pointer of the
// entry says whether the resource is still the one the address named.
struct IconKey
{
    quintptr address = 0;
    QSize size;

    friend bool operator==(const IconKey& a, const IconKey& b) { return a.address == b.address && a.size == b.size; }
};

// Width and height are folded into one number with unequal weights, so that 32 × 64 and 64 × 32
// hash apart.
uint qHash(const IconKey& key, uint seed = 0)
{
    return ::qHash(key.address, seed) ^ ::qHash(key.size.width() * 65599 + key.size.height(), seed);
}

// previewKey is the cacheKey of the preview that icon was composed from; onPreviewGenerated
// compares it to tell whether composing again is needed.
struct CachedIcon
{
    QPointer<const AbstractResource> resource;
    qint64 previewKey = 0;
    QIcon icon;
};

// Logical to device pixels, rounded: 64 × 64 at a ratio of 1.5 gives 96 × 96. Without an
// application object the ratio counts as 1.
QSize deviceSize(const QSize& size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

QIcon previewIcon(const AbstractResource* resource)
{
    PreviewsManager_* manager = PreviewsManager_::instance();
    if (!manager || !resource)
        return defaultPreviewIcon();
    return manager->icon(const_cast<AbstractResource*>(resource));
}

// Set by the constructor and nulled by the destructor, so that clearAtExit does nothing once the
// static object is gone.
ResourcesIcons* g_instance = nullptr;

void clearAtExit()
{
    if (g_instance)
        g_instance->clear();
}

} // namespace

struct ResourcesIcons::Impl_
{
    // A 128 × 128 icon costs 128 * 128 * 8 = 131072, so 400 of them fill the cache before older
    // entries are evicted.
    QCache<IconKey, CachedIcon> cache { kMaximumCost };
    QVector<QSize> sizes; // few: the icon sizes of the grids
    bool badgesLoaded = false;
    // Indexed by badgeKind. Slot 0 is left null, which is how callers see that there is no badge.
    QIcon badges[3];
    QString texts[3];
    QPointer<PreviewsManager_> followed;
    QMetaObject::Connection previewsConnection;
    bool postRoutineAdded = false;

    void loadBadges()
    {
        if (badgesLoaded)
            return;
        badgesLoaded = true;
        initResourcesViewResources();
        badges[1] = QIcon(QStringLiteral("style:resourcesview/images/icon_random.svg"));
        badges[2] = QIcon(QStringLiteral("style:resourcesview/images/icon_dynamic_stroke.svg"));
        texts[1] = ResourcesIcons::tr("Includes Randomness");
        texts[2] = ResourcesIcons::tr("Dynamic Stroke Compatible");
    }
};

ResourcesIcons& ResourcesIcons::instance()
{
    static ResourcesIcons icons;
    // The routine needs an application object. When the first call comes before there is one, a
    // later call registers it.
    if (!icons.impl_->postRoutineAdded && QCoreApplication::instance()) {
        icons.impl_->postRoutineAdded = true;
        qAddPostRoutine(clearAtExit);
    }
    return icons;
}

ResourcesIcons::ResourcesIcons()
    : impl_(std::make_unique<Impl_>())
{
    g_instance = this;
}

ResourcesIcons::~ResourcesIcons()
{
    g_instance = nullptr;
}

void ResourcesIcons::clear()
{
    impl_->cache.clear();
    for (QIcon& badge : impl_->badges)
        badge = QIcon();
    impl_->badgesLoaded = false;
    // The application may be made again (tests do): the next instance() call arms the routine again.
    impl_->postRoutineAdded = false;
}

void ResourcesIcons::followPreviewsManager()
{
    PreviewsManager_* manager = PreviewsManager_::instance();
    // The guarded pointer turns null when the manager is destroyed, so a new manager that happens
    // to get the same address is still connected.
    if (!manager || manager == impl_->followed)
        return;
    disconnect(impl_->previewsConnection);
    impl_->followed = manager;
    impl_->previewsConnection
        = connect(manager, &PreviewsManager_::previewsUpdated, this, &ResourcesIcons::onPreviewGenerated);
}

int ResourcesIcons::badgeKind(const AbstractResource* resource)
{
    if (!resource)
        return 0;
    auto* mutableResource = const_cast<AbstractResource*>(resource);
    const QStringList keywords = mutableResource->metaData(MetaDataKeys::resourceKeywords()).toStringList();
    if (keywords.contains(QStringLiteral("dynamicstroke")))
        return 2;
    if (keywords.contains(QStringLiteral("randomseed")))
        return 1;
    return 0;
}

// The reference points into the shared badge array: after clear() it shows a null icon until the
// badges are loaded again, so copy the icon to keep it.
const QIcon& ResourcesIcons::badgeIcon(const AbstractResource* resource)
{
    impl_->loadBadges();
    return impl_->badges[badgeKind(resource)];
}

const QString& ResourcesIcons::badgeText(const AbstractResource* resource)
{
    impl_->loadBadges();
    return impl_->texts[badgeKind(resource)];
}

// Fits the whole preview into the device size and centres it. For 64 × 64 at ratio 1 the margin is
// 64 / 20 = 3 and the canvas 70 × 70; a preview twice as wide as high becomes 64 × 32 and starts
// 16 pixels down inside the margin.
QIcon ResourcesIcons::composeIcon(const QIcon& preview, const QSize& size, const QIcon& badge)
{
    const QSize badgeDevice = badge.isNull() ? QSize() : deviceSize(QSize(16, 16));
    const QSize d = deviceSize(size);
    const int m = d.width() / 20;

    QPixmap scaled = preview.pixmap(d, QIcon::Normal, QIcon::Off);
    const QSize actual = preview.actualSize(d, QIcon::Normal, QIcon::Off);
    int x = 0;
    int y = 0;
    // The height tests keep the two aspect ratios below from dividing by zero.
    if (!scaled.isNull() && actual.height() > 0 && size.height() > 0) {
        const bool wider = float(size.width()) / float(size.height()) < float(actual.width()) / float(actual.height());
        if (wider) {
            scaled = scaled.scaledToWidth(d.width(), Qt::SmoothTransformation);
            y = (d.height() - scaled.height()) / 2;
        } else {
            scaled = scaled.scaledToHeight(d.height(), Qt::SmoothTransformation);
            x = (d.width() - scaled.width()) / 2;
        }
    }

    QPixmap canvas(d.width() + 2 * m, d.height() + 2 * m);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        if (!scaled.isNull())
            painter.drawPixmap(m + x, m + y, scaled);
        if (!badge.isNull()) {
            const QRect inner(m, m, d.width(), d.height());
            const int r = m + d.width() - 1;
            const int b = m + d.height() - 1;
            // The badge is at most its device size and shrinks on small icons. At ratio 1, a
            // 64-pixel icon has r = 66 and the left edge max(48, 51) = 51, so 16 pixels; a
            // 32-pixel icon has r = 32 and max(24, 17) = 24, so 9 pixels.
            const QRect square(QPoint(std::max(3 * inner.width() / 4, r - badgeDevice.width() + 1),
                                   std::max(3 * inner.height() / 4, b - badgeDevice.height() + 1)),
                QPoint(r, b));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
            // Clear mode erases the covered pixels whatever the brush colour is, but a brush must
            // be set for the polygon to be filled at all.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            // For the 64-pixel icon the legs are 3 + 3 * 16 / 2 = 27 pixels long, giving the
            // corners (67, 40), (40, 67) and (67, 67).
            const QPoint corner[3] = { QPoint(r + 1, b - (m + 3 * square.height() / 2) + 1),
                QPoint(r - (m + 3 * square.width() / 2) + 1, b + 1), QPoint(r + 1, b + 1) };
            painter.drawConvexPolygon(corner, 3);
            // Without going back to this mode, drawing the badge would erase its square instead of
            // painting it.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawPixmap(square, badge.pixmap(square.size(), QIcon::Normal, QIcon::Off));
        }
    }
    QIcon icon;
    icon.addPixmap(canvas, QIcon::Normal, QIcon::Off);
    // With a pixmap of its own for the selected state, the icon is not tinted by the style when
    // its row is selected.
    icon.addPixmap(canvas, QIcon::Selected, QIcon::Off);
    return icon;
}

QIcon ResourcesIcons::icon(const AbstractResource* resource, const QSize& size)
{
    const IconKey key { quintptr(resource), size };
    // onPreviewGenerated can only find entries whose size is listed here, so the size is recorded
    // before anything is cached.
    if (!impl_->sizes.contains(size))
        impl_->sizes.append(size);
    CachedIcon* entry = impl_->cache.object(key);
    // An entry left by a destroyed resource whose address was given again is stale.
    if (entry && entry->resource != resource) {
        impl_->cache.remove(key);
        entry = nullptr;
    }
    if (entry)
        return entry->icon;
    const QIcon preview = previewIcon(resource);
    auto fresh = std::make_unique<CachedIcon>();
    fresh->resource = resource;
    fresh->previewKey = preview.cacheKey();
    fresh->icon = composeIcon(preview, size, badgeIcon(resource));
    // Copied first: an entry that costs more than the whole cache is deleted inside insert.
    const QIcon answer = fresh->icon;
    // The cache takes ownership of the entry here. The cost uses the logical size, whatever the
    // device pixel ratio.
    impl_->cache.insert(key, fresh.release(), size.width() * size.height() * 8);
    return answer;
}

QString ResourcesIcons::toolTip(const AbstractResource* resource)
{
    const QIcon preview = previewIcon(resource);
    QPixmap pixmap = preview.pixmap(QSize(256, 256), QIcon::Normal, QIcon::Off);
    // A pixmap icon never grows: the tool tip shows the preview at its full size all the same.
    if (!pixmap.isNull() && pixmap.width() < 256 && pixmap.height() < 256)
        pixmap = pixmap.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A null resource is accepted and gives an empty label under the default preview.
    const QString label = resource ? resource->label() : QString();
    const QIcon& badge = badgeIcon(resource);
    if (badge.isNull())
        return previewTooltipHtml(pixmap, label.toHtmlEscaped());
    return previewTooltipHtml(
        pixmap, label.toHtmlEscaped(), badge.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off), badgeText(resource));
}

void ResourcesIcons::onPreviewGenerated(const PreviewsKey& key, const Previews& previews)
{
    const quintptr address = quintptr(key.resource);
    // Iterates over a copy, because a slot connected to the signal below may call icon() with a
    // new size and so append to the original list.
    const QVector<QSize> sizes = impl_->sizes;
    for (const QSize& size : sizes) {
        // Looked up anew for each size: a slot run by the previous signal may have inserted icons
        // and evicted entries.
        CachedIcon* entry = impl_->cache.object(IconKey { address, size });
        if (!entry || !entry->resource || quintptr(entry->resource.data()) != address)
            continue;
        const AbstractResource* resource = entry->resource.data();
        if (!key.matches(resource))
            continue;
        const auto found = previews.constFind(QStringLiteral("__DEFAULT_PREVIEW__"));
        const QIcon preview = found != previews.constEnd() ? found.value() : defaultPreviewIcon();
        // An unchanged cacheKey keeps the composed icon, but the signal below goes out in either
        // case.
        if (preview.cacheKey() != entry->previewKey) {
            entry->previewKey = preview.cacheKey();
            entry->icon = composeIcon(preview, size, badgeIcon(resource));
        }
        emit cachedPreviewUpdated(key);
    }
}

} // namespace Qvx
