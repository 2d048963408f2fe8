/*
 * Builds SOAP requests from a table of a service's operations and types, and reads the answers
 * back by the same table. call() has envelope() write the XML, sends it by HTTP and passes the
 * answer to readResponse(), which raises a fault or returns the result as a SoapValue. Both
 * directions recurse through the value tree: EnvelopeWriter from values to elements in declared
 * order, AnswerReader from parsed Nodes to values. Names are looked up without their prefix; the
 * namespace prefixes written depend on the order of the types in the table.
 */
#include "soapclient.h"

#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace platform::net {

namespace {

const QString Xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString Xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString Env11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString Env12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString Enc11 = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString Enc12 = QStringLiteral("http://www.w3.org/2003/05/soap-encoding");
// The service's own namespace takes number 1; those of its other types are numbered from 2.
const QString ServicePrefix = QStringLiteral("ns1");

// member() returns a reference, so a missing member needs an object that outlives the call. This
// one is shared and constant.
const SoapValue &unassigned()
{
    static const SoapValue none;
    return none;
}

// The part after the last colon: "xsd:int" gives "int", and a name without a prefix comes back
// unchanged.
QString localType(const QString &type)
{
    return type.section(QLatin1Char(':'), -1);
}

// Decides by the local name alone, whatever the prefix. The writer uses it to tell which simple
// values can carry an "xsd:" type in RPC style.
bool isXsdType(const QString &t)
{
    static const QStringList known = {"string",
                                      "int",
                                      "integer",
                                      "long",
                                      "short",
                                      "byte",
                                      "decimal",
                                      "double",
                                      "float",
                                      "boolean",
                                      "date",
                                      "dateTime",
                                      "time",
                                      "base64Binary",
                                      "anyURI",
                                      "QName",
                                      "guid",
                                      "unsignedInt",
                                      "unsignedLong",
                                      "unsignedShort",
                                      "unsignedByte",
                                      "nonNegativeInteger",
                                      "positiveInteger",
                                      "hexBinary",
                                      "duration",
                                      "token",
                                      "normalizedString"};
    return known.contains(localType(t));
}

// The XML Schema form of a simple value, whatever the program's locale.
QString xmlForm(const QString &declared, const QVariant &v)
{
    // The declared type matters for doubles and date-times; the other cases follow from the kind
    // of value alone.
    const QString t = localType(declared);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // XML Schema spells these three values its own way, unlike QString::number().
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
        // A decimal may have no exponent, so 1e-7 is written as 0.0000001, and the comparison with
        // 0 turns a negative zero into a plain one.
        if (t == QLatin1String("decimal"))
            return QString::number(d == 0 ? 0.0 : d, 'f', QLocale::FloatingPointShortest);
        // A double given for a whole-number type is rounded to the nearest one, so 2.6 becomes "3"
        // and not a text the service could not read.
        if (t == QLatin1String("int") || t == QLatin1String("long") ||
            t == QLatin1String("integer") || t == QLatin1String("short"))
            return QString::number(qRound64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        // One date-time can serve three declared types: "date" takes its date part, "time" its
        // time part, and anything else the whole.
        const QDateTime dt = v.toDateTime();
        if (t == QLatin1String("date"))
            return dt.date().toString(Qt::ISODate);
        if (t == QLatin1String("time"))
            return dt.time().toString(Qt::ISODate);
        // Milliseconds are written when they are not zero, which leaves the common case in its
        // short form.
        return dt.toString(dt.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

// ---------------------------------------------------------------- reading

// An element with the namespaces in scope where it stands, so that a QName in an
// attribute's value (xsi:type) resolves to its URI.
struct Node
{
    QString ns;
    QString name;
    QString text;
    QXmlStreamAttributes attributes;
    QHash<QString, QString> scope; // prefix → URI
    QList<Node> children;

    QString attribute(const QString &uri, const QString &local) const
    {
        // Compares by namespace URI and not by prefix, since each server picks its own prefixes. A
        // missing attribute gives the same empty text as an empty one; hasAttribute() tells them
        // apart.
        for (const QXmlStreamAttribute &a : attributes)
            if (a.namespaceUri() == uri && a.name() == local)
                return a.value().toString();
        return {};
    }
    bool hasAttribute(const QString &uri, const QString &local) const
    {
        for (const QXmlStreamAttribute &a : attributes)
            if (a.namespaceUri() == uri && a.name() == local)
                return true;
        return false;
    }
    std::pair<QString, QString> resolve(const QString &qname) const
    {
        // For "xsd:int" the colon is at 3, giving the URI of "xsd" and "int". Without a colon the
        // prefix is empty, which finds the default namespace, and mid(0) is the whole name. An
        // undeclared prefix gives an empty URI.
        const qsizetype colon = qname.indexOf(QLatin1Char(':'));
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        return {scope.value(prefix), qname.mid(colon + 1)};
    }
    const Node *child(const QString &uri, const QString &local) const
    {
        // A null `uri` accepts any namespace. An empty string that is not null does not: it
        // matches just elements without one. The pointer leads into `children` and lasts as long
        // as that list is unchanged.
        for (const Node &c : children)
            if (c.name == local && (uri.isNull() || c.ns == uri))
                return &c;
        return nullptr;
    }
};

// On entry the reader must stand on the start of the element; on return it stands on the matching
// end. Each nested element is read by a call of its own, so the end tag met in this loop is this
// element's.
void readElement(QXmlStreamReader &r, Node &n, const QHash<QString, QString> &outer)
{
    n.ns = r.namespaceUri().toString();
    n.name = r.name().toString();
    n.attributes = r.attributes();
    n.scope = outer;
    // Added on top of what the parent had, so a prefix declared again here replaces the outer
    // meaning for this element and its children.
    for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations())
        n.scope.insert(d.prefix().toString(), d.namespaceUri().toString());
    // atEnd() also becomes true on a syntax error, so broken input ends the loop at every depth
    // and parseDocument() reports it.
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // The child is put in the list first and filled in place, which avoids copying a
            // finished subtree.
            n.children.append(Node());
            readElement(r, n.children.last(), n.scope);
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces, so they are joined. The line breaks and blanks
            // between children land here too, which is why many readers of the text trim it.
            n.text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
    }
}

bool parseDocument(const QByteArray &xml, Node &root)
{
    QXmlStreamReader r(xml);
    // Skips the declaration and comments up to the root element and stops after it. Input cut off
    // inside the root sets the reader's error and is refused below, as is input with no element at
    // all.
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement) {
            readElement(
                r, root,
                {{QStringLiteral("xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace")}});
            break;
        }
    }
    return !r.hasError() && !root.name.isEmpty();
}

