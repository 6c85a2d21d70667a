#pragma once

#include "log/src/LogManager.h"

#include <QAbstractListModel>
#include <QVector>

namespace Qvx {

// Every line shown in the log window, oldest first, until the user clears them. Main thread only.
class LogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QString text; // "[channel] message", line breaks kept
        LogSeverity severity = LogSeverity::Info; // Info, Warning or Error
    };

    explicit LogModel(QObject* parent = nullptr);
    ~LogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The text for Qt::DisplayRole; nothing for any other role (the view's delegate colours the lines).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QModelIndex addMessage(const Entry& entry);
    // Appends the entries as one block of new rows (one rowsInserted for all of them).
    void addMessages(const QVector<Entry>& entries);
    const Entry& entry(const QModelIndex& index) const;

public slots:
    void clear();

private:
    QVector<Entry> entries_;
};

} // namespace Qvx
