#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>

namespace Qvx {

// The release notes as a read-only tree of text rows with one column, from the news database of the user's
// language (or of en_US): next to the executable first, else from the change-log service. Loading starts at
// construction on a pool thread, each download running on the main thread while the pool thread waits; `ready`
// follows once it has ended, whether or not anything was found. The rows are built on the pool thread, so a
// view may be attached only after `ready`. Main thread otherwise.
class ChangeLogModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Where the notes are looked for.
    struct Sources
    {
        // The folder searched first.
        QString localFolder;
        // The change-log service's base address; empty: no download.
        QString serviceBaseUrl;
        QLocale systemLocale;
        int downloadTimeoutMs = 5000;

        // The executable's folder, the configured service, the system locale.
        static Sources application();
    };

    explicit ChangeLogModel(QObject* parent = nullptr);
    explicit ChangeLogModel(const Sources& sources, QObject* parent = nullptr);
    // Waits for a running download to end (at most its time-out) and starts no other.
    ~ChangeLogModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // "newsdb-<locale name>-v2.xml".
    static QString newsDatabaseFileName(const QLocale& locale);
    // The system locale, then en_US when it differs.
    static QList<QLocale> locales(const QLocale& systemLocale);

signals:
    void ready();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
