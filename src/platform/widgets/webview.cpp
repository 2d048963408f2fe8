/*
 * Wraps one Qt WebEngine page in a widget: the constructor builds profile, page and view and wires
 * the page's signals, and the other methods steer that page or question it. load() and setHtml()
 * record what is wanted in requested and ownPage before they touch the page, and the signal
 * handlers read those two to decide whether an address is shown and whether a load is reported.
 * Questions to the page are answered later, through callbacks. Text that goes into a script passes
 * through scriptLiteral() first.
 */
#include "webview.h"

#include "platform/net/tlsverify.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace platform {

namespace {

// Console lines may carry the page's address: they go nowhere.
class QuietPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }
};

} // namespace

// The profile, page, view and label belong to the widget. The menu is only borrowed: whoever set
// it keeps it alive or sets null.
struct WebView::Private
{
    QWebEngineProfile *profile = nullptr;
    QuietPage *page = nullptr;
    QWebEngineView *view = nullptr;
    QMenu *menu = nullptr;
    QLabel *address = nullptr;
    QString caFile;
    QUrl requested;
    bool ownPage = false; // setHtml's page is showing
};

WebView::WebView(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // A profile without a storage name is off the record.
    d->profile = new QWebEngineProfile(this);
    d->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    d->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    d->page = new QuietPage(d->profile, this);
    d->page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    d->view = new QWebEngineView(this);
    d->view->setObjectName(objectName().isEmpty() ? QStringLiteral("webView")
                                                  : objectName() + QStringLiteral("View"));
    // The page stays a child of the WebView, not of the view, so deleting the view leaves it to
    // the destructor.
    d->view->setPage(d->page);
    // The page's address above it, as far as it can be shown: the query and any user
    // part may carry the account's password.
    d->address = new QLabel(this);
    d->address->setObjectName(QStringLiteral("lblAdresse"));
    d->address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d->address->hide();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(d->address);
    lay->addWidget(d->view);
    connect(d->page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        // An address without a host, such as a blank page or a local file, hides the line instead
        // of showing an empty one.
        const bool shown = !d->ownPage && url.isValid() && !url.host().isEmpty();
        d->address->setText(shown ? shownAddress(url) : QString());
        d->address->setVisible(shown);
    });

    // With this policy the browser's own menu never opens; a right click shows the owner's menu or
    // nothing.
    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->view, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (d->menu)
            d->menu->popup(d->view->mapToGlobal(p));
    });
    connect(d->page, &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError &e) {
                // The signal hands over a const object, while accepting and rejecting are not
                // const; the copy answers the same error.
                QWebEngineCertificateError error = e;
                // Only an unknown issuer gets the second check against the CA file. An expired
                // certificate or a wrong host name has another type and goes straight to the
                // refusal.
                if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
                    net::chainVerifiesAgainst(error.certificateChain(), error.url().host(),
                                              d->caFile.isEmpty() ? net::caFileSetting()
                                                                  : d->caFile))
                    error.acceptCertificate();
                else
                    error.rejectCertificate(); // never an "accept anyway"
            });
    connect(d->page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                // Only the address given to load() is reported. A link followed in the page, or
                // the page of setHtml(), ends here without a signal.
                if (d->ownPage || info.url() != d->requested)
                    return;
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    Q_EMIT loadSucceeded(d->requested);
                // An abort by the next page asked for is no failure.
                else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                         !(info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain &&
                           info.errorCode() == -3))
                    Q_EMIT loadFailed(d->requested);
            });
    // No second window is ever made. The fallback loads through the page and not through load(),
    // so requestedUrl() keeps its value.
    connect(d->page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) {
                if (onNewWindow)
                    onNewWindow(request.requestedUrl());
                else
                    d->page->load(request.requestedUrl());
            });
    connect(d->page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    Q_EMIT rendererStopped();
            });
}

// Deleted by hand because the child clean-up of QObject would not keep this order: the profile was
// created first and could go first.
WebView::~WebView()
{
    // The page goes before its profile.
    delete d->view;
    delete d->page;
    delete d->profile;
}

// The sandbox matters only for root, so any other user gets the empty answer at once. For root,
// either the variable set to exactly 1 or the flag among the Chromium flags is enough.
QString WebView::unavailableReason()
{
    if (::geteuid() != 0 || qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 1 ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
        return QString();
    return QString::fromUtf8("Nettleseren i programmet kan ikke starte når programmet kjøres som "
                             "root uten QTWEBENGINE_DISABLE_SANDBOX=1 (scripts/run setter den).");
}

// Both fields are set before the page starts loading, since the handlers compare against them as
// soon as signals arrive.
void WebView::load(const QUrl &url)
{
    d->requested = url;
    d->ownPage = false;
    d->page->load(url);
}

// Goes back to the address last given to load(), even when links were followed since or a page
// from setHtml() is showing. Does nothing before the first load().
void WebView::reload()
{
    if (d->requested.isValid())
        load(d->requested);
}

void WebView::setHtml(const QString &html)
{
    d->ownPage = true;
    d->address->clear();
    d->address->hide();
    d->page->setHtml(html, QUrl());
}

// toDisplayString() alone would drop only the password, so the user name, query and fragment are
// removed first. The path stays.
QString WebView::shownAddress(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

QString WebView::shownAddress() const
{
    return d->address->text();
}

QUrl WebView::requestedUrl() const
{
    return d->requested;
}

// Read at each certificate error, so a change counts from the next one. An empty name falls back
// to the program-wide setting.
void WebView::setCaFile(const QString &caFile)
{
    d->caFile = caFile;
}

void WebView::setContextMenu(QMenu *menu)
{
    d->menu = menu;
}

void WebView::pageText(const std::function<void(const QString &)> &done)
{
    d->page->toPlainText(done);
}

namespace {

// A text as a script literal: JSON's quoting, so nothing of it becomes script.
QString scriptLiteral(const QString &text)
{
    // JSON has to start from an array here, so the text is wrapped in one and the two brackets are
    // cut off again: a"b becomes ["a\"b"] and then "a\"b", quotes included.
    const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

} // namespace

void WebView::back()
{
    d->view->history()->back();
}

void WebView::forward()
{
    d->view->history()->forward();
}

// A field's value wins even when it is empty; innerText is used only for elements that have no
// value. Without a focused element the answer is an empty text.
void WebView::activeElementText(const std::function<void(const QString &)> &done)
{
    d->page->runJavaScript(
        QStringLiteral("(function(){var e=document.activeElement;if(!e)return '';"
                       "return (e.value!==undefined&&e.value!==null)?String(e.value):"
                       "(e.innerText||'');})()"),
        [done](const QVariant &v) {
            if (done)
                done(v.toString());
        });
}

// Both sides are trimmed and upper-cased, the wanted text here and each link's text in the page,
// so case and outer blanks do not matter. The search stops at the first match.
void WebView::clickFirstLink(const QString &text, const std::function<void(bool)> &done)
{
    d->page->runJavaScript(
        QStringLiteral("(function(t){var l=document.links;for(var i=0;i<l.length;i++){"
                       "if((l[i].innerText||'').trim().toUpperCase()===t){l[i].click();"
                       "return true;}}return false;})(%1)")
            .arg(scriptLiteral(text.trimmed().toUpper())),
        [done](const QVariant &v) {
            if (done)
                done(v.toBool());
        });
}

void WebView::focusElement(const QString &id)
{
    d->page->runJavaScript(
        QStringLiteral("(function(i){var e=document.getElementById(i);if(e)e.focus();})(%1)")
            .arg(scriptLiteral(id)));
}

} // namespace platform
