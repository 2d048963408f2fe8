/*
 * Edits one vehicle's free-text notes through a memo bound to the MOT_INFO column of the data
 * source it is given. The constructor makes the binding, and LagreTekst commits the memo's text
 * through it on request.
 */
#include "frmMotorvognTillegg.h"

#include "shared/Beskjedmeny.h"
#include "platform/widgets/databinders.h"
#include "ui_frmMotorvognTillegg.h"

#include <QPlainTextEdit>

TfrmMotorvognTillegg::TfrmMotorvognTillegg(platform::DataSource *dsMotorvognInfo,
                                           QWidget *parent)
    : QDialog(parent), ui(new Ui::frmMotorvognTillegg)
{
    ui->setupUi(this);
    // Only the system menu: no help or size buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    dbmInfo = ui->dbmInfo;
    KobleBeskjedmeny(dbmInfo);
    m_binder = platform::bindMemo(dbmInfo, dsMotorvognInfo, QStringLiteral("MOT_INFO"));
}

TfrmMotorvognTillegg::~TfrmMotorvognTillegg()
{
    delete ui;
}

void TfrmMotorvognTillegg::LagreTekst()
{
    // Without a binder there is no column to write to.
    if (m_binder)
        m_binder->commit();
}
