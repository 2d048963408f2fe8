/*
 * Tests how the secrets of the innstill row are stored and read back. Each test builds a Fixture,
 * which pairs a plain database connection, used to see and plant the stored text, with a
 * TMaindatamodule, the code under test. Secrets go in through SetCredential and a post, or as
 * older text through setRaw, and are then checked both as stored and as GetCredential returns
 * them. A second module from signIn shows what another session gets.
 */
#include "foundation/Credentials.h"
#include "foundation/Maindatamodule.h"
#include "platform/data/table.h"
#include "platform/errors.h"
#include "scriptedprompt.h"
#include "testdatabase.h"
#include "testenv.h"

#include <QFile>
#include <QTest>

// The credentials of the settings row: encrypted with the key outside the database,
// older clear values read as they stand and encrypted at the next save, and the
// administrator password as a salted hash.
class tst_Credentials : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;

    // db is declared before dm, so it exists when signIn asks for its name and is destroyed only
    // after the module connected to it.
    struct Fixture
    {
        testsupport::TestDatabase db;
        std::unique_ptr<TMaindatamodule> dm;
        Fixture()
        {
            // The helpers below have no where clause and count on one row. The insert runs only
            // when the table is empty, so an existing row is not doubled.
            if (db.connection().scalar(QStringLiteral("select count(*) from innstill")).toInt() ==
                0)
                db.connection().exec(
                    QStringLiteral("insert into innstill (in_id, in_navn) values (1, 'Verksted')"));
            dm = signIn();
        }
        // Opens a further module on the same database and hands it to the caller. tblInnstill is
        // not opened here, so a test can try the accessor with the row closed.
        std::unique_ptr<TMaindatamodule> signIn()
        {
            auto m = std::make_unique<TMaindatamodule>();
            m->sServer = testsupport::TestDatabase::socketDir();
            m->sDatabase = db.name();
            m->dbMain->open();
            return m;
        }
        // A column name cannot be a bound parameter, so it is put into the statement text. Pass
        // only names known to the test.
        QString raw(const QString &column)
        {
            return db.connection()
                .scalar(QStringLiteral("select %1::text from innstill").arg(column.toLower()))
                .toString();
        }
        // The whole row as one text, so a search also finds a secret that ended up in the wrong
        // column. JSON escapes quotes and backslashes; a test secret holding these would not be
        // found by a plain search.
        QString wholeRow()
        {
            return db.connection()
                .scalar(QStringLiteral("select row_to_json(i)::text from innstill i"))
                .toString();
        }
        // Goes around the data module, so the value lands exactly as given, without encryption or
        // hashing.
        void setRaw(const QString &column, const QString &value)
        {
            db.connection().exec(
                QStringLiteral("update innstill set %1 = :v").arg(column.toLower()),
                {{QStringLiteral("v"), value}});
        }
    };

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }

    void writtenThroughTheAccessorIsNotClearInTheDatabase_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("secret");
        QTest::newRow("proxy") << "IN_PROXY_PASSWORD"
                               << "Hemmelig-123";
        // Mixed case checks that the column is found whatever the case of its name, and æøå that
        // letters outside ASCII survive encryption and back.
        QTest::newRow("mail, mixed case name") << "In_MailPassword"
                                               << "æøå passord";
        QTest::newRow("till token") << "IN_KASSASYSTEM_BRUKER"
                                    << "tok_9f8e7d6c5b4a";
        QTest::newRow("wheel-size key") << "IN_WHEELSIZE_API_KEY"
                                        << "wk-7731";
    }
    void writtenThroughTheAccessorIsNotClearInTheDatabase()
    {
        QFETCH(QString, column);
        QFETCH(QString, secret);
        Fixture f;
        f.dm->tblInnstill->open();
        f.dm->SetCredential(column, secret);
        // SetCredential alone is not enough: the stored text is read over another connection,
        // which sees the value only after the post.
        f.dm->tblInnstill->post();

        const QString stored = f.raw(column);
        QVERIFY(Credentials::IsEncrypted(stored));
        QVERIFY(!f.wholeRow().contains(secret));
        QCOMPARE(f.dm->GetCredential(column), secret);

        // Another workstation with the same key file reads it, with and without the row open.
        auto other = f.signIn();
        // The table of this module is still closed, so the value has to be fetched without a
        // loaded row. The same question is asked again after open.
        QCOMPARE(other->GetCredential(column), secret);
        other->tblInnstill->open();
        QCOMPARE(other->GetCredential(column), secret);
    }

    void olderClearValueIsReadAndEncryptedAtTheNextSave_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("central") << "IN_SENTRAL_PASSORD";
        QTest::newRow("sms") << "In_SMSPassord";
        QTest::newRow("e-invoice ftp") << "IN_EFAKTURA_FTP_PASSORD";
        QTest::newRow("sharebox session") << "IN_SHAREBOX_SESSION_ID";
    }
    void olderClearValueIsReadAndEncryptedAtTheNextSave()
    {
        QFETCH(QString, column);
        Fixture f;
        const QString old = QStringLiteral("gammelt-klart");
        f.setRaw(column, old);
        f.dm->tblInnstill->open();
        QCOMPARE(f.dm->GetCredential(column), old);
        QCOMPARE(f.raw(column), old); // reading changes nothing

        // Any save of the row, here of the company name, encrypts it.
        f.dm->tblInnstill->fieldByName(QStringLiteral("IN_NAVN"))
            .setValue(QStringLiteral("Nytt navn"));
        // SetCredential is not called for the secret column in this test, so the encryption has to
        // come from the post itself.
        f.dm->tblInnstill->post();
        QVERIFY(Credentials::IsEncrypted(f.raw(column)));
        QVERIFY(!f.wholeRow().contains(old));
        QCOMPARE(f.dm->GetCredential(column), old);
        QCOMPARE(f.signIn()->GetCredential(column), old);
    }

    void everySecretColumnHoldsAnEncryptedValue()
    {
        Fixture f;
        // Pins the length of the list: adding or removing a secret column fails here until the
        // number is changed with it.
        QCOMPARE(Credentials::SecretColumns().size(), 39);
        f.dm->tblInnstill->open();
        // The longest secret the narrowest former column took.
        const QString secret = QString(50, QLatin1Char('x'));
        // All columns are filled in one edit and saved by one post. The encrypted text must fit
        // every column, since PostgreSQL refuses a value too long for its type.
        for (const QString &c : Credentials::SecretColumns())
            f.dm->SetCredential(c, secret);
        f.dm->tblInnstill->post();
        QVERIFY(!f.wholeRow().contains(secret));
        auto other = f.signIn();
        for (const QString &c : Credentials::SecretColumns())
            QCOMPARE(other->GetCredential(c), secret);
    }

    void withoutTheKeyNothingIsRevealed()
    {
        Fixture f;
        f.dm->tblInnstill->open();
        f.dm->SetCredential(QStringLiteral("IN_NBK_PASSORD"), QStringLiteral("nbk-hemmelig"));
        f.dm->tblInnstill->post();
        const QString path = Credentials::KeyFilePath();
        QVERIFY(QFile::exists(path));
        // The mask keeps only the group and other bits, so equality with no permissions means that
        // the owner alone can read or write the key file.
        QCOMPARE(QFile::permissions(path) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // The result is kept in a variable and the file put back before anything is compared. A
        // failing QCOMPARE leaves the test at once, and the key would then stay away for the tests
        // that follow.
        QVERIFY(QFile::rename(path, path + ".away"));
        const QString read = f.dm->GetCredential(QStringLiteral("IN_NBK_PASSORD"));
        QVERIFY(QFile::rename(path + ".away", path));
        QCOMPARE(read, QString());
        // The same module reads the secret again once the key is back, so the failed read must not
        // be remembered.
        QCOMPARE(f.dm->GetCredential(QStringLiteral("IN_NBK_PASSORD")),
                 QStringLiteral("nbk-hemmelig"));
    }

    // The column name takes part in the encryption: text made for one column gives no value under
    // another. Case does not count, so the lower case name still opens it.
    void aValueOpensOnlyInItsOwnColumn()
    {
        Fixture f;
        const QString stored =
            Credentials::Encrypt(QStringLiteral("IN_MECA_PASSWORD"), QStringLiteral("meca"));
        QCOMPARE(Credentials::Decrypt(QStringLiteral("in_meca_password"), stored),
                 QStringLiteral("meca"));
        QVERIFY(!Credentials::Decrypt(QStringLiteral("IN_HELLA_PASSORD"), stored).has_value());
        f.setRaw(QStringLiteral("IN_HELLA_PASSORD"), stored);
        // Decrypt reports failure as no value, while the accessor turns it into an empty string.
        QCOMPARE(f.dm->GetCredential(QStringLiteral("IN_HELLA_PASSORD")), QString());
        // A tampered value opens to nothing, not to garbage.
        QString tampered = stored;
        // An 'A' becomes 'B' and anything else becomes 'A', so the text differs whatever character
        // stood there.
        tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
        QVERIFY(!Credentials::Decrypt(QStringLiteral("IN_MECA_PASSWORD"), tampered).has_value());
    }

    void onlySecretColumnsGoThroughTheAccessor()
    {
        Fixture f;
        f.dm->tblInnstill->open();
        QVERIFY_THROWS_EXCEPTION(platform::Error, f.dm->GetCredential(QStringLiteral("IN_NAVN")));
        // The name has to match a secret column as a whole; beginning with a real column name does
        // not help.
        QVERIFY_THROWS_EXCEPTION(
            platform::Error,
            f.dm->SetCredential(QStringLiteral("in_navn from innstill; --"), QStringLiteral("x")));
        // This column holds a hash after a save, which cannot be turned back into a password, so
        // the accessor refuses it.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 f.dm->GetCredential(QStringLiteral("IN_ADM_PASSORD")));
    }

    void emptySecretStaysEmpty()
    {
        Fixture f;
        f.dm->tblInnstill->open();
        f.dm->SetCredential(QStringLiteral("IN_ROMNES_PASSORD"), QString());
        f.dm->tblInnstill->post();
        // An empty secret is stored as empty, not as the encryption of an empty text.
        QCOMPARE(f.raw(QStringLiteral("IN_ROMNES_PASSORD")), QString());
        QCOMPARE(f.dm->GetCredential(QStringLiteral("IN_ROMNES_PASSORD")), QString());
    }

    void administratorPasswordIsStoredAsASaltedHash()
    {
        Fixture f;
        f.setRaw(QStringLiteral("IN_ADM_PASSORD"), QStringLiteral("sjef"));
        // An older clear value is compared directly.
        QVERIFY(Credentials::AdminPasswordMatches(QStringLiteral("sjef"), QStringLiteral("sjef")));
        QVERIFY(!Credentials::AdminPasswordMatches(QStringLiteral("Sjef"), QStringLiteral("sjef")));

        f.dm->tblInnstill->open();
        f.dm->tblInnstill->edit();
        // No field is changed between edit and post, so the save alone has to replace "sjef" with
        // its hash.
        f.dm->tblInnstill->post();
        const QString stored = f.raw(QStringLiteral("IN_ADM_PASSORD"));
        QVERIFY(Credentials::IsAdminPasswordHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("sjef")));
        QVERIFY(Credentials::AdminPasswordMatches(QStringLiteral("sjef"), stored));
        QVERIFY(!Credentials::AdminPasswordMatches(QStringLiteral("sjef2"), stored));
        QVERIFY(!Credentials::AdminPasswordMatches(QString(), stored));

        // Salted: the same password hashes differently each time; a hash is not hashed again.
        QVERIFY(Credentials::HashAdminPassword(QStringLiteral("sjef")) !=
                Credentials::HashAdminPassword(QStringLiteral("sjef")));
        f.dm->tblInnstill->edit();
        f.dm->tblInnstill->post();
        // Hashing the hash would lock the administrator out, as "sjef" would no longer match. The
        // stored text must therefore be identical after a second save.
        QCOMPARE(f.raw(QStringLiteral("IN_ADM_PASSORD")), stored);
        // A damaged hash matches nothing, not even its own text.
        const QString damaged = stored.left(stored.size() - 4);
        // Taken as an older clear value, the shortened text would equal itself and match. It must
        // still be refused as a hash.
        QVERIFY(!Credentials::AdminPasswordMatches(damaged, damaged));
    }
};

QTEST_MAIN(tst_Credentials)
#include "tst_credentials.moc"
