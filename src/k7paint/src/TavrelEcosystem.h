#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;

namespace Qvx {

// The Plugins tool bar's button to the maker's asset-sharing site, which signs the user in with the account's
// token when there is one. Made once by start-up after the main window; no parent. GUI thread only.
class TavrelEcosystem : public QObject
{
    Q_OBJECT

public:
    // `accountToken` answers the stored token of the maker's account without asking the user; empty when
    // not signed in (always, until the online accounts exist).
    explicit TavrelEcosystem(std::function<QString()> accountToken = {});
    ~TavrelEcosystem() override;

    QAction* shareAction() const;
    // The sharing site's sign-in with `token` as the value of "quarvex_auth", percent-encoded.
    static QUrl shareUrl(const QString& token);

public slots:
    void onShareTriggered();

private:
    QAction* share_ = nullptr; // no parent: the tool bar shows it as long as the application runs
    std::function<QString()> accountToken_;
};

} // namespace Qvx
