/*
 * Gives the answer tree a typed shape, so callers walk it by method calls instead of by element
 * names. Macros generate the view classes: leaves read or write one value, containers return views
 * of their children. A chain such as Exti().Alpha().Ho().CompanyInfo().Name().Value() goes from
 * the root to one text, and each step looks its child up anew in the shared document. LoadInfoXml
 * comes first and GetInfoBinding second, as binding a document that was never loaded gives an
 * empty root.
 */
#pragma once

// Typed views of the credit-information answer document (root "info"). Each view wraps
// one element; reading a child or the "value" attribute that the answer lacks adds it
// empty, as the answer document creates missing nodes, so a missing value reads as an
// empty text. An integer value whose text is no integer raises platform::Error.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <utility>

// Base of the views: it holds a handle to an element, not a copy of it, so two views of one
// element see each other's changes. A view made without an element is null: its text reads empty
// and its children are null views too.
class TXMLNode
{
public:
    // Explicit, so a bare QDomElement does not turn into a view by silent conversion; the derived
    // views inherit this constructor.
    explicit TXMLNode(QDomElement e = {}) : m_e(std::move(e)) {}
    const QDomElement &DOMNode() const { return m_e; }

protected:
    // The first child element of that name, added when there is none.
    QDomElement ChildNode(const QString &name) const;
    // These are protected so that a derived view exposes just the text form or the integer form,
    // as its macro chooses.
    QString ValueText() const;
    int ValueInt() const;
    void SetValueText(const QString &v);
    void SetValueInt(int v);

private:
    QDomElement m_e;
};

// The views, from one table: name of the class, its element's children, its value kind.
#define BISNODE_TEXT_VALUE                                                                  \
    QString Value() const { return ValueText(); }                                          \
    void SetValue(const QString &v) { SetValueText(v); }
// The text is parsed anew on each read, so an absent value raises here where a text view gives an
// empty string. "2147483648" is past the int range and raises too.
#define BISNODE_INT_VALUE                                                                   \
    int Value() const { return ValueInt(); }                                               \
    void SetValue(int v) { SetValueInt(v); }
#define BISNODE_NO_VALUE
// VALUE is pasted into the public section; it is one of the value macros and gives the class its
// Value and SetValue pair.
#define BISNODE_LEAF(Klasse, VALUE)                                                         \
    class Klasse : public TXMLNode                                                         \
    {                                                                                      \
    public:                                                                                \
        using TXMLNode::TXMLNode;                                                          \
        VALUE                                                                              \
    };
// The element name is given apart from the method name because XML names are case-sensitive: Ho()
// looks for "ho". A wrong spelling raises nothing; it adds an empty element beside the real one
// and reads as empty.
#define BISNODE_CHILD(Klasse, Metode, navn)                                                 \
    Klasse Metode() const { return Klasse(ChildNode(QStringLiteral(navn))); }

// The kind decides what survives a read. An integer leaf drops leading zeros, so a PostalNbr of
// "0150" reads as 150, and writing that number back stores "150". A text leaf returns the
// attribute unconverted.
BISNODE_LEAF(TXMLClientNbrType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLUserType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLMVAType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLObjectNbrType, BISNODE_INT_VALUE)
BISNODE_LEAF(TXMLPersonalNbrType, BISNODE_INT_VALUE)
BISNODE_LEAF(TXMLNameType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLAddressType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLPostalNbrType, BISNODE_INT_VALUE)
BISNODE_LEAF(TXMLPostalTextType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLFKNrType, BISNODE_INT_VALUE)
BISNODE_LEAF(TXMLCountyNameType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLMunicipalityNameType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLCountryCodeType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLCountryType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLAddress2Type, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLCountyNbrType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLCountyType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLCompanyCodeType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLStatusType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLAgeType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLSexType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLSourceType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLOvrType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLLimitType2, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLLTextType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLLBeslType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLLModellType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLRatingType, BISNODE_INT_VALUE)
BISNODE_LEAF(TXMLCreditZoneType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLDateType, BISNODE_INT_VALUE)
BISNODE_LEAF(TXMLCommentType, BISNODE_TEXT_VALUE)
BISNODE_LEAF(TXMLModelType, BISNODE_INT_VALUE)

class TXMLCompanyInfoType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // This element carries a value of its own besides its children, unlike the other container
    // views.
    BISNODE_TEXT_VALUE
    BISNODE_CHILD(TXMLClientNbrType, ClientNbr, "ClientNbr")
    BISNODE_CHILD(TXMLUserType, User, "User")
    BISNODE_CHILD(TXMLMVAType, MVA, "MVA")
    BISNODE_CHILD(TXMLObjectNbrType, ObjectNbr, "ObjectNbr")
    BISNODE_CHILD(TXMLPersonalNbrType, PersonalNbr, "PersonalNbr")
    BISNODE_CHILD(TXMLNameType, Name, "Name")
    BISNODE_CHILD(TXMLAddressType, Address, "Address")
    BISNODE_CHILD(TXMLPostalNbrType, PostalNbr, "PostalNbr")
    BISNODE_CHILD(TXMLPostalTextType, PostalText, "PostalText")
    BISNODE_CHILD(TXMLFKNrType, FKNr, "FKNr")
    BISNODE_CHILD(TXMLCountyNameType, CountyName, "CountyName")
    BISNODE_CHILD(TXMLMunicipalityNameType, MunicipalityName, "MunicipalityName")
    BISNODE_CHILD(TXMLCountryCodeType, CountryCode, "CountryCode")
    BISNODE_CHILD(TXMLCountryType, Country, "Country")
    BISNODE_CHILD(TXMLAddress2Type, Address2, "Address2")
    BISNODE_CHILD(TXMLCountyNbrType, CountyNbr, "CountyNbr")
    BISNODE_CHILD(TXMLCountyType, County, "County")
    BISNODE_CHILD(TXMLCompanyCodeType, CompanyCode, "CompanyCode")
    BISNODE_CHILD(TXMLStatusType, Status, "Status")
    BISNODE_CHILD(TXMLAgeType, Age, "Age")
    BISNODE_CHILD(TXMLSexType, Sex, "Sex")
    BISNODE_CHILD(TXMLSourceType, Source, "Source")
    BISNODE_CHILD(TXMLOvrType, Ovr, "Ovr")
};

