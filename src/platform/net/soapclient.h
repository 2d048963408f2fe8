#pragma once

#include "platform/errors.h"
#include "platform/net/httpclient.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace platform::net {

// A value of a SOAP message: unassigned (an optional element left out), nil (xsi:nil),
// a simple value, a structure of a declared type, or a list.
class SoapValue
{
public:
    enum class Kind { Unassigned, Nil, Simple, Struct, List };

    SoapValue() = default;
    // Simple values, written in XML form by the element's declared type whatever the locale.
    SoapValue(const QString &text) : m_kind(Kind::Simple), m_simple(text) {}
    SoapValue(const char *text) : SoapValue(QString::fromUtf8(text)) {}
    SoapValue(int v) : m_kind(Kind::Simple), m_simple(v) {}
    SoapValue(qint64 v) : m_kind(Kind::Simple), m_simple(v) {}
    SoapValue(double v) : m_kind(Kind::Simple), m_simple(v) {}
    SoapValue(bool v) : m_kind(Kind::Simple), m_simple(v) {}
    SoapValue(const QDate &v) : m_kind(Kind::Simple), m_simple(v) {}
    SoapValue(const QDateTime &v) : m_kind(Kind::Simple), m_simple(v) {}
    SoapValue(const QByteArray &v) : m_kind(Kind::Simple), m_simple(v) {} // base64Binary

    static SoapValue nil();
    // A structure of the service's type `typeName`; a subtype of the element's declared
    // type is written with its xsi:type.
    static SoapValue structure(const QString &typeName = QString());
    static SoapValue list();

    Kind kind() const { return m_kind; }
    bool isAssigned() const { return m_kind != Kind::Unassigned; }
    bool isNil() const { return m_kind == Kind::Nil; }

    // Structures: members by element name (the declared order is the type's).
    SoapValue &operator[](const QString &member);
    const SoapValue &member(const QString &name) const; // an unassigned value when absent
    bool has(const QString &name) const { return member(name).isAssigned(); }
    QStringList memberNames() const;
    const QString &typeName() const { return m_type; } // as written, or as read (xsi:type)
    void setTypeName(const QString &t) { m_type = t; }

    // Lists.
    void append(const SoapValue &item);
    const QList<SoapValue> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    const SoapValue &at(qsizetype i) const { return m_items.at(i); }

    // Simple values as read (XML form): empty, 0, false or invalid when nil or unassigned.
    QString toString() const;
    int toInt(bool *ok = nullptr) const;
    qint64 toLongLong(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    bool toBool() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QByteArray toBase64Binary() const;
    const QVariant &simple() const { return m_simple; }

private:
    Kind m_kind = Kind::Unassigned;
    QVariant m_simple;
    QString m_type;
    QList<std::pair<QString, SoapValue>> m_members;
    QList<SoapValue> m_items;
};

// A simple value read into a field of the matching type, for services whose structures
// are read field by field from a table of their elements.
inline void readSoap(const SoapValue &v, QString &out)
{
    out = v.toString();
}
inline void readSoap(const SoapValue &v, int &out)
{
    out = v.toInt();
}
inline void readSoap(const SoapValue &v, bool &out)
{
    out = v.toBool();
}
inline void readSoap(const SoapValue &v, double &out)
{
    out = v.toDouble();
}
inline void readSoap(const SoapValue &v, QDateTime &out)
{
    out = v.toDateTime();
}

// An element of a type or of an operation's message, in the service's order.
struct SoapElement
{
    SoapElement(QString name, QString type = QStringLiteral("string"), QString listItem = {})
        : name(std::move(name)), type(std::move(type)), listItem(std::move(listItem))
    {}
    SoapElement(const char *name) : SoapElement(QString::fromUtf8(name)) {}

    QString name;
    // An XML Schema type ("string", "int", "long", "decimal", "double", "boolean",
    // "date", "dateTime", "time", "base64Binary"; without prefix) or the name of a
    // complex type of the service's table.
    QString type;
    // A list: "item" for a wrapper element whose children <item> hold the list, the type's
    // name for a wrapper of typed elements (<Result><BasketItem/>…</Result>), or "*"
    // for the element itself repeated in place.
    QString listItem;
};

// A complex type with its elements in order; `base` names the type it extends (its
// elements come first), so a value of this type may stand where the base is declared.
// `namespaceUri` is the namespace of the type and its elements when it is not the
// service's (data contracts published under namespaces of their own).
struct SoapType
{
    SoapType(QString name, QList<SoapElement> elements, QString base = {},
             QString namespaceUri = {})
        : name(std::move(name)), elements(std::move(elements)), base(std::move(base)),
          namespaceUri(std::move(namespaceUri))
    {}