bool isTrue(const QString &s)
{
    // XML Schema allows "true" and "1" in exactly this spelling; anything else, an empty text
    // included, counts as false.
    const QString t = s.trimmed();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

QString textOf(const Node *n)
{
    return n ? n->text.trimmed() : QString();
}

} // namespace

// ---------------------------------------------------------------- SoapValue

SoapValue SoapValue::nil()
{
    // Nil differs from an unassigned value: it is written as an element with xsi:nil, while an
    // unassigned one is left out of the message.
    SoapValue v;
    v.m_kind = Kind::Nil;
    return v;
}

SoapValue SoapValue::structure(const QString &typeName)
{
    SoapValue v;
    v.m_kind = Kind::Struct;
    v.m_type = typeName;
    return v;
}

SoapValue SoapValue::list()
{
    SoapValue v;
    v.m_kind = Kind::List;
    return v;
}

SoapValue &SoapValue::operator[](const QString &name)
{
    // Asking for a member turns any other value into a structure and drops what it held. A type
    // name already set is kept.
    if (m_kind != Kind::Struct) {
        m_kind = Kind::Struct;
        m_simple.clear();
        m_items.clear();
    }
    for (auto &[n, v] : m_members)
        if (n == name)
            return v;
    // A new name is added at the end as an unassigned value. The reference returned points into
    // the list, so adding another member can make it invalid; assign through it before asking for
    // the next.
    m_members.append({name, SoapValue()});
    return m_members.last().second;
}

