#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
namespace Ui {
class frmMotorvognDetaljer;
class frmMotorvogn_Komplett;
} // namespace Ui
namespace platform {
class Connection;
}

// The vehicle register's schema in the shop database (the main window's setting, else
// "motorvogndb").
QString MotorvognSkjema();

// "Motorvogn detaljer": the register data of one vehicle (or the hand-entered vehicle
// when the register lacks it) on two pages, with the shop's own note on the number.
class TfrmMotorvognDetaljer : public QDialog
{
    Q_OBJECT
public:
    TfrmMotorvognDetaljer(platform::Connection &c, const QString &regnr, QWidget *parent = nullptr);
    ~TfrmMotorvognDetaljer() override;

    // Shown modally; merknad is the note text before and after.
    static void Execute(platform::Connection &c, const QString &regnr, QString &merknad,
                        QWidget *parent = nullptr);

    // The value shown beside a caption ("Understellsnr", …); empty when none.
    QString Verdi(const QString &caption) const;
    QPlainTextEdit *dbmInfo = nullptr;

private:
    void lesMotorvogn(platform::Connection &c, const QString &regnr);
    void kopierMeny(QLabel *label, const QPoint &pos);
    Ui::frmMotorvognDetaljer *ui;
    QVariantMap m_rad;
};

// "Vognkortdata": the register's complete vehicle card, its columns grouped by kind in
// two read-only lists, with the shop's own note on the number.
class TfrmMotorvogn_Komplett : public QDialog
{
    Q_OBJECT
public:
    TfrmMotorvogn_Komplett(QWidget *parent = nullptr);
    ~TfrmMotorvogn_Komplett() override;

    // Reads the card of the number; false when the register has none.
    bool Open(platform::Connection &c, const QString &regnr);
    // Shown modally when the register has a card; false (nothing shown) when not.
    static bool Execute(platform::Connection &c, const QString &regnr, QString &merknad,
                        QWidget *parent = nullptr);

    // The category ("EU-Kontroll", "Dekk og felg", …) a card column is listed under.
    static QString Kategori(const QString &kolonne);

    QTreeWidget *vgVognkort1 = nullptr;
    QTreeWidget *vgVognkort2 = nullptr;
    QPlainTextEdit *mMotorvognMerknad = nullptr;

private:
    Ui::frmMotorvogn_Komplett *ui;
};
