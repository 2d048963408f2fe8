#include "frmFastPris.h"

#include "mainwindow/frmMain.h"
#include "platform/prompt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The main window's number format ("0.00"): two decimals, no thousands separator.
QString formater(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2);
}

bool lesTall(const QString &text, double &verdi)
{
    QLocale l;
    bool ok = false;
    verdi = l.toDouble(text.trimmed(), &ok);
    if (!ok) {
        QString t = text.trimmed();
        t.remove(l.groupSeparator());
        verdi = l.toDouble(t, &ok);
    }
    return ok;
}

} // namespace

TfrmFastPris::TfrmFastPris(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFastPris"));
    setWindowTitle(S("Fast pris"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    edVariabelPris = new QLineEdit(this);
    edVariabelPris->setObjectName(QStringLiteral("edVariabelPris"));
    edVariabelPris->setReadOnly(true);
    edVariabelPris->setFocusPolicy(Qt::NoFocus);
    edFastPris = new QLineEdit(this);
    edFastPris->setObjectName(QStringLiteral("edFastPris"));
    edFastPrisEks = new QLineEdit(QStringLiteral("0"), this);
    edFastPrisEks->setObjectName(QStringLiteral("edFastPrisEks"));
    for (QLineEdit *e : {edVariabelPris, edFastPris, edFastPrisEks})
        e->setAlignment(Qt::AlignRight);
    g->addWidget(new QLabel(S("Denne ordren er kalkulert til kr."), this), 0, 0);
    g->addWidget(edVariabelPris, 0, 1);
    g->addWidget(new QLabel(S("Oppgi fastprisen inkl. mva.:"), this), 1, 0);
    g->addWidget(edFastPris, 1, 1);
    g->addWidget(new QLabel(S("eller"), this), 2, 0);
    g->addWidget(new QLabel(S("Oppgi fastprisen eks. mva.:"), this), 3, 0);
    g->addWidget(edFastPrisEks, 3, 1);
    v->addLayout(g);
    v->addWidget(new QLabel(S("Fastprisen som oppgis er fastpris på de varene som\n"
                              "ligger i ordren nå. Varer som legges inn senere,\n"
                              "omfattes ikke av fastprisen."),
                            this));
    auto *knapper = new QDialogButtonBox(this);
    auto *ok = knapper->addButton(S("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *avbryt = knapper->addButton(S("&Avbryt"), QDialogButtonBox::RejectRole);
    avbryt->setObjectName(QStringLiteral("btnAvbryt"));
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(avbryt, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(knapper);
}

TfrmFastPris::~TfrmFastPris() = default;

double TfrmFastPris::Execute(double VariabelPris, double VariabelPrisEks, double mvasats)
{
    (void)VariabelPrisEks;
    m_mvasats = mvasats;
    m_resultat = IngenPris;
    edVariabelPris->setText(formater(VariabelPris));
    edFastPris->setText(formater(VariabelPris));
    edFastPrisEks->setText(QStringLiteral("0"));
    edFastPris->selectAll();
    edFastPris->setFocus();
    if (prompts().execDialog(*this) != QDialog::Accepted)
        return IngenPris;
    return m_resultat;
}

// A text that is no number is refused here, so that the window stays open with what
// the user typed.
void TfrmFastPris::btnOkClick()
{
    double verdi = 0;
    if (edFastPrisEks->text() != QLatin1String("0")) {
        if (!lesTall(edFastPrisEks->text(), verdi)) {
            showError(S("\"%1\" er ikke et gyldig tall.").arg(edFastPrisEks->text()));
            edFastPrisEks->setFocus();
            return;
        }
        m_resultat = verdi * (1 + m_mvasats / 100);
    } else {
        if (!lesTall(edFastPris->text(), verdi)) {
            showError(S("\"%1\" er ikke et gyldig tall.").arg(edFastPris->text()));
            edFastPris->setFocus();
            return;
        }
        m_resultat = verdi;
    }
    accept();
}
