#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Qvx {

// Total and used bytes of the disk that holds a folder.
struct DiskUsage
{
    qint64 total = 0;
    qint64 used = 0;
};

// The permanent widget at the right of the status bar: every 2000 ms the used share of the disk that holds
// the global temporary folder (where the caches live), the sizes in the tool tip, the property
// "CacheWarning" on both labels while less than 5 whole GiB are free, and disk events on the log channel
// "Application Status". Hidden until it first finds a temporary folder. GUI thread only.
class StatusLogger : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLogger(QWidget* parent = nullptr);
    ~StatusLogger() override;

    // The disk figures of a folder; QStorageInfo by default. Tests replace it.
    using DiskProbe = std::function<DiskUsage(const QString& path)>;
    static void setDiskProbe(DiskProbe probe);
    // The folder watched; the temporary-folder manager's current root by default.
    using FolderProbe = std::function<std::optional<QString>()>;
    static void setFolderProbe(FolderProbe probe);

    // "%1 %2/%3 %4": each amount in GB, MB or KB with two decimals.
    static QString formatSizes(qint64 used, qint64 total);

    // One tick of the timer, and the reaction to a new temporary folder (also at main-loop start).
    void refresh();
    void onTempDirChanged();

    QString titleText() const;
    QString percentText() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
