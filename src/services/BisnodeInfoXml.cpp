/*
 * Reads and fills in the answer document behind the typed views. LoadInfoXml parses the text
 * first, GetInfoBinding then gives the root view, and ChildNode and ValueText do the lookups
 * beneath it. All of them work on one shared DOM tree, so even a const read can add a node to it.
 */
#include "BisnodeInfoXml.h"

#include "platform/errors.h"

namespace {

const QString kValue = QStringLiteral("value");

} // namespace

QDomElement TXMLNode::ChildNode(const QString &name) const
{
    QDomElement c = m_e.firstChildElement(name);
    if (c.isNull() && !m_e.isNull()) {
        // The answer lacks it: it is added empty, once.
        c = m_e.ownerDocument().createElement(name);
        // A QDomElement copy refers to the same node, so this const method can append through it.
        QDomElement parent = m_e;
        parent.appendChild(c);
    }
    return c;
}

QString TXMLNode::ValueText() const
{
    if (m_e.isNull())
        return {};
    if (!m_e.hasAttribute(kValue)) {
        QDomElement e = m_e;
        e.setAttribute(kValue, QString());
    }
    return m_e.attribute(kValue);
}

int TXMLNode::ValueInt() const
{
    const QString t = ValueText();
    // A missing value reads as empty text and fails here; " 42 " passes as 42.
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        throw platform::Error(
            QStringLiteral("\"%1\" er ikke et gyldig heltall (%2).").arg(t, m_e.tagName()));
    return v;
}

void TXMLNode::SetValueText(const QString &v)
{
    QDomElement e = m_e;
    e.setAttribute(kValue, v);
}

void TXMLNode::SetValueInt(int v)
{
    SetValueText(QString::number(v));
}

IXMLInfoType GetInfoBinding(QDomDocument &doc)
{
    QDomElement root = doc.documentElement();
    if (root.isNull()) {
        root = doc.createElement(QStringLiteral("info"));
        doc.appendChild(root);
    }
    // LoadInfoXml parses without namespace processing, so a prefixed root keeps its prefix in
    // tagName and is refused.
    if (root.tagName() != QLatin1String("info") || !root.namespaceURI().isEmpty())
        throw platform::Error(QStringLiteral("Svaret har rotelementet \"%1\", ikke \"info\".")
                                  .arg(root.tagName()));
    return IXMLInfoType(root);
}

void LoadInfoXml(QDomDocument &doc, const QString &xml)
{
    QString feil;
    int linje = 0;
    int kolonne = 0;
    doc = QDomDocument();
    if (!doc.setContent(xml, false, &feil, &linje, &kolonne))
        throw platform::Error(QStringLiteral("Svaret er ikke gyldig XML (linje %1, kolonne %2): %3")
                                  .arg(linje)
                                  .arg(kolonne)
                                  .arg(feil));
}
