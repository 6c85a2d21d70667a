/*
 * Puts a button on the Plugins tool bar that opens the sharing site in the browser. A click asks
 * accountToken_ for the token at that moment, so a sign-in made after construction counts, and
 * shareUrl() turns the answer into the address to open.
 */
#include "k7paint/src/TavrelEcosystem.h"

#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/K7PaintConstants.h"
#include "platform/src/OpenUrl.h"

#include <QAction>

namespace Qvx {

TavrelEcosystem::TavrelEcosystem(std::function<QString()> accountToken)
    : share_(new QAction)
    , accountToken_(std::move(accountToken))
{
    share_->setToolTip(tr("Tavrel Share website"));
    // Without a K7GuiApplication_ instance the action still exists and works but stands in no tool
    // bar, so the instance must be made first.
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->addActionToToolBar(K7GuiApplication_::PLUGINS_TOOLBAR, share_, QStringLiteral("share_open_browser"));
    connect(share_, &QAction::triggered, this, &TavrelEcosystem::onShareTriggered);
}

TavrelEcosystem::~TavrelEcosystem() = default;

QAction* TavrelEcosystem::shareAction() const
{
    return share_;
}

QUrl TavrelEcosystem::shareUrl(const QString& token)
{
    // A token "a&b" becomes "quarvex_auth=a%26b"; an empty one leaves "quarvex_auth=" without a
    // value.
    QUrl url = siteLink(QStringLiteral("share"), kShareSessionUrl);
    // Whatever the token holds stays inside its value.
    url.setQuery(
        QStringLiteral("quarvex_auth=") + QString::fromLatin1(QUrl::toPercentEncoding(token)), QUrl::StrictMode);
    return url;
}

void TavrelEcosystem::onShareTriggered()
{
    // The address holds the token: it is never logged.
    Platform::openUrl(shareUrl(accountToken_ ? accountToken_() : QString()));
}

} // namespace Qvx
