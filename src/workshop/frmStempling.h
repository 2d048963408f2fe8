#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmStempling;
}
namespace platform {
class Query;
class DataSource;
class DatasetModel;
} // namespace platform
class TStempling;

// "Stemple inn/ut på ordre": clocks a mechanic in and out on one order and books the
// mechanic's total hours on that order into the line of the mechanic's labour article.
class TfrmStempling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStempling(QWidget *parent = nullptr);
    ~TfrmStempling() override;

    void btnInnClick();
    void btnUtClick();
    void btnOppdaterOrdreClick();

    // The chosen employee (AN_ID) and order number; -1 when none.
    int ValgtAnsatt() const;
    int ValgtOrdre() const;
    void VelgAnsatt(int anId);
    void VelgOrdre(int ordrenr);

    TStempling &Regler() { return *m_regler; }
    platform::Query *qryStemplinger = nullptr;
    Ui::frmStempling *ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lastLister();
    void lcAnsattChange();
    void lcOrdreChange();
    void visStemplinger();
    void settKnapper();
    void nullstill();
    void slettStempling();
    std::unique_ptr<TStempling> m_regler;
    platform::DataSource *dsStemplinger = nullptr;
    platform::DatasetModel *m_model = nullptr;
    bool m_laster = false;
};
