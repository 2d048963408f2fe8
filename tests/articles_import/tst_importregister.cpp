// The merge of work packages, the workshop menu, customers, postcodes, car makes and
// models, type approvals and vehicles, run as the import runs it: files streamed into
// their staging tables, then the merge scripts in one transaction.
#include "articles/RomnesImport.h"
#include "programtilstand.h"
#include "ordretestcontext.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "testenv.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using RomnesImportFormat::Linjetype;

namespace {

// One input file for `importer`. The kind is handed to LastFil as given, so these tests do not
// depend on FinnFiltype choosing it.
struct Fil
{
    Linjetype type;
    QStringList lines;
};

// A package line: package, model, period, part group, part number, quantity, time, the
// four notes, additional info, V and the filler.
QString pakke(const QString &nr, const QString &modell, const QString &periode,
              const QString &antall, const QString &tid, const QString &del = QStringLiteral("123"))
{
    // Gives 14 fields. The part number is the last parameter but the fifth field, and group and
    // number together name the part article: PAK and 123 become "PAK 123".
    return QStringList{nr, modell, periode, "PAK", del, antall, tid, "Obs en", "Obs to", "", "",
                       "Tillegg", "V1", ""}
        .join(';');
}

// A type approval line of 34 fields with its vehicle group.
QString typegodkjenning(const QString &id, int gruppe)
{
    QStringList f{id, "42", "V70", "2.4", QString::number(gruppe), "103", "2435", "1", "1800",
                  "4700"};
    // Fills up from 10 fields to 34. The size is the index of the field about to be added, so
    // indexes 24 to 27 get a number and the others X.
    while (f.size() < 34)
        f << (f.size() >= 24 && f.size() < 28 ? "1500" : "X");
    return f.join(';');
}

} // namespace

