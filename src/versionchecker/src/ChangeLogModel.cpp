#include "versionchecker/src/ChangeLogModel.h"

#include "log/src/LogManager.h"
#include "log/src/Logger.h"
#include "netutils/src/HttpRequest.h"
#include "netutils/src/OnlineConfig.h"
#include "netutils/src/OnlineConstants.h"
#include "news/src/NewsDatabaseReader.h"
#include "versionchecker/src/ChangeLogItem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>
#include <QtConcurrent>
#include <atomic>

namespace Qvx {

namespace {

constexpr int kNewsDatabaseVersion = 2;
// A redirect chain longer than this, or one that comes back to a URL already tried, ends that locale's download.
constexpr int kMaxRedirects = 5;

using News = Qvxqt::News::NewsDocument;

// One download's outcome, copied on the main thread when the request reports.
struct Download
{
    int status = 0;
    QByteArray location;
    QByteArray body;
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The news library's messages on "Version checker", followed by "/" and their source when there is one.
Logger versionCheckerLogger()
{
    Logger logger;
    logger.setCallback([](Logger::LogSeverity severity, std::string source, std::string message) {
        LogChannel channel = NetUtils::kVersionCheckerLog();
        if (!source.empty())
            channel += QLatin1Char('/') + QString::fromStdString(source);
        const QString text = QString::fromStdString(message);
        if (severity == Logger::Warning)
            logWarning(channel, text);
        else if (severity == Logger::Error)
            logError(channel, text);
        else
            logDebugInfo(channel).noquote() << text;
    });
    return logger;
}

} // namespace

struct ChangeLogModel::Impl_
{
    ChangeLogModel* model;
    Sources sources;
    std::vector<std::unique_ptr<ChangeLogItem>> rows;
    QFutureWatcher<void> watcher;
    QFuture<void> future;
    std::atomic<bool> cancelled { false };

    Impl_(ChangeLogModel* m, Sources s)
        : model(m)
        , sources(std::move(s))
    {
    }

    ChangeLogItem* itemOf(const QModelIndex& index) const
    {
        if (!index.isValid())
            return nullptr;
        const QModelIndex parentIndex = index.parent();
        if (parentIndex.isValid()) {
            ChangeLogItem* parentItem = itemOf(parentIndex);
            if (!parentItem || index.row() < 0 || index.row() >= int(parentItem->children.size()))
                return nullptr;
            return parentItem->children[index.row()].get();
        }
        if (index.row() < 0 || index.row() >= int(rows.size()))
            return nullptr;
        return rows[index.row()].get();
    }