class TXMLHoType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLCompanyInfoType, CompanyInfo, "CompanyInfo")
};

// One child has the same tag as the element itself, so the value is read as
// Lm().Limit().Limit().Value(). The lookup sees direct children only, which keeps the outer and
// the inner "Limit" apart.
class TXMLLimitType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLLimitType2, Limit, "Limit")
    BISNODE_CHILD(TXMLLTextType, LText, "LText")
    BISNODE_CHILD(TXMLLBeslType, LBesl, "LBesl")
    BISNODE_CHILD(TXMLLModellType, LModell, "LModell")
};

class TXMLLmType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLLimitType, Limit, "Limit")
};

// The same shape as TXMLRating3Type with a Comment besides. Rating, Date and Model are integers,
// so in a block the answer lacks CreditZone reads empty, but reading one of those three raises.
class TXMLRating2Type : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLRatingType, Rating, "Rating")
    BISNODE_CHILD(TXMLCreditZoneType, CreditZone, "CreditZone")
    BISNODE_CHILD(TXMLDateType, Date, "Date")
    BISNODE_CHILD(TXMLCommentType, Comment, "Comment")
    BISNODE_CHILD(TXMLModelType, Model, "Model")
};

class TXMLRating3Type : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLRatingType, Rating, "Rating")
    BISNODE_CHILD(TXMLCreditZoneType, CreditZone, "CreditZone")
    BISNODE_CHILD(TXMLDateType, Date, "Date")
    BISNODE_CHILD(TXMLModelType, Model, "Model")
};

// After either call the element exists, so its presence in the tree does not prove that the
// service sent it.
class TXMLCrType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLRating2Type, Rating2, "Rating2")
    BISNODE_CHILD(TXMLRating3Type, Rating3, "Rating3")
};

// The tags at this level are lower case while those below begin with a capital; both must match
// the answer's letter case.
class TXMLAlphaType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLHoType, Ho, "ho")
    BISNODE_CHILD(TXMLLmType, Lm, "lm")
    BISNODE_CHILD(TXMLCrType, Cr, "cr")
};

class TXMLExtiType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLAlphaType, Alpha, "alpha")
};

// The root view. GetInfoBinding checks the tag before it makes one; the constructor itself checks
// nothing.
class TXMLInfoType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    BISNODE_CHILD(TXMLExtiType, Exti, "exti")
};

#undef BISNODE_CHILD
#undef BISNODE_LEAF
#undef BISNODE_NO_VALUE
#undef BISNODE_TEXT_VALUE
#undef BISNODE_INT_VALUE

// The views by the names callers know them by.
using IXMLInfoType = TXMLInfoType;
using IXMLExtiType = TXMLExtiType;
using IXMLAlphaType = TXMLAlphaType;
using IXMLHoType = TXMLHoType;
using IXMLCompanyInfoType = TXMLCompanyInfoType;
using IXMLLmType = TXMLLmType;
using IXMLLimitType = TXMLLimitType;
using IXMLCrType = TXMLCrType;
using IXMLRating2Type = TXMLRating2Type;
using IXMLRating3Type = TXMLRating3Type;
using IXMLClientNbrType = TXMLClientNbrType;
using IXMLUserType = TXMLUserType;
using IXMLMVAType = TXMLMVAType;
using IXMLObjectNbrType = TXMLObjectNbrType;
using IXMLPersonalNbrType = TXMLPersonalNbrType;
using IXMLNameType = TXMLNameType;
using IXMLAddressType = TXMLAddressType;
using IXMLPostalNbrType = TXMLPostalNbrType;
using IXMLPostalTextType = TXMLPostalTextType;
using IXMLFKNrType = TXMLFKNrType;
using IXMLCountyNameType = TXMLCountyNameType;
using IXMLMunicipalityNameType = TXMLMunicipalityNameType;
using IXMLCountryCodeType = TXMLCountryCodeType;
using IXMLCountryType = TXMLCountryType;
using IXMLAddress2Type = TXMLAddress2Type;
using IXMLCountyNbrType = TXMLCountyNbrType;
using IXMLCountyType = TXMLCountyType;
using IXMLCompanyCodeType = TXMLCompanyCodeType;
using IXMLStatusType = TXMLStatusType;
using IXMLAgeType = TXMLAgeType;
using IXMLSexType = TXMLSexType;
using IXMLSourceType = TXMLSourceType;
using IXMLOvrType = TXMLOvrType;
using IXMLLimitType2 = TXMLLimitType2;
using IXMLLTextType = TXMLLTextType;
using IXMLLBeslType = TXMLLBeslType;
using IXMLLModellType = TXMLLModellType;
using IXMLRatingType = TXMLRatingType;
using IXMLCreditZoneType = TXMLCreditZoneType;
using IXMLDateType = TXMLDateType;
using IXMLCommentType = TXMLCommentType;
using IXMLModelType = TXMLModelType;

// Binds a loaded document to its root: adds an empty "info" when it has none; raises
// platform::Error when its document element is another.
IXMLInfoType GetInfoBinding(QDomDocument &doc);
// Loads an answer text; raises platform::Error when it is no well-formed XML.
void LoadInfoXml(QDomDocument &doc, const QString &xml);