const SoapValue &SoapValue::member(const QString &name) const
{
    for (const auto &[n, v] : m_members)
        if (n == name)
            return v;
    // Reading, unlike operator[], does not add the name, so a lookup cannot change the value.
    return unassigned();
}

QStringList SoapValue::memberNames() const
{
    QStringList names;
    for (const auto &m : m_members)
        names << m.first;
    return names;
}

void SoapValue::append(const SoapValue &item)
{
    // The first item turns any other value into a list and drops its old content, so a caller who
    // wants to keep a single value must copy it first, as AnswerReader does.
    if (m_kind != Kind::List) {
        m_kind = Kind::List;
        m_members.clear();
        m_simple.clear();
    }
    m_items.append(item);
}

QString SoapValue::toString() const
{
    // Structures, lists, nil and unassigned values give an empty text, which the number
    // conversions built on this then report as not valid.
    return m_kind == Kind::Simple ? xmlForm(QString(), m_simple) : QString();
}

int SoapValue::toInt(bool *ok) const
{
    return toString().trimmed().toInt(ok);
}

qint64 SoapValue::toLongLong(bool *ok) const
{
    return toString().trimmed().toLongLong(ok);
}

double SoapValue::toDouble(bool *ok) const
{
    const QString t = toString().trimmed();
    if (t == QLatin1String("INF"))
        return HUGE_VAL;
    if (t == QLatin1String("-INF"))
        return -HUGE_VAL;
    return t.toDouble(ok); // always the C form: a point, never the locale's comma
}

bool SoapValue::toBool() const
{
    return isTrue(toString());
}

QDate SoapValue::toDate() const
{
    // A date set by the program is returned as it is; text from an answer is parsed below.
    if (m_simple.typeId() == QMetaType::QDate)
        return m_simple.toDate();
    // "2026-12-17", "2026-12-17Z", "2026-12-17+01:00", or a whole dateTime.
    return QDate::fromString(toString().trimmed().left(10), Qt::ISODate);
}