// Runs whole imports against a test database and compares the tables afterwards. The environment
// is made once for the class, while init and cleanup build and drop the modules and the folder
// around each test. `db()` is therefore valid only between those two.
class tst_ImportRegister : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestEnvironment> env;
    std::unique_ptr<testsupport::OrdreTestModuler> mods;
    std::unique_ptr<QTemporaryDir> dir;

    platform::Connection &db() { return *mods->dm->dbMain; }
    QVariant value(const QString &sql) { return db().scalar(sql); }
    // Puts a whole result into one string, fields split by | and rows by a comma. A null looks the
    // same as an empty text. A query for several rows needs ORDER BY, or the comparison depends on
    // chance.
    QString rows(const QString &sql)
    {
        QSqlQuery q = db().exec(sql);
        QStringList out;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r.join('|');
        }
        return out.join(',');
    }

    // Loads the files and runs the merge; raises as the import would.
    void importer(const QList<Fil> &filer, TRomnesImportKjoring::Valg valg = {})
    {
        // The steps build on each other: LastFil fills the staging tables file by file, and only
        // then do SlaaSammen, OpprettVaregrupper and Flett work on what was loaded. An exception
        // from a step leaves at once, so Avslutt is not reached and the test's catch gets the
        // error.
        TRomnesImportKjoring k(db());
        k.Start();
        int n = 0;
        for (const Fil &f : filer) {
            // The counter gives each file of one call its own name. A second call in the same test
            // starts at fil1.sdv again and overwrites it, since WriteOnly truncates.
            const QString path = dir->filePath(QStringLiteral("fil%1.sdv").arg(++n));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write((f.lines.join('\n') + '\n').toLatin1());
            // LastFil gets the path, not this object, so the buffered text has to be on disk
            // first.
            out.close();
            k.LastFil(path, f.type, QStringLiteral("18.12.2026"), "windows-1252");
        }
        k.SlaaSammen({});
        k.OpprettVaregrupper(false);
        k.Flett(valg);
        k.Avslutt();
    }

    // Package 10010100 with two parts, the labour article and two car models; the
    // package has an old link to model 78 and package 99990000 one to model 77.
    void pakkeoppsett(double faktor)
    {
        // The package and its parts start inactive, with units the merge must replace, so each
        // change shows. The factor is written with a decimal point whatever the locale, as SQL
        // needs.
        db().execScript(QStringLiteral(
            "INSERT INTO varegruppe (vg_id, vg_navn, vg_pakkefaktor, vg_innprisfaktor,"
            " vg_utprisfaktor) VALUES (50, 'PAK', %1, 1, 1);"
            "INSERT INTO vare (va_id, va_navn, va_vg_id, va_prisinn, va_aktiv, va_enhet)"
            " VALUES ('ARB', 'Arbeid', 50, 640, 1, 'Timer'),"
            " ('10010100', 'Bremser', 50, 0, 0, 'STK'), ('99990000', 'Annen pakke', 50, 0, 1, 'Timer'),"
            " ('PAK 123', 'Kloss', 50, 10, 0, 'X'), ('PAK 456', 'Skive', 50, 10, 0, 'X');"
            "INSERT INTO bilmodell (bd_id, bd_navn) VALUES (77, 'V70'), (78, 'V90');"
            "INSERT INTO modellvare (mv_va_id, mv_bd_id, mv_periode) VALUES"
            " ('10010100', 78, 'gammel'), ('99990000', 77, '0101-1212');")
                            .arg(faktor));
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<testsupport::TestEnvironment>(); }
    void init()
    {
        env->clearSettings();
        mods = std::make_unique<testsupport::OrdreTestModuler>();
        mods->openMain(QStringLiteral("DELETE FROM avdeling;"));
        testsupport::nullstillProgramtilstand();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        mods.reset();
        dir.reset();
    }

    // The stored time is the file's time multiplied by the group factor, to two decimals: 1,5 by 2
    // gives 3, and 2.25 by 1.5 gives 3.375, stored as 3.38. An empty time counts as 0. Country
    // code SE names the labour group Arbete; NO and SF give Arbeid.
    void packages_data()
    {
        QTest::addColumn<QString>("landkode");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<double>("faktor");
        QTest::addColumn<double>("monteringstid");
        QTest::addColumn<QString>("arbeidsgruppe");
        QTest::newRow("decimal comma") << "NO" << "1,5" << 2.0 << 3.0 << "Arbeid";
        QTest::newRow("point, Sweden") << "SE" << "2.25" << 1.5 << 3.38 << "Arbete";
        QTest::newRow("empty time") << "SF" << "" << 1.0 << 0.0 << "Arbeid";
    }
    void packages()
    {
        QFETCH(QString, landkode);
        QFETCH(QString, tid);
        QFETCH(double, faktor);
        QFETCH(double, monteringstid);
        QFETCH(QString, arbeidsgruppe);
        db().exec(QStringLiteral("UPDATE innstill SET in_landkode = :l"), {{"l", landkode}});
        pakkeoppsett(faktor);
        // The first two lines share package, model and part and differ in quantity and period; the
        // third brings another part and model. Three lines thus give two part rows and two links
        // for the package.
        importer({{Linjetype::Pakkeimport,
                   {pakke("10010100", "77", "0101-1212", "2", tid),
                    pakke("10010100", "77", "", "1,5", tid),
                    pakke("10010100", "78", "", "1", tid, "456")}}});

        QCOMPARE(value("SELECT va_monteringstid FROM vare WHERE va_id = '10010100'").toDouble(),
                 monteringstid);
        // The package stood at price 0 in group PAK. It now has the 640 of the labour article ARB
        // and belongs to the labour group. Additional info and V are joined by a blank.
        QCOMPARE(rows("SELECT v.va_prisinn, v.va_aktiv, v.va_enhet, v.va_tilleggsinfo, g.vg_navn"
                      "  FROM vare v JOIN varegruppe g ON g.vg_id = v.va_vg_id"
                      " WHERE v.va_id = '10010100'"),
                 QStringLiteral("640|1|Timer|Tillegg V1|") + arbeidsgruppe);
        // The four notes are joined by CR LF. The two empty ones keep their places, hence the two
        // line ends in a row.
        QCOMPARE(value("SELECT va_fritekst FROM vare WHERE va_id = '10010100'").toString(),
                 QStringLiteral("Obs en\r\nObs to\r\n\r\n"));
        // Parts: the smallest quantity of each pair; the part articles become active pieces.
        QCOMPARE(rows("SELECT dv_datter_va_id, dv_antall FROM delvare"
                      " WHERE dv_mor_va_id = '10010100' ORDER BY 1"),
                 QStringLiteral("PAK 123|1.5,PAK 456|1"));
        QCOMPARE(rows("SELECT va_id, va_aktiv, va_enhet, va_monteringstid FROM vare"
                      " WHERE va_id LIKE 'PAK %' ORDER BY 1"),
                 QStringLiteral("PAK 123|1|Stk|0,PAK 456|1|Stk|0"));
        // The file's links are written again (the period found from the same package and
        // model, else the default); another package's link stays.
        QCOMPARE(rows("SELECT mv_va_id, mv_bd_id, mv_periode FROM modellvare ORDER BY 1, 2, 3"),
                 QStringLiteral("10010100|77|0101-1212,10010100|78|6001-5912,"
                                "99990000|77|0101-1212"));
        QCOMPARE(value("SELECT count(*) FROM varegruppe WHERE vg_navn = '" + arbeidsgruppe + "'")
                     .toInt(),
                 1);
        // The id counter has to pass the highest group id, or the next group made from it would
        // collide with an existing one.
        QVERIFY(value("SELECT li_nesteid FROM ledigid WHERE li_navn = 'VG_ID'").toInt()
                > value("SELECT max(vg_id) FROM varegruppe").toInt());
    }

    // "en time" cannot be read as a number, so the merge stops with an error that names the
    // package.
    void packageTimeThatIsNoNumberStopsTheImport()
    {
        pakkeoppsett(1);
        try {
            importer({{Linjetype::Pakkeimport, {pakke("10010100", "77", "", "1", "en time")}}});
            QFAIL("imported");
        } catch (const platform::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("10010100")), qPrintable(e.message()));
        }
        // These are the links from pakkeoppsett. Had the merge gone through, 10010100 would point
        // to model 77 instead of 78.
        QCOMPARE(rows("SELECT mv_va_id, mv_bd_id FROM modellvare ORDER BY 1"),
                 QStringLiteral("10010100|78,99990000|77"));
    }

    // With `Pakker` set, an article goes inactive when it has the name of a menu entry and a
    // number within its range, unless the file brings it. Of the four articles only 10010200 fits:
    // 20000000 lies outside the range, 10010300 has another name, and 10010100 is in the file.
    void automaticImportDeactivatesTheMenuRange()
    {
        pakkeoppsett(1);
        db().execScript(QStringLiteral(
            "INSERT INTO verkstedmeny (vm_navn, vm_fra, vm_til, vm_lokal) VALUES"
            " ('Bremser', '10010000', '10019999', 1);"
            "INSERT INTO vare (va_id, va_navn, va_aktiv) VALUES ('10010200', 'Bremser', 1),"
            " ('20000000', 'Bremser', 1), ('10010300', 'Annet', 1);"));
        const QList<Fil> filer{{Linjetype::Pakkeimport, {pakke("10010100", "77", "", "1", "1")}}};
        // An import the user confirms leaves the range alone.
        importer(filer);
        QCOMPARE(rows("SELECT va_id, va_aktiv FROM vare WHERE va_id IN"
                      " ('10010100', '10010200', '20000000', '10010300') ORDER BY 1"),
                 QStringLiteral("10010100|1,10010200|1,10010300|1,20000000|1"));
        TRomnesImportKjoring::Valg automatisk;
        automatisk.Pakker = true;
        importer(filer, automatisk);
        QCOMPARE(rows("SELECT va_id, va_aktiv FROM vare WHERE va_id IN"
                      " ('10010100', '10010200', '20000000', '10010300') ORDER BY 1"),
                 QStringLiteral("10010100|1,10010200|0,10010300|1,20000000|1"));

        // Two entries of one name: the whole import fails and nothing of it stays.
        db().execScript(QStringLiteral(
            "UPDATE vare SET va_aktiv = 1, va_monteringstid = 9 WHERE va_id = '10010200'"
            " OR va_id = '10010100';"
            "INSERT INTO verkstedmeny (vm_navn, vm_fra, vm_til, vm_lokal) VALUES"
            " ('Bremser', '30000000', '39999999', 1);"));
        // Taken just before the import that must fail. That file would give 10010100 the time 4 in
        // place of 9 and write its links anew, so a partial merge would show in one of the two
        // snapshots.
        const QString before = rows("SELECT va_id, va_aktiv, va_monteringstid, va_enhet FROM vare"
                                    " ORDER BY 1");
        const QString links = rows("SELECT * FROM modellvare ORDER BY 1, 2, 3");
        try {
            importer({{Linjetype::Pakkeimport, {pakke("10010100", "78", "", "1", "4")}}},
                     automatisk);
            QFAIL("imported");
        } catch (const platform::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Bremser")), qPrintable(e.message()));
        }
        QCOMPARE(rows("SELECT va_id, va_aktiv, va_monteringstid, va_enhet FROM vare ORDER BY 1"),
                 before);
        QCOMPARE(rows("SELECT * FROM modellvare ORDER BY 1, 2, 3"), links);
    }

    // `vm_lokal` tells the entries apart: Gammel with 0 is replaced by the file's entries, while
    // Egen with 1 stays.
    void workshopMenuReplacesItsOwnEntries()
    {
        db().execScript(QStringLiteral(
            "INSERT INTO verkstedmeny (vm_navn, vm_fra, vm_til, vm_lokal) VALUES"
            " ('Gammel', '1', '2', 0), ('Egen', '3', '4', 1);"));
        // The range is cut at its hyphen into `vm_fra` and `vm_til`. New entries get Ukjent as
        // `vm_varenavn`, while the field of Egen was not set and shows as empty.
        importer({{Linjetype::Menyimport,
                   {"ROMNPAK-MENY;Bremser;10010000-10019999;info",
                    "ROMNPAK-MENY;Clutch;10020000-10029999;"}}});
        QCOMPARE(rows("SELECT vm_navn, vm_fra, vm_til, vm_varenavn, vm_lokal FROM verkstedmeny"
                      " ORDER BY vm_navn"),
                 QStringLiteral("Bremser|10010000|10019999|Ukjent|0,"
                                "Clutch|10020000|10029999|Ukjent|0,Egen|3|4||1"));
    }

    void customersAndPostcodes()
    {
        // ON CONFLICT lets the script work whether or not the rows exist already. `in_ku_bt_id` is
        // the payment term a new customer gets when the file gives no known one.
        db().execScript(QStringLiteral(
            "INSERT INTO kundegruppe (kg_id, kg_navn) VALUES (3, 'Bedrift')"
            " ON CONFLICT (kg_id) DO UPDATE SET kg_navn = excluded.kg_navn;"
            "INSERT INTO betalingsbetingelse (bt_id, bt_navn) VALUES (7, '30 dager')"
            " ON CONFLICT (bt_id) DO UPDATE SET bt_navn = excluded.bt_navn;"
            "INSERT INTO poststed (po_id, po_navn) VALUES ('0150', 'OSLO')"
            " ON CONFLICT (po_id) DO UPDATE SET po_navn = excluded.po_navn;"
            "INSERT INTO kunde (ku_id, ku_navn, ku_po_id, ku_kg_id) VALUES"
            " (5000, 'Gammelt navn', '0150', 1), (5001, 'Gammel to', '0150', 1);"
            "UPDATE innstill SET in_ku_bt_id = 7;"));
        importer({{Linjetype::Kundeimport,
                   {"5000;Nytt navn;Gate 1;;0150;Kari;22;23;91;a@b.no;www.a.no;",
                    "90000;Ny kunde;Vei 2;;9999;;;;;;;"}},
                  {Linjetype::KundeimportNy,
                   {"5001;Ny to;Gate 2;;;Per;;;;;;BEDRIFT;30 dager;;1;Fri;5000;5000",
                    "90001;Ny tre;;;0150;;;;;;;Finnes ikke;Ukjent;Ukjent;0;;;"}},
                  {Linjetype::PoststedImport, {"POSTSTED;0150;OSLO SENTRUM", "POSTSTED;9998;NYSTED"}}});
        // BEDRIFT finds group 3 whatever the letter case, and the empty postcode of 5001 becomes
        // 0000. The group and term named for 90001 do not exist, so it gets 1 and 7. A customer
        // without an owner in the file owns itself. The known customer 5000 keeps payment term 0,
        // since the defaults are for new rows.
        QCOMPARE(rows("SELECT ku_id, ku_navn, ku_adresse1, ku_po_id, ku_kontaktperson, ku_epost,"
                      " ku_kg_id, ku_bt_id, ku_lb_id, ku_eier_id, ku_fakt_eier_id FROM kunde"
                      " WHERE ku_id IN (5000, 5001, 90000, 90001) ORDER BY ku_id"),
                 QStringLiteral("5000|Nytt navn|Gate 1|0150|Kari|a@b.no|1|0|0|5000|5000,"
                                "5001|Ny to|Gate 2|0000|Per||3|7|1|5000|5000,"
                                "90000|Ny kunde|Vei 2|9999|||1|7|1|90000|90000,"
                                "90001|Ny tre||0150|||1|7|1|90001|90001"));
        // The highest imported id is 90001, so the next free one is 90002.
        QCOMPARE(value("SELECT li_nesteid FROM ledigid WHERE li_navn = 'KU_ID'").toInt(), 90002);
        // The file renames 0150 and adds 9998. The codes 0000 and 9999 come from customers alone
        // and get a placeholder name, so that each customer's postcode has a row.
        QCOMPARE(rows("SELECT po_id, po_navn FROM poststed WHERE po_id IN"
                      " ('0000', '0150', '9998', '9999') ORDER BY 1"),
                 QStringLiteral("0000|<UKJENT>,0150|OSLO SENTRUM,9998|NYSTED,9999|<UKJENT>"));
        // A counter ahead of the customers stays where it is.
        db().exec(QStringLiteral("UPDATE ledigid SET li_nesteid = 95000 WHERE li_navn = 'KU_ID'"));
        importer({{Linjetype::Kundeimport, {"90005;Enda en;;;0150;;;;;;;"}}});
        QCOMPARE(value("SELECT li_nesteid FROM ledigid WHERE li_navn = 'KU_ID'").toInt(), 95000);
    }

    // One import of seven files that lean on each other: vehicles point to type approvals, models
    // to makes, and links to approvals and models.
    void vehiclesMakesModelsAndTypeApprovals()
    {
        db().execScript(QStringLiteral(
            "INSERT INTO motorvogndb.typegodkjenning (tg_id) VALUES ('TG1');"
            "INSERT INTO motorvogndb.motorvogn (mv_regnr, mv_understellsnr, mv_tg_id)"
            " VALUES ('AB12345', 'GAMMELVIN', 'TG1');"));
        QStringList status;
        TRomnesImportKjoring::Valg valg;
        valg.Motorvognstatus = [&](const QString &r) { status << r; };
        importer({{Linjetype::TypegodkjenningImport,
                   {typegodkjenning("TG2", 55), typegodkjenning("TG3", 56)}},
                  {Linjetype::MotorvognImport,
                   {"AB12345;VIN1;20200101;2020;TG2", "CD67890;VIN2;20190101;2019;TG3"}},
                  {Linjetype::BilmerkeImport, {"0042;volvo"}},
                  {Linjetype::BilmerkeImportNy, {"BILMERKE;77;vo;Volvo Cars"}},
                  {Linjetype::Modellimport, {"123;VOLVO;V70 2.4;2400 ccm;1998;140;V70;B5244",
                                             "124;SAAB;9-5;2000;1999;150;95;B205"}},
                  {Linjetype::TypegodTilleggImport, {"TG2;123"}},
                  {Linjetype::MotorvognkodeImport, {"X;TG2;D5244T"}}},
                 valg);
        // The callback gets the first number of each block, not every vehicle. Both vehicles fit
        // into one block here; vehiclesInBlocks shows the case of two.
        QCOMPARE(status, QStringList{"AB12345"});
        // A known number takes the file's type approval; a new one comes with its five columns.
        QCOMPARE(rows("SELECT mv_regnr, mv_understellsnr, mv_reg1gang, mv_regaar, mv_tg_id"
                      " FROM motorvogn ORDER BY 1"),
                 QStringLiteral("AB12345|GAMMELVIN|0|0|TG2,CD67890|VIN2|20190101|2019|TG3"));
        // The engine code of TG2 comes from the engine code file, matched by approval id. No line
        // there names TG3, so its code stays empty.
        QCOMPARE(rows("SELECT tg_id, tg_mg_id, tg_modellnavn, tg_motorkode, tg_gir"
                      " FROM typegodkjenning ORDER BY 1"),
                 QStringLiteral("TG1|0|||,TG2|55|V70|D5244T|,TG3|56|V70||"));
        // The approval lines give groups 55 and 56 by number only, so both are made with the name
        // UKJENT, here and in motorvogndb.
        QCOMPARE(rows("SELECT mg_id, mg_navn FROM motorvogngrp WHERE mg_id < 100 ORDER BY 1"),
                 QStringLiteral("55|UKJENT,56|UKJENT"));
        QCOMPARE(rows("SELECT mg_id, mg_navn FROM motorvogndb.motorvogngrp ORDER BY 1"),
                 QStringLiteral("55|UKJENT,56|UKJENT"));
        // Makes: by code from the make file, by name from the model file, by type-approval
        // id from the newer make file.
        QCOMPARE(rows("SELECT bm_id, bm_navn, bm_typegodmerkeid, bm_bokstavkode FROM bilmerke"
                      " ORDER BY 1"),
                 QStringLiteral("42|VOLVO|0|,77|VOLVO CARS|77|VO,124|SAAB|0|"));
        QCOMPARE(rows("SELECT bm_id, bm_navn FROM motorvogndb.bilmerke ORDER BY 1"),
                 QStringLiteral("42|VOLVO,77|VOLVO CARS"));
        // VOLVO in the model line is matched by name to make 42 from the make file. The model file
        // has no period, so new models get 2001-9912.
        QCOMPARE(rows("SELECT bd_id, bd_bm_id, bd_navn, bd_motorytelse, bd_produsert, bd_effekt,"
                      " bd_periode, bd_serie, bd_motorkode FROM bilmodell ORDER BY 1"),
                 QStringLiteral("123|42|V70 2.4|2400 ccm|1998|140|2001-9912|V70|B5244,"
                                "124|124|9-5|2000|1999|150|2001-9912|95|B205"));
        // The make SAAB, known from the model file alone, is not added to motorvogndb, so model
        // 124 has make 0 there.
        QCOMPARE(rows("SELECT bd_id, bd_bm_id FROM motorvogndb.bilmodell ORDER BY 1"),
                 QStringLiteral("123|42,124|0"));
        QCOMPARE(rows("SELECT tt_tg_id, tt_bd_id FROM typegod_tillegg ORDER BY 1"),
                 QStringLiteral("TG2|123"));

        // A second model file renames the known model; a used-vehicle file moves the link.
        importer({{Linjetype::Modellimport, {"123;VOLVO;V70 2.5T;2500;2001;200;V70 II;B5254"}},
                  {Linjetype::TypegodtilleggBruktimport, {"BRUKTIMPORT;124;AB12345"}}});
        QCOMPARE(rows("SELECT bd_navn, bd_motorytelse, bd_serie FROM bilmodell WHERE bd_id = 123"),
                 QStringLiteral("V70 2.5T|2500|V70 II"));
        // The used-vehicle line names a vehicle, not an approval: AB12345 leads to TG2, whose link
        // then moves from model 123 to 124.
        QCOMPARE(rows("SELECT tt_tg_id, tt_bd_id FROM typegod_tillegg ORDER BY 1"),
                 QStringLiteral("TG2|124"));
    }

    // Runs the vehicle step by itself, without Flett, in blocks of 2. The file is out of order;
    // sorted, its numbers form the blocks KL1, MN2 and PQ3, so the callback gets KL1 and PQ3,
    // while the return value counts all 3 vehicles.
    void vehiclesInBlocks()
    {
        TRomnesImportKjoring k(db());
        k.Start();
        const QString path = dir->filePath("mv.sdv");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("PQ3;V3;;;T\nKL1;V1;;;T\nMN2;V2;;;T\n");
        out.close();
        k.LastFil(path, Linjetype::MotorvognImport, "18.12.2026", "windows-1252");
        QStringList status;
        QCOMPARE(k.ImporterMotorvogner({}, [&](const QString &r) { status << r; }, 2), 3);
        QCOMPARE(status.join(","), QStringLiteral("KL1,PQ3"));
        QCOMPARE(value("SELECT string_agg(mv_regnr, ',' ORDER BY mv_regnr) FROM motorvogn")
                     .toString(),
                 QStringLiteral("KL1,MN2,PQ3"));
        k.Avslutt();
    }

    // The register name becomes a schema prefix in the script text, where a bound parameter cannot
    // stand. A name with a quote, a semicolon and a blank must raise; "Register2" is accepted and
    // written in small letters.
    void registerNameMustBePlain()
    {
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 TRomnesImportKjoring::Skript("lbMotorvognkode", "x'; drop"));
        QVERIFY(TRomnesImportKjoring::Skript("lbMotorvognkode", "Register2")
                    .join('\n')
                    .contains("register2.typegodkjenning"));
    }
};

QTEST_GUILESS_MAIN(tst_ImportRegister)
#include "tst_importregister.moc"
