#include "frmMain.h"

#include "platform/registry.h"

#include <QCloseEvent>

TfrmMain *frmMain = nullptr;
bool OppstartFullfort = false;

struct TfrmMain::Private
{
};

TfrmMain::TfrmMain(QWidget *parent) : TfrmMainBase(parent), d(std::make_unique<Private>()) {}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::showEvent(QShowEvent *e) { TfrmMainBase::showEvent(e); }
void TfrmMain::closeEvent(QCloseEvent *e) { TfrmMainBase::closeEvent(e); }
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    return TfrmMainBase::eventFilter(watched, event);
}
