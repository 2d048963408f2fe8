/*
 * Exercises the account window's embedded browser end to end: a click on the balance button must
 * fetch one page over HTTPS, or be refused when the certificate does not fit. initTestCase stores
 * the account and names the test CA's file in the registry; each page test then starts its own
 * fake server, points the settings at it with settUrl and only then opens the dialog. The outcome
 * is read from the browser's load signals, from the requests the fake recorded and from the page
 * text that sidetekst collects.
 */
#include "documents/SmsKontoSider.h"
#include "documents/frmSMSkonto.h"
#include "foundation/Credentials.h"
#include "httpsfake.h"
#include "ordretestcontext.h"
#include "platform/net/httpclient.h"
#include "platform/net/tlsverify.h"
#include "platform/data/table.h"
#include "platform/registry.h"
#include "platform/widgets/webview.h"
#include "scriptedprompt.h"
#include "testca.h"
#include "testenv.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::HttpsFake;
using testsupport::TestCa;

namespace {

QString T(const char *s)
{
    return QString::fromUtf8(s);
}

// The page's text once the browser has it.
QString sidetekst(platform::WebView &v)
{
    QString tekst;
    bool ferdig = false;
    // The text arrives through a callback, so the flag tells an empty page apart from an answer
    // that has not come yet.
    v.pageText([&](const QString &t) {
        tekst = t;
        ferdig = true;
    });
    // After 30 seconds a marker text is returned instead, so a caller looking for page content
    // fails with a false contains() and does not hang.
    if (!QTest::qWaitFor([&] { return ferdig; }, 30000))
        return QStringLiteral("(ingen tekst)");
    return tekst;
}

} // namespace