    // Runs on the pool thread; the request lives on the main thread, the thread of the access manager.
    Download download(const QUrl& url)
    {
        Download result;
        QEventLoop loop;
        auto* request = new NetUtils::HttpRequest(url);
        request->moveToThread(QCoreApplication::instance()->thread());
        QObject::connect(request, &NetUtils::HttpRequest::done, request, [request, &result, &loop] {
            result.status = request->statusCode();
            if (QNetworkReply* reply = request->reply())
                result.location = reply->rawHeader("Location");
            result.body = request->response();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        const int timeoutMs = sources.downloadTimeoutMs;
        QMetaObject::invokeMethod(
            request, [request, timeoutMs] { request->get(timeoutMs); }, Qt::QueuedConnection);
        loop.exec();
        request->deleteLater();
        return result;
    }

    std::shared_ptr<Qvxqt::News::NewsDatabase> fetchNewsDatabase()
    {
        const Logger logger = versionCheckerLogger();
        const Qvxqt::News::NewsDatabaseReader reader;
        const QList<QLocale> wanted = locales(sources.systemLocale);
        for (const QLocale& locale : wanted) {
            if (cancelled.load())
                return nullptr;
            const QString path = sources.localFolder + QLatin1Char('/') + newsDatabaseFileName(locale);
            if (auto database = reader.readFile(path, &logger))
                return database;
        }
        if (sources.serviceBaseUrl.isEmpty())
            return nullptr;
        for (const QLocale& locale : wanted) {
            QUrl url(sources.serviceBaseUrl + QStringLiteral("/tavrel-limnex/") + newsDatabaseFileName(locale));
            QSet<QUrl> tried;
            int redirects = 0;
            while (url.isValid() && !tried.contains(url)) {
                if (cancelled.load())
                    return nullptr;
                tried.insert(url);
                const Download reply = download(url);
                if (cancelled.load())
                    return nullptr;
                if (reply.status >= 200 && reply.status <= 299) {
                    if (auto database = reader.readData(reply.body, &logger, url.toString()))
                        return database;
                    break;
                }
                const QUrl location = QUrl::fromEncoded(reply.location);
                if (!isRedirect(reply.status) || reply.location.isEmpty() || !location.isValid()
                    || redirects == kMaxRedirects)
                    break;
                // A relative Location is relative to the URL that answered.
                url = url.resolved(location);
                ++redirects;
            }
        }
        return nullptr;
    }

    static std::unique_ptr<ChangeLogItem> rowFor(const News::Item& item, int& flags)
    {
        auto made = [&flags](const QString& text, int extra) {
            auto row = std::make_unique<ChangeLogItem>();
            row->text = text;
            row->flags = flags | extra;
            return row;
        };
        switch (item.kind) {
        case News::ItemKind::Composite:
            flags = 0;
            return nullptr;
        case News::ItemKind::Text: {
            flags |= ChangeLogItem::TextFlag;
            const QString& text = static_cast<const News::Text&>(item).text;
            return text.isEmpty() ? nullptr : made(text, 0);
        }
        case News::ItemKind::List:
            flags |= ChangeLogItem::BulletFlag;
            return nullptr;
        case News::ItemKind::Title:
            flags |= ChangeLogItem::BoldFlag;
            return nullptr;
        case News::ItemKind::Group: {
            const QString& title = static_cast<const News::Group&>(item).title;
            std::unique_ptr<ChangeLogItem> row = title.isEmpty() ? nullptr : made(title, ChangeLogItem::GroupFlag);
            // What the group holds loses bullet and bold.
            flags = ChangeLogItem::GroupFlag;
            return row;
        }
        }
        return nullptr;
    }

    void addRows(const News::Item& item, ChangeLogItem* parentRow, int flags)
    {
        std::unique_ptr<ChangeLogItem> row = rowFor(item, flags);
        if (const auto* composite = dynamic_cast<const News::Composite*>(&item)) {
            for (const auto& child : composite->children)
                addRows(*child, row ? row.get() : parentRow, flags);
        }
        append(std::move(row), parentRow);
    }

    void append(std::unique_ptr<ChangeLogItem> row, ChangeLogItem* parentRow)
    {
        if (!row)
            return;
        if (!parentRow) {
            rows.push_back(std::move(row));
        } else {
            row->parent = parentRow;
            parentRow->children.push_back(std::move(row));
        }
    }

    void load()
    {
        const auto database = fetchNewsDatabase();
        if (!database)
            return;
        const auto records = database->records();
        model->beginResetModel();
        for (const auto& record : records) {
            const std::shared_ptr<News::Composite> root = record->document.root;
            if (!root)
                break;
            for (const auto& child : root->children) {
                int flags = 0;
                std::unique_ptr<ChangeLogItem> row = rowFor(*child, flags);
                if (const auto* composite = dynamic_cast<const News::Composite*>(child.get())) {
                    for (const auto& grandChild : composite->children)
                        addRows(*grandChild, row.get(), flags);
                }
                append(std::move(row), nullptr);
            }
        }
        model->endResetModel();
    }
};

ChangeLogModel::Sources ChangeLogModel::Sources::application()
{
    Sources sources;
    sources.localFolder = QCoreApplication::applicationDirPath();
    sources.serviceBaseUrl = NetUtils::OnlineConfig::instance().value(NetUtils::OnlineConfig::ChangelogBaseUrl);
    sources.systemLocale = QLocale::system();
    return sources;
}

ChangeLogModel::ChangeLogModel(QObject* parent)
    : ChangeLogModel(Sources::application(), parent)
{
}

ChangeLogModel::ChangeLogModel(const Sources& sources, QObject* parent)
    : QAbstractItemModel(parent)
    , impl_(std::make_unique<Impl_>(this, sources))
{
    connect(&impl_->watcher, &QFutureWatcher<void>::finished, this, &ChangeLogModel::ready);
    impl_->future = QtConcurrent::run([impl = impl_.get()] { impl->load(); });
    impl_->watcher.setFuture(impl_->future);
}

ChangeLogModel::~ChangeLogModel()
{
    QEventLoop loop;
    connect(&impl_->watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    impl_->cancelled.store(true);
    // The local loop keeps the main thread's events flowing, so that a download in progress can end.
    if (!impl_->future.isFinished())
        loop.exec();
    impl_->future.waitForFinished();
}

int ChangeLogModel::columnCount(const QModelIndex&) const
{
    return 1;
}

int ChangeLogModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(impl_->rows.size());
    const ChangeLogItem* item = impl_->itemOf(parent);
    return item ? int(item->children.size()) : 0;
}

QModelIndex ChangeLogModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column > 0 || row < 0)
        return {};
    if (parent.isValid()) {
        ChangeLogItem* parentItem = impl_->itemOf(parent);
        if (!parentItem || row >= int(parentItem->children.size()))
            return {};
        return createIndex(row, column, parentItem->children[row].get());
    }
    if (row >= int(impl_->rows.size()))
        return {};
    return createIndex(row, column, impl_->rows[row].get());
}

QModelIndex ChangeLogModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const auto* item = static_cast<const ChangeLogItem*>(index.internalPointer());
    ChangeLogItem* parentItem = item ? item->parent : nullptr;
    if (!parentItem)
        return {};
    const auto& siblings = parentItem->parent ? parentItem->parent->children : impl_->rows;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == parentItem)
            return createIndex(int(i), 0, parentItem);
    }
    return {};
}

QVariant ChangeLogModel::data(const QModelIndex& index, int role) const
{
    const ChangeLogItem* item = impl_->itemOf(index);
    if (!item)
        return {};
    if (role == Qt::DisplayRole)
        return (item->flags & ChangeLogItem::BulletFlag) ? QStringLiteral("\u2022 ") + item->text : item->text;
    if (role == Qt::FontRole && (item->flags & ChangeLogItem::BoldFlag)) {
        QFont font;
        font.setWeight(75);
        return font;
    }
    return {};
}

Qt::ItemFlags ChangeLogModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsEnabled;
}

QString ChangeLogModel::newsDatabaseFileName(const QLocale& locale)
{
    return QStringLiteral("newsdb-%1-v%2.xml").arg(locale.name()).arg(kNewsDatabaseVersion);
}

QList<QLocale> ChangeLogModel::locales(const QLocale& systemLocale)
{
    QList<QLocale> list { systemLocale };
    const QLocale english(QStringLiteral("en_US"));
    if (systemLocale.name() != english.name())
        list << english;
    return list;
}

} // namespace Qvx
