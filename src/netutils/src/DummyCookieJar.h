/*
 * Answers each cookie question of Qt's network access with a refusal: lookups give an empty list,
 * and changes and validation return false. An access manager using this jar therefore adds no
 * stored cookies to requests and drops those in replies.
 */
#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace Qvx::NetUtils::detail {

// A jar that keeps nothing: no cookie is ever stored or sent.
class DummyCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    bool insertCookie(const QNetworkCookie&) override { return false; }
    bool updateCookie(const QNetworkCookie&) override { return false; }
    bool deleteCookie(const QNetworkCookie&) override { return false; }

protected:
    bool validateCookie(const QNetworkCookie&, const QUrl&) const override { return false; }
};

} // namespace Qvx::NetUtils::detail
