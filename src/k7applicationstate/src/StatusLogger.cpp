/*
 * Shows how full the disk under the temporary folder is and logs notable changes. A repeating
 * timer drives `refresh`, which passes the folder probe's path to the disk probe and turns the
 * byte counts into label texts, tool tip and warning property. A new temporary folder or the start
 * of the main loop leads to `onTempDirChanged`, which logs at once and records the used bytes.
 * Both methods share that record, so `refresh` logs the sizes again only after a sizeable change.
 */
#include "k7applicationstate/src/StatusLogger.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7widgets/src/StyleProperties.h"
#include "log/src/LogManager.h"
#include "utils/src/TempDirManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStorageInfo>
#include <QTimer>
#include <cmath>
#include <cstdlib>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Application Status");
constexpr qint64 kLowSpaceGiB = 5;
constexpr int kRefreshMs = 2000;

// Space the current user cannot claim, such as blocks reserved by the file system, counts as used.
// For an invalid path Qt reports -1 for both figures, which gives a total of -1 and a use of 0.
DiskUsage storageUsage(const QString& path)
{
    const QStorageInfo storage(path);
    return { storage.bytesTotal(), storage.bytesTotal() - storage.bytesAvailable() };
}

std::optional<QString> currentTempFolder()
{
    if (TempDirManager_* manager = TempDirManager_::instance())
        if (TempRoot* root = manager->currentRoot())
            return root->path();
    return std::nullopt;
}

// Built on the first call, so a probe can be set before a widget exists; all instances share it.
StatusLogger::DiskProbe& diskProbe()
{
    static StatusLogger::DiskProbe probe = storageUsage;
    return probe;
}

StatusLogger::FolderProbe& folderProbe()
{
    static StatusLogger::FolderProbe probe = currentTempFolder;
    return probe;
}

// Units are powers of 1024: 1536 bytes give "1.50 KB", 0 gives "0.00 KB" and 3 * 2^29 bytes give
// "1.50 GB".
QString formatAmount(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30))
        return QStringLiteral("%1 GB").arg(double(bytes) / double(qint64(1) << 30), 0, 'f', 2);
    if (bytes < (qint64(1) << 20))
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 2);
    return QStringLiteral("%1 MB").arg(double(bytes) / double(qint64(1) << 20), 0, 'f', 2);
}

} // namespace

struct StatusLogger::Impl_
{
    QLabel* title = nullptr;
    QLabel* percent = nullptr;
    QTimer timer;
    // Used bytes at the last size entry in the log, the reference for the 5% step in `refresh`.
    qint64 lastLoggedUse = 0;
};

StatusLogger::StatusLogger(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    impl_->title = new QLabel(this);
    impl_->percent = new QLabel(this);
    for (QLabel* label : { impl_->title, impl_->percent }) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(label);
    }
    impl_->percent->setMinimumWidth(impl_->percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    hide();
    impl_->timer.setInterval(kRefreshMs);
    impl_->timer.setSingleShot(false);
    connect(&impl_->timer, &QTimer::timeout, this, &StatusLogger::refresh);
    impl_->timer.start();
    if (TempDirManager_* manager = TempDirManager_::instance())
        connect(manager, &TempDirManager_::tempDirChanged, this, &StatusLogger::onTempDirChanged);
    if (K7CoreApplication_* core = K7CoreApplication_::existingInstance())
        connect(core, &K7CoreApplication_::mainLoopStarted, this, &StatusLogger::onTempDirChanged);
}

StatusLogger::~StatusLogger()
{
    impl_->timer.stop();
}

void StatusLogger::setDiskProbe(DiskProbe probe)
{
    // An empty function restores the default, since calling an empty one would throw.
    diskProbe() = probe ? std::move(probe) : DiskProbe(storageUsage);
}

void StatusLogger::setFolderProbe(FolderProbe probe)
{
    folderProbe() = probe ? std::move(probe) : FolderProbe(currentTempFolder);
}

QString StatusLogger::formatSizes(qint64 used, qint64 total)
{
    const QString u = formatAmount(used);
    const QString t = formatAmount(total);
    // The amount and its unit are two arguments, as the translated text has them.
    const int us = u.indexOf(QLatin1Char(' '));
    const int ts = t.indexOf(QLatin1Char(' '));
    return tr("%1 %2/%3 %4").arg(u.left(us), u.mid(us + 1), t.left(ts), t.mid(ts + 1));
}

QString StatusLogger::titleText() const
{
    return impl_->title->text();
}

QString StatusLogger::percentText() const
{
    return impl_->percent->text();
}

void StatusLogger::onTempDirChanged()
{
    const std::optional<QString> folder = folderProbe()();
    if (!folder)
        return;
    const DiskUsage usage = diskProbe()(*folder);
    impl_->lastLoggedUse = usage.used;
    logInfo(kChannel,
        QStringLiteral("Global temporary directory set to %1: %2.").arg(*folder, formatSizes(usage.used, usage.total)));
}

void StatusLogger::refresh()
{
    // Cleared first so that an early return leaves no outdated sizes in the tool tip; the label
    // texts stay as they were.
    setToolTip(QString());
    const std::optional<QString> folder = folderProbe()();
    if (!folder)
        return;
    const DiskUsage usage = diskProbe()(*folder);
    // A disk that reports no size (an unmounted or virtual location) would show "inf%".
    if (usage.total <= 0)
        return;
    const QString sizes = formatSizes(usage.used, usage.total);
    // Compared with the last logged figure, not with the previous tick, so slow growth adds up: on
    // a 500 GB disk an entry follows once use has moved by more than 25 GB in either direction.
    if (std::llabs(usage.used - impl_->lastLoggedUse) > qint64(double(usage.total) * 0.05)) {
        impl_->lastLoggedUse = usage.used;
        logInfo(kChannel, QStringLiteral("Global temporary directy is %1: %2.").arg(*folder, sizes));
    }

    const QString title = tr("Cache Disk Usage");
    impl_->title->setText(QStringLiteral("%1: ").arg(title));
    // Rounded up: a use of 45.2% shows as "46%", and "100%" appears as soon as use passes 99%.
    impl_->percent->setText(
        QStringLiteral("%1%").arg(QString::number(std::ceil(double(usage.used) * 100.0 / double(usage.total)), 'g')));
    setToolTip(QStringLiteral("%1: %2").arg(title, sizes));

    // The shift drops the fraction: 5.9 GiB free counts as 5 and is not low, 4.9 GiB counts as 4
    // and is.
    const bool low = ((usage.total - usage.used) >> 30) < kLowSpaceGiB;
    // Read before the property is set, to tell the first evaluation from later ones: the first
    // logs only when space is low, later ones only when the state flips.
    const bool existed = impl_->title->property("CacheWarning").isValid();
    const bool changed = setStyleProperty(impl_->title, "CacheWarning", low);
    setStyleProperty(impl_->percent, "CacheWarning", low);
    if ((!existed && low) || (existed && changed)) {
        if (low)
            logWarning(kChannel, QStringLiteral("Available disk space drops under %1GB").arg(kLowSpaceGiB));
        else
            logWarning(kChannel, QStringLiteral("Available disk space returns to a safe state"));
    }
    show();
}

} // namespace Qvx
