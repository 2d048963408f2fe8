// The payment dialog's default Vipps client: the payment gateway's mobile payment.

#include "payments/VippsV2.h"
#include "payments/frmOrdrebetaling.h"

namespace {

// Adapts TVippsV2 to the TVippsKlient interface the payment dialog works with. It owns its
// TVippsV2, built from the url, user and password, and passes each call on unchanged, so the phone
// number and receipt text come from the same object that made the capture or refund.
class TVippsV2Klient final : public TVippsKlient
{
public:
    TVippsV2Klient(const QString &url, const QString &user, const QString &password)
        : m_vipps(url, user, password)
    {}
    bool Capture(const QString &phone, const QString &orderId, const QString &text,
                 double amount) override
    {
        return m_vipps.Capture(phone, orderId, text, amount);
    }
    bool Refund(const QString &phone, const QString &orderId, const QString &text,
                double amount) override
    {
        return m_vipps.Refund(phone, orderId, text, amount);
    }
    QString PhoneNumber() const override { return m_vipps.PhoneNumber(); }
    QString ReceiptText() const override { return m_vipps.ReceiptText(); }

private:
    TVippsV2 m_vipps;
};

} // namespace

bool TOrdrebetalingMiljo::KanVipps() const
{
    return true;
}

// Every call builds a new client with its own TVippsV2, and the caller owns it through the
// returned pointer.
std::unique_ptr<TVippsKlient> TOrdrebetalingMiljo::LagVippsKlient(const QString &url,
                                                                  const QString &user,
                                                                  const QString &password)
{
    return std::make_unique<TVippsV2Klient>(url, user, password);
}