    QString name;
    QList<SoapElement> elements;
    QString base;
    QString namespaceUri;
};

struct SoapOperation
{
    SoapOperation(QString name, QString action, QList<SoapElement> input, QList<SoapElement> output,
                  QString requestElement = {}, QString responseElement = {})
        : name(std::move(name)), action(std::move(action)), input(std::move(input)),
          output(std::move(output)), requestElement(std::move(requestElement)),
          responseElement(std::move(responseElement))
    {}

    QString name;
    QString action;            // SOAPAction (1.1) / the action parameter (1.2)
    QList<SoapElement> input;  // the request wrapper's (document) or the parts (RPC)
    QList<SoapElement> output; // the response wrapper's
    QString requestElement;    // empty: the operation's name
    QString responseElement;   // empty: the name + "Response"
};

// A SOAP service, declared as tables (no WSDL at run time).
struct SoapService
{
    enum class Version { Soap11, Soap12 };
    enum class Style { DocumentLiteral, Rpc };

    QString name; // as messages name it
    QString namespaceUri;
    Version version = Version::Soap11;
    Style style = Style::DocumentLiteral;
    // Elements inside the wrapper in the service's namespace (elementFormDefault
    // "qualified", as .NET services write them) rather than unqualified.
    bool qualifiedElements = true;
    QList<SoapOperation> operations;
    QList<SoapType> types;

    const SoapOperation *operation(const QString &name) const;
    const SoapType *type(const QString &name) const;
    // The type's elements with those of its bases first.
    QList<SoapElement> elementsOf(const QString &typeName) const;
    // Whether `sub` is `base` or extends it.
    bool derivesFrom(const QString &sub, const QString &base) const;
    // The namespace of a type of the table: its own, else the service's.
    QString typeNamespace(const QString &typeName) const;
};

// A header block sent with a call, e.g. an authentication header (a password in it goes
// into the endpoint's secrets as well, so the error log masks it).
struct SoapHeaderBlock
{
    QString namespaceUri;
    QString name;
    QString type; // of the service's table, or an XML Schema type for a simple value
    SoapValue value;
    bool mustUnderstand = false;
};

// A SOAP fault: `faultText()` is the server's own text.
class SoapFault : public Error
{
public:
    SoapFault(QString message, QString code, QString text)
        : Error(std::move(message)), m_code(std::move(code)), m_text(std::move(text))
    {}
    const QString &faultCode() const { return m_code; }
    const QString &faultText() const { return m_text; }

private:
    QString m_code;
    QString m_text;
};

// Calls the operations of one service over the HTTPS client. Envelopes are written with
// QXmlStreamWriter and read with QXmlStreamReader; elements are found by namespace URI and
// local name, never by prefix.
class SoapClient
{
public:
    SoapClient(SoapService service, HttpClient &http);

    // Address, credentials, secrets, time-outs and CA file of every call; the client sets
    // the method, the body and the content type.
    HttpRequest endpoint;
    // Header blocks sent with every call.
    QList<SoapHeaderBlock> headers;

    // Raises SoapFault for a fault of either version, platform::Error for a transport
    // failure, an error status without a fault, or an answer that is no SOAP envelope.
    SoapValue call(const QString &operation, const SoapValue &parameters);

    QByteArray envelope(const QString &operation, const SoapValue &parameters) const;
    SoapValue readResponse(const QString &operation, const QByteArray &xml) const;
    // The header blocks of the last answer, by local name.
    const QList<std::pair<QString, SoapValue>> &responseHeaders() const
    {
        return m_responseHeaders;
    }

    const SoapService &service() const { return m_service; }

private:
    SoapService m_service;
    HttpClient &m_http;
    mutable QList<std::pair<QString, SoapValue>> m_responseHeaders;
};

} // namespace platform::net
