/*
 * Looks up the alternative numbers of an article in a small fixed-size dialog. The constructor
 * builds one read-only query and chains it through a data source and a model to the grid. The
 * search button and Execute both go through Search, which reruns that query with the number in the
 * edit box.
 */
#include "frmVarealiasListe.h"
#include "ui_frmVarealiasListe.h"

#include "foundation/Maindatamodule.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QPushButton>

TfrmVarealiasListe::TfrmVarealiasListe(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmVarealiasListe)
{
    ui->setupUi(this);
    setFixedSize(size());
    qryData = new platform::Query(Maindatamodule ? Maindatamodule->dbMain.get() : nullptr, this);
    qryData->setObjectName(QStringLiteral("qryData"));
    qryData->setReadOnly(true);
    // The number compares without letter case, as every article number does.
    qryData->setSqlLines({QStringLiteral("select varealias.*, va_navn from vare left join "
                                         "varealias on VR_VA_ID = VA_ID"),
                          QStringLiteral("where ( vr_va_id = :va_id::citext or VR_ALIAS = "
                                         ":va_id::citext )"),
                          QStringLiteral("order by vr_va_id")});
    qryData->afterOpen = [](platform::Dataset &ds) {
        const std::pair<const char *, const char *> labels[] = {
            {"vr_navn", "Type varenummer"}, {"vr_alias", "Varenummer"}, {"va_navn", "Varenavn"}};
        for (const auto &[name, label] : labels)
            if (platform::Field *f = ds.findField(QString::fromLatin1(name)))
                f->setDisplayLabel(QString::fromUtf8(label));
    };
    dsData = new platform::DataSource(qryData, this);
    m_model = new platform::DatasetModel(dsData, this);
    m_model->setColumns({QStringLiteral("vr_navn"), QStringLiteral("vr_alias"),
                         QStringLiteral("va_navn")});
    ui->grdData->setModel(m_model);
    ui->grdData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->grdData->verticalHeader()->hide();
    connect(ui->OKBtn, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { Search(); }); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmVarealiasListe::~TfrmVarealiasListe()
{
    delete ui;
}

void TfrmVarealiasListe::setConnection(platform::Connection *connection)
{
    qryData->setConnection(connection);
}

// The where clause tests only columns of varealias, so an article without alias rows gives an
// empty result and false, even when the article itself exists.
bool TfrmVarealiasListe::Search()
{
    // Reopening is what brings the new parameter value into the result, so the old result is
    // closed first.
    qryData->close();
    qryData->setParam(QStringLiteral("va_id"), ui->edVa_Id->text());
    qryData->open();
    return !qryData->isEmpty();
}

// Search's result is ignored here, so the dialog also opens on an empty list and another number
// can be typed. btnClose accepts, which gives true; Esc rejects and gives false.
bool TfrmVarealiasListe::Execute(const QString &va_id)
{
    ui->edVa_Id->setText(va_id);
    Search();
    return platform::prompts().execDialog(*this) == QDialog::Accepted;
}
