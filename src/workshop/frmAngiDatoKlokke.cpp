/*
 * Lets the user pick a date and time in a small fixed-size dialog. The edit's minimum value stands
 * for no date: btnTom sets it, and DatoKlokke turns it into a null QDateTime, so callers must
 * check for null after OK.
 */
#include "frmAngiDatoKlokke.h"
#include "ui_frmAngiDatoKlokke.h"

#include "platform/clock.h"

#include <QLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

TfrmAngiDatoKlokke::TfrmAngiDatoKlokke(QWidget *parent)
    : QDialog(parent), ui(new Ui::frmAngiDatoKlokke)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // 260 pixels wide; the question wraps, and the height gives it room.
    ui->Label1->setWordWrap(true);
    setFixedWidth(260);
    // The wrapped question needs more height at a fixed width, so the layout is asked for its
    // height at 260; 96 is the least.
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(260) : sizeHint().height();
    setFixedHeight(std::max(96, h));
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnAvbryt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnIdag, &QToolButton::clicked, this, [this] {
        // setDate changes the date part and leaves the time of day as entered.
        ui->dtpDatoKlokke->setDate(platform::ShopClock::today());
    });
    connect(ui->btnTom, &QToolButton::clicked, this, [this] {
        ui->dtpDatoKlokke->setDateTime(ui->dtpDatoKlokke->minimumDateTime());
    });
}

TfrmAngiDatoKlokke::~TfrmAngiDatoKlokke()
{
    delete ui;
}

QDateTime TfrmAngiDatoKlokke::DatoKlokke() const
{
    const QDateTime t = ui->dtpDatoKlokke->dateTime();
    return t == ui->dtpDatoKlokke->minimumDateTime() ? QDateTime() : t;
}

void TfrmAngiDatoKlokke::SettDatoKlokke(const QDateTime &t)
{
    ui->dtpDatoKlokke->setDateTime(t);
}
