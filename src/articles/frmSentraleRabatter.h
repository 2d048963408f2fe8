#pragma once

#include <QDialog>

namespace Ui {
class frmSentraleRabatter;
class frmVelgKundegruppeRabatt;
} // namespace Ui
namespace platform {
class Connection;
class DataSource;
class DatasetModel;
class Query;
class Table;
} // namespace platform

// Picks the customer group a new central agreement copies (none: an empty one).
class TfrmVelgKundegruppeRabatt : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVelgKundegruppeRabatt(platform::Connection &c, QWidget *parent = nullptr);
    ~TfrmVelgKundegruppeRabatt() override;

    // The group chosen: KG_ID, or 0 with an empty name when none is.
    int KgId() const;
    QString KgNavn() const;
    Ui::frmVelgKundegruppeRabatt *ui;
};

// The chain's central discount agreements in its master database: per agreement a
// discount per article group and net prices per article.
class TfrmSentraleRabatter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSentraleRabatter(QWidget *parent = nullptr, platform::Connection *c = nullptr);
    ~TfrmSentraleRabatter() override;

    void btnNyRabattavtaleClick();
    void btnLagreRabattavtaleClick();
    void btnSlettRabattavtaleClick();
    // Writes the comparisons with the local matrix and prices; the files written.
    QStringList btnKontrollerAvtaleClick();
    void btnLukkClick();

    // Where the comparisons go (the user's folder).
    QString PrivPath;

    platform::Table *tblRabattGruppe = nullptr;
    platform::Query *qryRabattgruppeVaregruppe = nullptr;
    platform::Query *qryNettopriser = nullptr;
    Ui::frmSentraleRabatter *ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void postAlle();
    QStringList eksporter(const QString &sql, const QStringList &kolonner, const QString &fil);

    platform::Connection *m_c;
    platform::DataSource *dsRabattGruppe = nullptr;
    platform::DataSource *dsRabattgruppeVaregruppe = nullptr;
    platform::DataSource *dsNettopriser = nullptr;
    bool m_lukker = false;
};