QDateTime SoapValue::toDateTime() const
{
    if (m_simple.typeId() == QMetaType::QDateTime)
        return m_simple.toDateTime();
    const QString t = toString().trimmed();
    // The form with milliseconds is tried first, and the plain one when that gives no valid value.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

QByteArray SoapValue::toBase64Binary() const
{
    // Bytes set by the program are already decoded; text from an answer still holds the Base64
    // form.
    if (m_simple.typeId() == QMetaType::QByteArray)
        return m_simple.toByteArray();
    return QByteArray::fromBase64(toString().trimmed().toLatin1());
}

// ---------------------------------------------------------------- SoapService

const SoapOperation *SoapService::operation(const QString &n) const
{
    for (const SoapOperation &o : operations)
        if (o.name == n)
            return &o;
    return nullptr;
}

const SoapType *SoapService::type(const QString &n) const
{
    // The prefix is ignored, so "ns1:Order" and "Order" find the same type. The pointer returned
    // leads into `types`, and null means the table has no such type.
    const QString local = localType(n);
    for (const SoapType &t : types)
        if (t.name == local)
            return &t;
    return nullptr;
}

QList<SoapElement> SoapService::elementsOf(const QString &typeName) const
{
    QList<SoapElement> all;
    QStringList seen; // a cycle in the table must not hang the program
    // Walks from the type to its base, and on to that one's base, until a name is not in the
    // table.
    for (const SoapType *t = type(typeName); t && !seen.contains(t->name); t = type(t->base)) {
        seen << t->name;
        // The base's elements go in front, as XML Schema places inherited elements before a type's
        // own: if B with element b extends A with element a, the result is a, b.
        all = t->elements + all;
    }
    return all;
}

bool SoapService::derivesFrom(const QString &sub, const QString &base) const
{
    QStringList seen;
    // A type counts as derived from itself, since the first comparison is with `sub`. The names
    // already seen end the walk if the bases form a circle.
    for (const SoapType *t = type(sub); t && !seen.contains(t->name); t = type(t->base)) {
        if (t->name == localType(base))
            return true;
        seen << t->name;
    }
    return false;
}

QString SoapService::typeNamespace(const QString &typeName) const
{
    const SoapType *t = type(typeName);
    // A type without a namespace of its own, or one not in the table, belongs to the service's.
    return t && !t->namespaceUri.isEmpty() ? t->namespaceUri : namespaceUri;
}

// ---------------------------------------------------------------- writing

namespace {

// The namespaces of types that are not the service's, in the order of the table.
QStringList ownTypeNamespaces(const SoapService &s)
{
    // The order must be the same at each call, because both the declarations in envelope() and
    // prefixOf() derive their numbers from it.
    QStringList all;
    for (const SoapType &t : s.types)
        if (!t.namespaceUri.isEmpty() && t.namespaceUri != s.namespaceUri &&
            !all.contains(t.namespaceUri))
            all << t.namespaceUri;
    return all;
}

// The prefix the envelope declares for a namespace of the service's table.
QString prefixOf(const SoapService &s, const QString &uri)
{
    // The first foreign namespace has index 0 and so becomes "ns2", right after the service's
    // "ns1". A namespace not in the list falls back to "ns1".
    const qsizetype i = ownTypeNamespaces(s).indexOf(uri);
    return i < 0 ? ServicePrefix : QStringLiteral("ns%1").arg(i + 2);
}

// Writes values as elements under the rules of the table. members() calls element() for each
// declaration, which settles how lists look and calls one(), which comes back to members() for a
// structure. In RPC style, elements have no namespace and carry their types.
class EnvelopeWriter
{
public:
    EnvelopeWriter(const SoapService &s, QXmlStreamWriter &w, bool rpc) : s(s), w(w), rpc(rpc) {}

    // The members of `value` in the order of `decls`; only assigned ones are written.
    void members(const QList<SoapElement> &decls, const SoapValue &value, const QString &ns,
                 const QString &typeName)
    {
        // An unknown member would simply not be written, as the second loop follows the
        // declarations. A misspelt name therefore raises an error here.
        for (const QString &m : value.memberNames()) {
            bool declared = false;
            for (const SoapElement &d : decls)
                declared = declared || d.name == m;
            if (!declared)
                throw Error(QStringLiteral("Elementet %1 finnes ikke i %2 for tjenesten %3.")
                                .arg(m, typeName, s.name));
        }
        for (const SoapElement &d : decls)
            element(d, value.member(d.name), ns);
    }

    void element(const SoapElement &d, const SoapValue &v, const QString &ns)
    {
        if (!v.isAssigned())
            return;
        if (v.kind() == SoapValue::Kind::List) {
            // There are two list forms. With `listItem` empty or "*", each item is an element
            // named d.name, and an empty list leaves no trace. Otherwise one element d.name
            // encloses items named `listItem`: "lines" with "line" and two items gives one "lines"
            // holding two "line", and an empty list gives an empty "lines".
            if (d.listItem.isEmpty() || d.listItem == QLatin1String("*")) {
                for (const SoapValue &item : v.items())
                    one(ns, d.name, d.type, item);
                return;
            }
            start(ns, d.name);
            for (const SoapValue &item : v.items())
                one(ns, d.listItem, d.type, item);
            w.writeEndElement();
            return;
        }
        one(ns, d.name, d.type, v);
    }

private:
    void start(const QString &ns, const QString &name)
    {
        // An empty namespace means an unqualified element, which is written without any prefix.
        if (ns.isEmpty())
            w.writeStartElement(name);
        else
            w.writeStartElement(ns, name);
    }

    void one(const QString &ns, const QString &name, const QString &declared, const SoapValue &v)
    {
        // Must come before the start tag; otherwise an unassigned item in a list would leave an
        // empty element.
        if (!v.isAssigned())
            return;
        start(ns, name);
        switch (v.kind()) {
        case SoapValue::Kind::Nil:
            w.writeAttribute(Xsi, QStringLiteral("nil"), QStringLiteral("true"));
            break;
        case SoapValue::Kind::Struct: {
            // The type set on the value goes before the declared one, which lets a caller send a
            // derived type where its base is declared.
            const QString t = v.typeName().isEmpty() ? declared : v.typeName();
            if (!s.type(t))
                throw Error(QStringLiteral("Typen %1 finnes ikke i tjenesten %2.").arg(t, s.name));
            // The receiver assumes the declared type, so another one must be named with xsi:type.
            // RPC style names the type in each structure, and there the test for derivation is
            // left out.
            if (localType(t) != localType(declared) || rpc) {
                if (!s.derivesFrom(t, declared) && !rpc)
                    throw Error(QStringLiteral("Typen %1 kan ikke stå for %2 i tjenesten %3.")
                                    .arg(t, declared, s.name));
                // The type is a qualified name inside an attribute's value, where the XML writer
                // adds no prefix. It is put together by hand and must match the prefix envelope()
                // declared. Attributes have to be written before any child.
                w.writeAttribute(Xsi, QStringLiteral("type"),
                                 prefixOf(s, s.typeNamespace(t)) + ':' + localType(t));
            }
            // The children get the namespace of the type actually written, not that of the element
            // around them.
            members(s.elementsOf(t), v,
                    rpc || !s.qualifiedElements ? QString() : s.typeNamespace(t), t);
            break;
        }
        case SoapValue::Kind::List:
            // Reached for a list that is itself an item of a list; its own items have no declared
            // name and are called "item".
            for (const SoapValue &item : v.items())
                one(ns, QStringLiteral("item"), declared, item);
            break;
        case SoapValue::Kind::Simple:
            if (rpc && isXsdType(declared))
                w.writeAttribute(Xsi, QStringLiteral("type"),
                                 QStringLiteral("xsd:") + localType(declared));
            w.writeCharacters(xmlForm(declared, v.simple()));
            break;
        case SoapValue::Kind::Unassigned:
            break;
        }
        w.writeEndElement();
    }

    const SoapService &s;
    QXmlStreamWriter &w;
    bool rpc;
};

} // namespace

SoapClient::SoapClient(SoapService service, HttpClient &http)
    : m_service(std::move(service)), m_http(http)
{
    // The name is set at once because readResponse() uses the endpoint to name the service in its
    // messages.
    endpoint.service = m_service.name;
}

QByteArray SoapClient::envelope(const QString &operationName, const SoapValue &parameters) const
{
    const SoapOperation *op = m_service.operation(operationName);
    if (!op)
        throw Error(QStringLiteral("Operasjonen %1 finnes ikke i tjenesten %2.")
                        .arg(operationName, m_service.name));
    const bool soap12 = m_service.version == SoapService::Version::Soap12;
    const bool rpc = m_service.style == SoapService::Style::Rpc;
    const QString env = soap12 ? Env12 : Env11;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Namespaces written before the first element are declared on it, here the Envelope. All
    // prefixes are then in scope throughout the message, also for type names inside attributes.
    w.writeNamespace(env, soap12 ? QStringLiteral("soap12") : QStringLiteral("soap"));
    w.writeNamespace(Xsi, QStringLiteral("xsi"));
    w.writeNamespace(Xsd, QStringLiteral("xsd"));
    if (rpc)
        w.writeNamespace(soap12 ? Enc12 : Enc11, QStringLiteral("soapenc"));
    if (!m_service.namespaceUri.isEmpty())
        w.writeNamespace(m_service.namespaceUri, ServicePrefix);
    const QStringList typeNamespaces = ownTypeNamespaces(m_service);
    // The same numbering as in prefixOf(); the two must be changed together.
    for (qsizetype i = 0; i < typeNamespaces.size(); ++i)
        w.writeNamespace(typeNamespaces[i], QStringLiteral("ns%1").arg(i + 2));
    w.writeStartElement(env, QStringLiteral("Envelope"));
    EnvelopeWriter writer(m_service, w, rpc);
    if (!headers.isEmpty()) {
        w.writeStartElement(env, QStringLiteral("Header"));
        for (const SoapHeaderBlock &h : headers) {
            w.writeStartElement(h.namespaceUri, h.name);
            // SOAP 1.2 defines this as a boolean, while 1.1 allows just "0" and "1".
            if (h.mustUnderstand)
                w.writeAttribute(env, QStringLiteral("mustUnderstand"),
                                 soap12 ? QStringLiteral("true") : QStringLiteral("1"));
            // A block whose type is in the table is written as a structure, and a simple value as
            // text. Anything else leaves an empty element.
            if (m_service.type(h.type))
                writer.members(m_service.elementsOf(h.type), h.value, h.namespaceUri, h.type);
            else if (h.value.kind() == SoapValue::Kind::Simple)
                w.writeCharacters(xmlForm(h.type, h.value.simple()));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeStartElement(env, QStringLiteral("Body"));
    // The element around the parameters bears the operation's name unless the table gives another.
    const QString wrapper = op->requestElement.isEmpty() ? op->name : op->requestElement;
    if (m_service.namespaceUri.isEmpty())
        w.writeStartElement(wrapper);
    else
        w.writeStartElement(m_service.namespaceUri, wrapper);
    if (rpc)
        w.writeAttribute(env, QStringLiteral("encodingStyle"), soap12 ? Enc12 : Enc11);
    writer.members(op->input, parameters,
                   rpc || !m_service.qualifiedElements ? QString() : m_service.namespaceUri,
                   wrapper);
    w.writeEndElement(); // wrapper
    w.writeEndElement(); // Body
    w.writeEndElement(); // Envelope
    w.writeEndDocument();
    return out;
}

// ---------------------------------------------------------------- reading answers

namespace {

// Turns parsed elements into values. value() decides what one element is and members() sorts its
// children into a structure; they call each other down the tree.
class AnswerReader
{
public:
    explicit AnswerReader(const SoapService &s) : s(s) {}

    SoapValue value(const Node &n, const QString &declared) const
    {
        // Nil is tested first, since such an element has no content and would otherwise be read as
        // an empty text or structure.
        if (isTrue(n.attribute(Xsi, QStringLiteral("nil"))))
            return SoapValue::nil();
        QString type = localType(declared);
        // A type named in the answer overrides the declared one, so a derived type is read with
        // its own elements. If its namespace is neither the service's nor XML Schema's, the
        // declared type stays.
        if (n.hasAttribute(Xsi, QStringLiteral("type"))) {
            const auto [uri, local] = n.resolve(n.attribute(Xsi, QStringLiteral("type")).trimmed());
            // A type of the service only when its URI is the service's, whatever the prefix.
            if ((uri == s.namespaceUri || uri == s.typeNamespace(local)) && s.type(local))
                type = local;
            else if (uri == Xsd)
                type = local;
        }
        if (s.type(type))
            return members(n, s.elementsOf(type), type);
        // An element with no known type and no children is a simple value. Its text is kept
        // untrimmed, as blanks may belong to a string; the conversions trim for themselves.
        if (n.children.isEmpty())
            return SoapValue(n.text);
        return members(n, {}, QString());
    }

    // The children of `n` by the declarations; undeclared ones read as they stand, and
    // a name that repeats becomes a list.
    SoapValue members(const Node &n, const QList<SoapElement> &decls, const QString &type) const
    {
        SoapValue v = SoapValue::structure(type);
        for (const Node &c : n.children) {
            const SoapElement *d = nullptr;
            for (const SoapElement &e : decls)
                if (e.name == c.name)
                    d = &e;
            // The enclosing form of a list: its items are the children named `listItem`, and
            // children with other names are skipped. An enclosing element without items gives an
            // empty list, which is still assigned.
            if (d && !d->listItem.isEmpty() && d->listItem != QLatin1String("*")) {
                SoapValue list = SoapValue::list();
                for (const Node &item : c.children)
                    if (item.name == d->listItem)
                        list.append(value(item, d->type));
                // Nil on the enclosing element means that there is no list, as opposed to an empty
                // one.
                if (isTrue(c.attribute(Xsi, QStringLiteral("nil"))))
                    list = SoapValue::nil();
                v[c.name] = list;
                continue;
            }
            const SoapValue item = value(c, d ? d->type : QString());
            const bool repeated = d ? d->listItem == QLatin1String("*") : false;
            SoapValue &slot = v[c.name];
            // A declared repeated element becomes a list even if it occurs once, so the caller
            // need not tell one item from several.
            if (repeated) {
                slot.append(item);
            } else if (slot.isAssigned() && !d) {
                // For an undeclared name the first value stands alone until a second one comes. It
                // is then copied out and put first in a new list: "a" followed by "b" gives the
                // list a, b, and later values are appended.
                if (slot.kind() != SoapValue::Kind::List) {
                    SoapValue first = slot;
                    slot = SoapValue::list();
                    slot.append(first);
                }
                slot.append(item);
            } else {
                // The first occurrence, or a declared single element; if the latter is repeated,
                // the last one stays.
                slot = item;
            }
        }
        return v;
    }

private:
    const SoapService &s;
};

struct FaultParts
{
    QString code;
    QString text;
};

// The fault of the body, if it holds one (of either SOAP version).
bool faultOf(const Node &envelope, FaultParts &f)
{
    // Body and Fault must have the Envelope's namespace, so an element of the service that happens
    // to be called "Fault" is not mistaken for one.
    const Node *body = envelope.child(envelope.ns, QStringLiteral("Body"));
    const Node *fault = body ? body->child(envelope.ns, QStringLiteral("Fault")) : nullptr;
    if (!fault)
        return false;
    if (envelope.ns == Env12) {
        const Node *code = fault->child(Env12, QStringLiteral("Code"));
        f.code = textOf(code ? code->child(Env12, QStringLiteral("Value")) : nullptr);
        if (const Node *reason = fault->child(Env12, QStringLiteral("Reason")))
            f.text = textOf(reason->child(Env12, QStringLiteral("Text")));
    } else {
        // In SOAP 1.1 these two have no namespace by the standard; the null URI also accepts
        // servers that give them one.
        f.code = textOf(fault->child(QString(), QStringLiteral("faultcode")));
        f.text = textOf(fault->child(QString(), QStringLiteral("faultstring")));
    }
    return true;
}

QString masked(QString text, const HttpRequest &r)
{
    // Servers may quote the request in a fault, so secrets are starred out of the text. Those
    // under three characters are passed over; an empty one would match at every position.
    for (const QString &s : r.secrets + QStringList{r.password})
        if (s.size() >= 3)
            text.replace(s, QStringLiteral("****"));
    return text;
}

bool parseEnvelope(const QByteArray &xml, Node &root)
{
    // Either version is accepted whatever the service is set to, and the namespace found here
    // decides how a fault is read.
    return parseDocument(xml, root) && root.name == QLatin1String("Envelope") &&
           (root.ns == Env11 || root.ns == Env12);
}

} // namespace

SoapValue SoapClient::readResponse(const QString &operationName, const QByteArray &xml) const
{
    const SoapOperation *op = m_service.operation(operationName);
    if (!op)
        throw Error(QStringLiteral("Operasjonen %1 finnes ikke i tjenesten %2.")
                        .arg(operationName, m_service.name));
    const QString who = serviceAndHost(endpoint);
    Node root;
    if (!parseEnvelope(xml, root))
        throw Error(QStringLiteral("Svaret fra %1 er ikke en gyldig SOAP-melding.").arg(who));
    FaultParts f;
    // A fault is looked for before the result, because its body would otherwise be taken for a
    // lone answer under another name.
    if (faultOf(root, f)) {
        const QString text = masked(f.text, endpoint);
        throw SoapFault(text.isEmpty()
                            ? QStringLiteral("%1 svarte med en SOAP-feil (%2).").arg(who, f.code)
                            : QStringLiteral("%1 svarte med en feil: %2").arg(who, text),
                        f.code, text);
    }
    AnswerReader reader(m_service);
    m_responseHeaders.clear();
    if (const Node *header = root.child(root.ns, QStringLiteral("Header")))
        for (const Node &h : header->children)
            m_responseHeaders.append({h.name, reader.value(h, h.name)});
    const Node *body = root.child(root.ns, QStringLiteral("Body"));
    if (!body)
        throw Error(QStringLiteral("Svaret fra %1 er ikke en gyldig SOAP-melding.").arg(who));
    // An operation without a result may answer with an empty body; the caller gets an unassigned
    // value.
    if (body->children.isEmpty())
        return {};
    const QString wrapper =
        op->responseElement.isEmpty() ? op->name + QStringLiteral("Response") : op->responseElement;
    // The null URI accepts the wrapper in any namespace.
    const Node *answer = body->child(QString(), wrapper);
    // Some servers put the result element straight into the body, without the wrapper.
    if (!answer)
        for (const SoapElement &e : op->output)
            if (body->child(QString(), e.name))
                return reader.members(*body, op->output, QString());
    // Some RPC servers name their answer otherwise; a lone answer is the answer.
    if (!answer && body->children.size() == 1)
        answer = &body->children.first();
    if (!answer)
        throw Error(QStringLiteral("Svaret fra %1 mangler %2.").arg(who, wrapper));
    return reader.members(*answer, op->output, QString());
}

SoapValue SoapClient::call(const QString &operationName, const SoapValue &parameters)
{
    const SoapOperation *op = m_service.operation(operationName);
    if (!op)
        throw Error(QStringLiteral("Operasjonen %1 finnes ikke i tjenesten %2.")
                        .arg(operationName, m_service.name));
    // A copy, so the body and headers set for this call do not stay in the shared endpoint.
    HttpRequest r = endpoint;
    if (r.service.isEmpty())
        r.service = m_service.name;
    r.method = "POST";
    // A fault arrives with an error status, so the status must not raise before the body has been
    // looked at below.
    r.raiseOnErrorStatus = false;
    const QByteArray action = op->action.toUtf8();
    if (m_service.version == SoapService::Version::Soap12) {
        QByteArray type = "application/soap+xml; charset=utf-8";
        // SOAP 1.2 has no SOAPAction header; the action is a parameter of the content type
        // instead.
        if (!action.isEmpty())
            type += "; action=\"" + action + '"';
        r.setBody(type, envelope(operationName, parameters));
    } else {
        r.setBody("text/xml; charset=utf-8", envelope(operationName, parameters));
        // In version 1.1 the header is sent even without an action, then as an empty pair of
        // quotes.
        r.setHeader("SOAPAction", '"' + action + '"');
    }
    const HttpResponse answer = m_http.send(r);
    // A fault comes with an error status (500, or 400 for a 1.2 sender fault); an error
    // status without one is the transport's.
    Node root;
    FaultParts f;
    // A body with a fault is left for readResponse(), whose error carries the server's own words;
    // a 500 with an HTML page goes to checkStatus().
    if (answer.status >= 400 && !(parseEnvelope(answer.body, root) && faultOf(root, f)))
        HttpClient::checkStatus(r, answer);
    // A one-way operation may be answered with, say, 202 and no body, which is a success without a
    // result and not a broken message.
    if (answer.body.trimmed().isEmpty() && answer.status < 300)
        return {};
    return readResponse(operationName, answer.body);
}

} // namespace platform::net