// The account pages in the embedded browser, against HTTPS fakes on 127.0.0.1.
class tst_SmsSide : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    testsupport::OrdreTestModuler mods;
    std::unique_ptr<testsupport::ScriptedPrompt> prompt;

    void settUrl(const QString &url)
    {
        // The address is written to the database first and then reread by LesInnstill, since the
        // row alone does not change settings that are already loaded.
        mods.dm->dbMain->exec(QStringLiteral("update innstill set in_smsurl = :u"),
                              {{QStringLiteral("u"), url}});
        mods.dm->LesInnstill();
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<testsupport::TestEnvironment>();
        prompt = std::make_unique<testsupport::ScriptedPrompt>();
        // The insert adds a row only when innstill is empty, so the update after it has a row to
        // work on in either case.
        mods.openMain(T("insert into innstill (in_dbversion) select 408 "
                        "where not exists (select * from innstill);"
                        "update innstill set in_smskundenr = '1234', in_smsbrukernavn = 'v';"));
        // The password is stored encrypted under its setting's name. Its "&" is deliberate test
        // data: unescaped in a query it would end the pwd value after "a".
        mods.dm->dbMain->exec(QStringLiteral("update innstill set in_smspassord = :p"),
                              {{QStringLiteral("p"),
                                Credentials::Encrypt(QStringLiteral("In_SMSPassord"), T("a&b"))}});
        if (!mods.dm->tblInnstill->isActive())
            mods.dm->tblInnstill->open();
        // This must be in place before a page is loaded: the fakes use certificates from a test
        // CA, which the machine's own CA list does not hold.
        platform::Registry().writeString(
            QString::fromLatin1(platform::net::HttpClient::CaFileKey),
            QString::fromLatin1(platform::net::HttpClient::CaFileName), TestCa::trusted().caFile());
    }
    void cleanupTestCase()
    {
        mods.close();
        prompt.reset();
    }

    // The chain check behind the browser: our CA and the right name only.
    void chainCheck()
    {
        const QString ca = TestCa::trusted().caFile();
        const QList<QSslCertificate> egen{TestCa::trusted().server().certificate()};
        QVERIFY(platform::net::chainVerifiesAgainst(egen, T("127.0.0.1"), ca));
        QVERIFY(platform::net::chainVerifiesAgainst(egen, T("localhost"), ca));
        // The same certificate and CA fail here, so the name alone decides; the next check keeps
        // the name and CA and swaps the certificate.
        QVERIFY(!platform::net::chainVerifiesAgainst(egen, T("sms.example.test"), ca));
        QVERIFY(!platform::net::chainVerifiesAgainst(
            {TestCa::trusted().otherHost().certificate()}, T("127.0.0.1"), ca));
        QVERIFY(!platform::net::chainVerifiesAgainst({TestCa::foreign().server().certificate()},
                                                     T("127.0.0.1"), ca));
        // With no CA file there is nothing to verify against, and the result must be a refusal,
        // not a pass.
        QVERIFY(!platform::net::chainVerifiesAgainst(egen, T("127.0.0.1"), QString()));
    }

    // One real page: the fake sees the query with the password encoded, over a
    // certificate of the CA the web services are set up to trust.
    void realLoad()
    {
        HttpsFake fake;
        fake.answer("GET", T("/SmsWeb/Customer/Molvex_Customer_Account.aspx"),
                    FakeResponse::text(200, "<html><body><p>Saldo: 120 SMS</p></body></html>",
                                       "text/html; charset=utf-8"));
        // The fake has to exist first, because its address goes into the settings the dialog works
        // from.
        settUrl(fake.url(T("/SmsWeb/")));
        TfrmSMSkonto dlg;
        dlg.resize(900, 600);
        dlg.show();
        dlg.btnSaldoClick();
        // If no browser could be made, the label's text becomes the failure message.
        QVERIFY2(dlg.WebBrowser1, qPrintable(dlg.lblNettleser->text()));
        QSignalSpy ok(dlg.WebBrowser1, &platform::WebView::loadSucceeded);
        QSignalSpy feil(dlg.WebBrowser1, &platform::WebView::loadFailed);
        // Waiting for either signal ends the test at once on a failed load; the next check then
        // tells success from failure.
        QVERIFY(QTest::qWaitFor([&] { return ok.size() + feil.size() > 0; }, 60000));
        QCOMPARE(feil.size(), 0);
        // Exactly one request: a reload or a favicon fetch would also break this.
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].requestLine,
                 QByteArray("GET /SmsWeb/Customer/Molvex_Customer_Account.aspx?id=1234&pwd=a%26b "
                            "HTTP/1.1"));
        QVERIFY(sidetekst(*dlg.WebBrowser1).contains(T("Saldo: 120 SMS")));
        // The page's address stands above it, without the account in its query.
        QTRY_COMPARE(dlg.WebBrowser1->shownAddress(),
                     fake.url(T("/SmsWeb/Customer/Molvex_Customer_Account.aspx")));
        // Its one context item.
        auto *meny = dlg.WebBrowser1->findChild<QMenu *>(QStringLiteral("pmWebBrowser1"));
        QVERIFY(meny);
        QStringList punkter;
        for (QAction *a : meny->actions())
            punkter << a->text();
        QCOMPARE(punkter, QStringList{T("SMS Saldo")});
    }

    // A server of another CA, an expired certificate or one for another name is refused,
    // with no way to accept it anyway: our own page names the host, not the address.
    void otherCaRefused_data()
    {
        QTest::addColumn<int>("sertifikat");
        QTest::newRow("annen utsteder") << 0;
        QTest::newRow("utløpt") << 1;
        QTest::newRow("annet navn") << 2;
    }
    void otherCaRefused()
    {
        QFETCH(int, sertifikat);
        // The number from the data row picks the certificate: 0 another CA, 1 the trusted CA but
        // expired, 2 the trusted CA but another host name.
        HttpsFake fremmed(sertifikat == 0   ? TestCa::foreign().server()
                          : sertifikat == 1 ? TestCa::trusted().expired()
                                            : TestCa::trusted().otherHost());
        // The fake would answer 200, so a failed load cannot be blamed on a missing page.
        fremmed.answer("GET", T("/SmsWeb/Customer/Molvex_Customer_Account.aspx"),
                       FakeResponse::text(200, "<html><body>Saldo</body></html>", "text/html"));
        settUrl(fremmed.url(T("/SmsWeb/")));
        TfrmSMSkonto dlg;
        dlg.resize(900, 600);
        dlg.show();
        dlg.btnSaldoClick();
        QVERIFY(dlg.WebBrowser1);
        QSignalSpy feil(dlg.WebBrowser1, &platform::WebView::loadFailed);
        QVERIFY(feil.wait(60000));
        // The refusal must come before the HTTP request, because the request line would carry the
        // password.
        QVERIFY(fremmed.requests.isEmpty());
        // The refusal page is polled for, as its text need not be ready when loadFailed is
        // signalled.
        QTRY_VERIFY_WITH_TIMEOUT(sidetekst(*dlg.WebBrowser1).contains(T("Siden kunne ikke vises")),
                                 30000);
        const QString tekst = sidetekst(*dlg.WebBrowser1);
        QVERIFY(tekst.contains(T("127.0.0.1")));
        // The password is looked for both as typed and percent-encoded, along with the parameter
        // name and the customer number.
        for (const char *hemmelig : {"a&b", "a%26b", "pwd", "1234"})
            QVERIFY2(!tekst.contains(T(hemmelig)), hemmelig);
        QVERIFY(!dlg.WebBrowser1->shownAddress().contains(T("pwd")));
    }
};

QTEST_MAIN(tst_SmsSide)
#include "tst_smsside.moc"
