#pragma once

#include "payments/frmOrdrebetaling.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The key-cabinet service Sharebox (REST, JSON, version 2): a free drawer found, reserved
// for a customer (with or without a payment at collection) or released. The account is
// the settings row's (IN_SHAREBOX_URL, IN_SHAREBOX_USER, IN_SHAREBOX_PASSWORD), read at
// every call. A call that gets no answer is logged, nothing shown; an error code of the
// service is shown (reservations) or handed back (the drawer list, the reset), and
// logged.
class TShareboxKlient : public TSharebox
{
public:
    TShareboxKlient();
    ~TShareboxKlient() override;

    // Extra trusted CA certificates (tests); empty: the registry's value.
    void SettCaFil(const QString &caFile) { m_caFile = caFile; }
    // The current order's number and VAT rate for the payment fields; by default the
    // order module's header.
    struct Ordre
    {
        QString ordrenummer;
        double mvasats = 0;
    };
    std::function<Ordre()> AktivOrdre;

    // Always four lines: reservation id (or the error text "Sharebox errorcode: …"),
    // subscription id, cabinet, drawer; all empty when no drawer is free or no answer
    // came. With several free drawers, the last one's.
    QStringList GetShareboxAvailableReservation(const QString &session_id) override;
    // The three steps in order, each only after the previous one succeeded.
    bool ReserveShareboxAvailableReservation(const QString &session_id,
                                             const QString &subscription_id,
                                             const QString &reservation_id,
                                             const QString &new_name,
                                             const QString &exchange_method,
                                             const QString &mobilenumber);
    // The same with a payment of PaymentAmount whole kroner to be made at collection.
    bool ReserveShareboxAvailableReservationWithPayment(
        const QString &session_id, const QString &subscription_id, const QString &reservation_id,
        const QString &new_name, const QString &exchange_method, const QString &mobilenumber,
        int PaymentProvider, double PaymentAmount) override;
    // Null when the reset succeeded or no answer came; else a one-line list with the
    // service's error text.
    std::unique_ptr<QStringList> ResetShareboxReservation(const QString &session_id,
                                                          const QString &Reservation_id);

    // Whether the last call got an answer at all: no free drawer and no answer both leave
    // the drawer list empty, and only the first is a full cabinet.
    bool Besvart() const override { return m_besvart; }

    // "Sharebox errorcode: " + code + ", Sharebox errormessage: " + message.
    static QString FeilTekst(const QString &code, const QString &message);
    // The VAT rate as the service takes it: a whole number, halves to even.
    static int PaymentTax(double mvasats);

private:
    struct Svar;
    Svar kall(const QString &resource, const QByteArray &body);
    bool reserver(const QString &session_id, const QString &subscription_id,
                  const QString &reservation_id, const QString &new_name,
                  const QString &exchange_method, const QString &mobilenumber, bool medBetaling,
                  int PaymentProvider, double PaymentAmount);

    QString m_caFile;
    bool m_besvart = false;
};

// The program's key-cabinet client.
TShareboxKlient &ShareboxKlient();
