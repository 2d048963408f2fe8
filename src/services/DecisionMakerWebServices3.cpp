/*
 * Sends credit requests to a SOAP service and turns its answers into typed records. lagBeskrivelse
 * gives the SOAP layer the types and operations by name, and the conversion functions use those
 * same names. A typical operation builds its parameters, passes them with the password to retur,
 * and hands the result to responseFromSoap or enkeltsvarFra; getStatus calls the SOAP object
 * directly and reads its result as a list. The records have optional fields, so a field that was
 * never set stays apart from one set to an empty text.
 */
#include "DecisionMakerWebServices3.h"
#include "SoapTjeneste.h"

#include "platform/net/httpclient.h"
#include "platform/net/soapclient.h"

using platform::net::SoapElement;
using platform::net::SoapOperation;
using platform::net::SoapService;
using platform::net::SoapType;
using platform::net::SoapValue;

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

SoapElement tekst(const char *n)
{
    return {L(n), L("string")};
}
// In the list form av is the type of one item; the third part, "item", is what sets it apart from
// the single elements.
SoapElement liste(const char *n, const char *av)
{
    return {L(n), L(av), L("item")};
}
SoapElement av(const char *n, const char *type)
{
    return {L(n), L(type)};
}

// Describes the service to the SOAP layer. The names are plain text that the compiler does not
// check, so a member renamed here must be renamed in the conversions below too.
SoapService lagBeskrivelse()
{
    const QString m = L(decisionmaker::ModellNs);
    SoapService s;
    s.name = L("Bisnode");
    s.namespaceUri = L(decisionmaker::TjenesteNs);
    s.version = SoapService::Version::Soap11;
    s.style = SoapService::Style::DocumentLiteral;
    s.qualifiedElements = true;
    // Appends one type under the model namespace m. An empty base means that the type extends
    // none; a type with a base lists just the fields it adds.
    auto type = [&](const char *navn, QList<SoapElement> e, const char *base = "") {
        s.types.append(SoapType(L(navn), std::move(e), L(base), m));
    };
    // Types refer to each other by name, so this one can name DmWSSingleRequest before that type
    // is appended.
    type("DmWSRequest", {tekst("customerId"), tekst("passWord"),
                         liste("requests", "DmWSSingleRequest"), tekst("user"), tekst("userRef")});
    type("DmWSSingleRequest", {liste("addInfo", "DmWSElement"),
                               liste("applicants", "DmWSApplicant"), tekst("requestId")});
    // Adds its fields to those of DmWSSingleRequest; toSoap keeps the same split, the shared
    // fields first and then the subtype's.
    type("DmWSScoreRequest",
         {tekst("comment"), av("extended", "boolean"), tekst("productName"),
          tekst("scoreGroupName")},
         "DmWSSingleRequest");
    type("DmWSInformationRequest", {tekst("informationHandler")}, "DmWSSingleRequest");
    type("DmWSAdminRequest", {tekst("action")}, "DmWSSingleRequest");
    type("DmWSResponse", {liste("responses", "DmWSSingleResponse"), tekst("userRef")});
    type("DmWSSingleResponse",
         {liste("applicants", "DmWSApplicant"), tekst("user"), tekst("responseId")});
    type("DmWSInformationResponse", {tekst("informationResult")}, "DmWSSingleResponse");
    type("DmWSError",
         {tekst("detailedMessage"), tekst("errorCode"), tekst("errorMeasure"),
          tekst("errorMessage"), tekst("productName"), tekst("time")},
         "DmWSSingleResponse");
    type("DmWSScoreResponse",
         {tekst("comment"), tekst("created"), tekst("finalResult"), tekst("overruleComment"),
          tekst("overruled"), tekst("overruledBy"), tekst("overruledDate"), tekst("points"),
          tekst("productName"), tekst("result"), tekst("scoreGroupName"), tekst("scoreId"),
          liste("scorings", "DmWSScoring"), tekst("xml"), tekst("zone")},
         "DmWSSingleResponse");
    type("DmWSStatus", {tekst("name"), tekst("status")}, "DmWSSingleResponse");
    type("DmWSAnyResponse", {av("response", "anyType")}, "DmWSSingleResponse");
    type("DmWSApplicant",
         {av("address", "DmWSAddress"), av("address2", "DmWSAddress"),
          av("appInfo", "DmWSAppInfo"), av("applicantNo", "int"),
          av("eiendomsInfo", "DmWSEiendomsInfo"), tekst("email"), tekst("extClientNr"),
          tekst("firstName"), tekst("lastName"), tekst("name"), tekst("nationality"),
          tekst("ssn"), tekst("type")});
    type("DmWSAddress", {tekst("city"), tekst("country"), tekst("houseLetter"), tekst("houseNo"),
                         tekst("houseSubNo"), tekst("street"), tekst("zipCode")});
    type("DmWSAppInfo", {liste("memberValues", "DmWSMemberValue"), tekst("name")});
    type("DmWSMemberValue", {tekst("name"), av("set", "boolean"), tekst("val")});
    type("DmWSEiendomsInfo",
         {av("address", "DmWSAddress"), tekst("areal"), tekst("bruksnr"), tekst("festenr"),
          tekst("gardsnr"), tekst("kommunenr"), tekst("seksjonsnr")});
    // The type holds a list of itself, so an element is a tree; elementFra and tilElement follow
    // it by recursion.
    type("DmWSElement", {liste("attributes", "DmWSAttribute"), liste("elements", "DmWSElement"),
                         tekst("name"), tekst("type"), av("val", "anyType")});
    type("DmWSDataElement", {tekst("result")}, "DmWSElement");
    type("DmWSScoreElement", {tekst("result")}, "DmWSElement");
    type("DmWSTotalScoreElement", {tekst("points"), tekst("result"), tekst("zone")},
         "DmWSElement");
    type("DmWSPolicyElement",
         {tekst("key"), av("level", "int"), tekst("result"), tekst("zone")}, "DmWSElement");
    type("DmWSAttribute", {tekst("name"), tekst("text")});
    type("DmWSScoring",
         {tekst("basePoints"), liste("dataElements", "DmWSDataElement"), av("linear", "boolean"),
          tekst("name"), liste("policyElements", "DmWSPolicyElement"), tekst("result"),
          tekst("scoreDate"), liste("scoreElements", "DmWSScoreElement"),
          liste("totalScoreElements", "DmWSTotalScoreElement"), tekst("zone"),
          tekst("zoneModelId"), liste("zones", "DmWSZone")});
    type("DmWSZone", {av("borderValue", "float"), tekst("result"), tekst("zone"),
                      av("zoneNo", "int")});
    type("DmWSVersion", {tekst("dmVersion"), tekst("wsVersion")});

    auto op = [](const char *navn, QList<SoapElement> inn, QList<SoapElement> ut) {
        return SoapOperation(L(navn), QString(), std::move(inn), std::move(ut));
    };
    // Names the result element after the operation: "score" gives "scoreReturn", the name under
    // which the retur function further down asks for it.
    auto retur = [](const char *navn, const char *type) {
        return QList<SoapElement>{SoapElement(L(navn) + L("Return"), L(type))};
    };
    QList<SoapElement> alle;
    const char *modeller[] = {
        "DmWSRequest",       "DmWSSingleRequest",     "DmWSScoreRequest",
        "DmWSInformationRequest", "DmWSAdminRequest", "DmWSResponse",
        "DmWSSingleResponse", "DmWSInformationResponse", "DmWSError",
        "DmWSScoreResponse", "DmWSStatus",            "DmWSAnyResponse",
        "DmWSApplicant",     "DmWSAddress",           "DmWSAppInfo",
        "DmWSMemberValue",   "DmWSEiendomsInfo",      "DmWSElement",
        "DmWSDataElement",   "DmWSScoreElement",      "DmWSTotalScoreElement",
        "DmWSPolicyElement", "DmWSAttribute",         "DmWSScoring",
        "DmWSZone",          "DmWSVersion"};
    // The parameters are numbered in table order, from in0 for DmWSRequest to in25 for
    // DmWSVersion, so moving an entry in the table renames parameters.
    int nr = 0;
    for (const char *modell : modeller)
        alle << SoapElement(L("in%1").arg(nr++), L(modell));
    // The methods at the end of the file fill in parameters by the names given here. getStatus
    // declares its result with a third part, "*", and is the one operation whose return element is
    // read as a list.
    s.operations = {
        op("scoreX", {av("request", "DmWSRequest")}, retur("scoreX", "DmWSResponse")),
        op("score",
           {tekst("user"), tekst("passWord"), tekst("userRef"), tekst("requestId"),
            av("applicant", "DmWSApplicant"), tekst("productName")},
           retur("score", "DmWSSingleResponse")),
        op("getScoreInformationById",
           {tekst("user"), tekst("passWord"), tekst("requestId"), tekst("scoreId"),
            av("extended", "boolean")},
           retur("getScoreInformationById", "DmWSResponse")),
        op("updateScoreDecisionById",
           {tekst("user"), tekst("passWord"), tekst("requestId"), tekst("scoreId"),
            tekst("decision"), tekst("decisionCause")},
           retur("updateScoreDecisionById", "DmWSResponse")),
        op("getInformationX", {av("request", "DmWSRequest")},
           retur("getInformationX", "DmWSResponse")),
        op("getInformation",
           {tekst("user"), tekst("passWord"), tekst("userRef"), tekst("requestId"),
            av("applicant", "DmWSApplicant"), tekst("handlerName")},
           retur("getInformation", "DmWSResponse")),
        op("doNotUseThis", alle, {}),
        op("getVersion", {}, retur("getVersion", "DmWSVersion")),
        op("getStatus", {tekst("dmVersion"), tekst("wsVersion")},
           {SoapElement(L("getStatusReturn"), L("DmWSStatus"), L("*"))}),
    };
    return s;
}

// ---------------------------------------------------------------- conversions

void sett(SoapValue &s, const char *navn, const std::optional<QString> &v)
{
    // An unset field adds no member at all, while a set but empty text is still written. nilOm,
    // used for plain parameters, turns an empty text into nil instead.
    if (v)
        s[L(navn)] = *v;
}

SoapValue adresse(const DmWSAddress &a)
{
    SoapValue s = SoapValue::structure(L("DmWSAddress"));
    sett(s, "city", a.city);
    sett(s, "country", a.country);
    sett(s, "houseLetter", a.houseLetter);
    sett(s, "houseNo", a.houseNo);
    sett(s, "houseSubNo", a.houseSubNo);
    sett(s, "street", a.street);
    sett(s, "zipCode", a.zipCode);
    return s;
}

// Reads one text. An absent member and a nil one both give an unset value, so the two cannot be
// told apart afterwards.
std::optional<QString> les(const SoapValue &s, const char *navn)
{
    const SoapValue &m = s.member(L(navn));
    if (!m.isAssigned() || m.isNil())
        return std::nullopt;
    return m.toString();
}

DmWSAddress adresseFra(const SoapValue &s)
{
    DmWSAddress a;
    a.city = les(s, "city");
    a.country = les(s, "country");
    a.houseLetter = les(s, "houseLetter");
    a.houseNo = les(s, "houseNo");
    a.houseSubNo = les(s, "houseSubNo");
    a.street = les(s, "street");
    a.zipCode = les(s, "zipCode");
    return a;
}

// The fields of an applicant in an answer that the system reads (its texts).
DmWSApplicant soekerFra(const SoapValue &s)
{
    DmWSApplicant a;
    // Tested first, so that an absent address leaves the field unset rather than set to a record
    // with nothing in it.
    if (s.has(L("address")))
        a.address = adresseFra(s.member(L("address")));
    if (s.has(L("address2")))
        a.address2 = adresseFra(s.member(L("address2")));
    if (s.has(L("applicantNo")))
        a.applicantNo = s.member(L("applicantNo")).toInt();
    a.email = les(s, "email");
    a.extClientNr = les(s, "extClientNr");
    a.firstName = les(s, "firstName");
    a.lastName = les(s, "lastName");
    a.name_ = les(s, "name");
    a.nationality = les(s, "nationality");
    a.ssn = les(s, "ssn");
    a.type_ = les(s, "type");
    return a;
}

// A list read from an answer: one item alone may read as the item itself.
QList<SoapValue> elementer(const SoapValue &v)
{
    if (v.kind() == SoapValue::Kind::List)
        return v.items();
    // A lone structure is wrapped as a list of one. Anything else, such as nil, falls through to
    // an empty list, so callers can loop without a test.
    if (v.kind() == SoapValue::Kind::Struct)
        return {v};
    return {};
}

// As les, for a whole number: an absent or nil member stays unset and is not read as 0.
std::optional<int> heltall(const SoapValue &s, const char *navn)
{
    const SoapValue &m = s.member(L(navn));
    if (!m.isAssigned() || m.isNil())
        return std::nullopt;
    return m.toInt();
}

// As les, for a truth value: absence stays apart from false.
std::optional<bool> sannhet(const SoapValue &s, const char *navn)
{
    const SoapValue &m = s.member(L(navn));
    if (!m.isAssigned() || m.isNil())
        return std::nullopt;
    return m.toBool();
}

// The type name that came with the value wins, and grunntype is used when there is none. A
// DmWSPolicyElement in a list of elements thus keeps its own name.
QString typeAv(const SoapValue &v, const char *grunntype)
{
    return v.typeName().isEmpty() ? L(grunntype) : v.typeName();
}

// Reads an element and, by recursion, the elements under it. The fields of the subtypes are read
// whatever Type says; those the element lacks stay unset.
DmWSElement elementFra(const SoapValue &s)
{
    DmWSElement e;
    e.Type = typeAv(s, "DmWSElement");
    if (s.has(L("attributes"))) {
        // Set before the loop, so a member that is there but has no items is kept as an empty list
        // and not as an unset one.
        e.attributes = QList<DmWSAttribute>();
        for (const SoapValue &a : elementer(s.member(L("attributes"))))
            e.attributes->append({les(a, "name"), les(a, "text")});
    }
    if (s.has(L("elements"))) {
        e.elements = QList<DmWSElement>();
        for (const SoapValue &c : elementer(s.member(L("elements"))))
            e.elements->append(elementFra(c));
    }
    e.name_ = les(s, "name");
    e.type_ = les(s, "type");
    e.val = les(s, "val");
    e.result = les(s, "result");
    e.points = les(s, "points");
    e.zone = les(s, "zone");
    e.key = les(s, "key");
    e.level = heltall(s, "level");
    return e;
}

// The reverse of elementFra, used for the addInfo of a request. Type decides which subtype fields
// are written, so a points value on a DmWSPolicyElement, for example, is left out.
SoapValue tilElement(const DmWSElement &e)
{
    SoapValue s = SoapValue::structure(e.Type);
    if (e.attributes) {
        SoapValue l = SoapValue::list();
        for (const DmWSAttribute &a : *e.attributes) {
            SoapValue v = SoapValue::structure(L("DmWSAttribute"));
            sett(v, "name", a.name_);
            sett(v, "text", a.text);
            l.append(v);
        }
        s[L("attributes")] = l;
    }
    if (e.elements) {
        SoapValue l = SoapValue::list();
        for (const DmWSElement &c : *e.elements)
            l.append(tilElement(c));
        s[L("elements")] = l;
    }
    sett(s, "name", e.name_);
    sett(s, "type", e.type_);
    sett(s, "val", e.val);
    // Of the subtype fields, DmWSDataElement and DmWSScoreElement send the result alone,
    // DmWSTotalScoreElement sends result, points and zone, DmWSPolicyElement sends result, zone,
    // key and level, and a plain DmWSElement sends none.
    const bool policy = e.Type == QLatin1String("DmWSPolicyElement");
    if (e.Type != QLatin1String("DmWSElement"))
        sett(s, "result", e.result);
    if (e.Type == QLatin1String("DmWSTotalScoreElement"))
        sett(s, "points", e.points);
    if (policy || e.Type == QLatin1String("DmWSTotalScoreElement"))
        sett(s, "zone", e.zone);
    if (policy) {
        sett(s, "key", e.key);
        if (e.level)
            s[L("level")] = *e.level;
    }
    return s;
}

// Gives an empty list for an absent member, so scoringFra asks has first to keep absent lists
// unset.
QList<DmWSElement> elementListe(const SoapValue &s, const char *navn)
{
    QList<DmWSElement> l;
    for (const SoapValue &e : elementer(s.member(L(navn))))
        l.append(elementFra(e));
    return l;
}

// Reads one scoring with its element lists and zones. The element lists share elementFra, and Type
// in each element tells its kind.
DmWSScoring scoringFra(const SoapValue &s)
{
    DmWSScoring r;
    r.basePoints = les(s, "basePoints");
    if (s.has(L("dataElements")))
        r.dataElements = elementListe(s, "dataElements");
    r.linear = sannhet(s, "linear");
    r.name_ = les(s, "name");
    if (s.has(L("policyElements")))
        r.policyElements = elementListe(s, "policyElements");
    r.result = les(s, "result");
    r.scoreDate = les(s, "scoreDate");
    if (s.has(L("scoreElements")))
        r.scoreElements = elementListe(s, "scoreElements");
    if (s.has(L("totalScoreElements")))
        r.totalScoreElements = elementListe(s, "totalScoreElements");
    r.zone = les(s, "zone");
    r.zoneModelId = les(s, "zoneModelId");
    if (s.has(L("zones"))) {
        r.zones = QList<DmWSZone>();
        for (const SoapValue &z : elementer(s.member(L("zones")))) {
            DmWSZone zone;
            // Read as a double and narrowed to match the declared float, so a border of 0.1 no
            // longer equals the double 0.1 in a comparison.
            if (z.has(L("borderValue")))
                zone.borderValue = float(z.member(L("borderValue")).toDouble());
            zone.result = les(z, "result");
            zone.zone = les(z, "zone");
            zone.zoneNo = heltall(z, "zoneNo");
            r.zones->append(zone);
        }
    }
    return r;
}

// Declared ahead because responseFromSoap calls it; the body is in a later unnamed namespace
// block, which is the same namespace within this file.
DmWSSingleResponse enkeltsvarFra(const SoapValue &i);

} // namespace

// Turns a request into a structure, and each single request within it too. An unset list is left
// out, while a set list without entries is sent as an empty list.
SoapValue DecisionMakerWebServices3::toSoap(const DmWSRequest &r)
{
    SoapValue s = SoapValue::structure(L("DmWSRequest"));
    sett(s, "customerId", r.customerId);
    sett(s, "passWord", r.passWord);
    if (r.requests) {
        SoapValue l = SoapValue::list();
        for (const DmWSSingleRequest &q : *r.requests) {
            // The structure takes the subtype's name, since the list is declared with the base
            // type DmWSSingleRequest; the same name selects the fields further down.
            SoapValue v = SoapValue::structure(q.Type);
            if (q.addInfo) {
                SoapValue a = SoapValue::list();
                for (const DmWSElement &e : *q.addInfo)
                    a.append(tilElement(e));
                v[L("addInfo")] = a;
            }
            if (q.applicants) {
                SoapValue a = SoapValue::list();
                for (const DmWSApplicant &x : *q.applicants)
                    a.append(toSoap(x));
                v[L("applicants")] = a;
            }
            sett(v, "requestId", q.requestId);
            // The shared fields are done, and those of the exact type follow. A productName set on
            // a DmWSInformationRequest is therefore not sent, and a type with none of these names
            // sends the shared fields alone.
            if (q.Type == QLatin1String("DmWSScoreRequest")) {
                sett(v, "comment", q.comment);
                // The test is for presence, so an extended of false is still sent.
                if (q.extended)
                    v[L("extended")] = *q.extended;
                sett(v, "productName", q.productName);
                sett(v, "scoreGroupName", q.scoreGroupName);
            } else if (q.Type == QLatin1String("DmWSInformationRequest")) {
                sett(v, "informationHandler", q.informationHandler);
            } else if (q.Type == QLatin1String("DmWSAdminRequest")) {
                sett(v, "action", q.action);
            }
            l.append(v);
        }
        s[L("requests")] = l;
    }
    sett(s, "user", r.user);
    sett(s, "userRef", r.userRef);
    return s;
}

// Turns an applicant into a structure, both for the applicants of a request and for the applicant
// parameter of score and getInformation. A nested record that is unset leaves its member out.
SoapValue DecisionMakerWebServices3::toSoap(const DmWSApplicant &a)
{
    SoapValue s = SoapValue::structure(L("DmWSApplicant"));
    if (a.address)
        s[L("address")] = adresse(*a.address);
    if (a.address2)
        s[L("address2")] = adresse(*a.address2);
    if (a.appInfo) {
        SoapValue i = SoapValue::structure(L("DmWSAppInfo"));
        if (a.appInfo->memberValues) {
            SoapValue l = SoapValue::list();
            for (const DmWSMemberValue &mv : *a.appInfo->memberValues) {
                SoapValue v = SoapValue::structure(L("DmWSMemberValue"));
                sett(v, "name", mv.name_);
                if (mv.set_)
                    v[L("set")] = *mv.set_;
                sett(v, "val", mv.val);
                l.append(v);
            }
            i[L("memberValues")] = l;
        }
        sett(i, "name", a.appInfo->name_);
        s[L("appInfo")] = i;
    }
    // An applicant number of 0 is sent; only an unset one is left out.
    if (a.applicantNo)
        s[L("applicantNo")] = *a.applicantNo;
    if (a.eiendomsInfo) {
        SoapValue e = SoapValue::structure(L("DmWSEiendomsInfo"));
        if (a.eiendomsInfo->address)
            e[L("address")] = adresse(*a.eiendomsInfo->address);
        sett(e, "areal", a.eiendomsInfo->areal);
        sett(e, "bruksnr", a.eiendomsInfo->bruksnr);
        sett(e, "festenr", a.eiendomsInfo->festenr);
        sett(e, "gardsnr", a.eiendomsInfo->gardsnr);
        sett(e, "kommunenr", a.eiendomsInfo->kommunenr);
        sett(e, "seksjonsnr", a.eiendomsInfo->seksjonsnr);
        s[L("eiendomsInfo")] = e;
    }
    sett(s, "email", a.email);
    sett(s, "extClientNr", a.extClientNr);
    sett(s, "firstName", a.firstName);
    sett(s, "lastName", a.lastName);
    sett(s, "name", a.name_);
    sett(s, "nationality", a.nationality);
    sett(s, "ssn", a.ssn);
    sett(s, "type", a.type_);
    return s;
}

// Reads an answer of the list kind. responses stays unset when the member is absent or nil, while
// a list with no entries gives a set, empty one, so a caller must test responses before looping
// over it.
DmWSResponse DecisionMakerWebServices3::responseFromSoap(const SoapValue &v)
{
    DmWSResponse r;
    r.userRef = les(v, "userRef");
    const SoapValue &liste = v.member(L("responses"));
    if (!liste.isAssigned() || liste.isNil())
        return r;
    r.responses = QList<DmWSSingleResponse>();
    for (const SoapValue &i : elementer(liste))
        r.responses->append(enkeltsvarFra(i));
    return r;
}

namespace {

// Reads one answer into a record that has the fields of the different subtypes side by side. What
// the answer lacks stays unset, so Type and the set fields tell what came.
DmWSSingleResponse enkeltsvarFra(const SoapValue &i)
{
    DmWSSingleResponse e;
    e.Type = i.typeName().isEmpty() ? L("DmWSSingleResponse") : i.typeName();
    if (i.has(L("applicants"))) {
        e.applicants = QList<DmWSApplicant>();
        for (const SoapValue &a : elementer(i.member(L("applicants"))))
            e.applicants->append(soekerFra(a));
    }
    e.user = les(i, "user");
    e.responseId = les(i, "responseId");
    e.informationResult = les(i, "informationResult");
    e.detailedMessage = les(i, "detailedMessage");
    e.errorCode = les(i, "errorCode");
    e.errorMeasure = les(i, "errorMeasure");
    e.errorMessage = les(i, "errorMessage");
    e.productName = les(i, "productName");
    e.time = les(i, "time");
    e.name_ = les(i, "name");
    e.status = les(i, "status");
    // A subtype named under a namespace other than the model's reads as the base;
    // its fields still tell which it is.
    if (e.Type == QLatin1String("DmWSSingleResponse")) {
        // These tests need the fields read above. informationResult is asked about first, so an
        // answer with both is information. One with only an errorCode becomes DmWSError; one with
        // neither keeps the base name, which getStatus relies on.
        if (e.informationResult)
            e.Type = L("DmWSInformationResponse");
        else if (e.errorMessage || e.errorCode)
            e.Type = L("DmWSError");
    }
    e.comment = les(i, "comment");
    e.created = les(i, "created");
    e.finalResult = les(i, "finalResult");
    e.overruleComment = les(i, "overruleComment");
    e.overruled = les(i, "overruled");
    e.overruledBy = les(i, "overruledBy");
    e.overruledDate = les(i, "overruledDate");
    e.points = les(i, "points");
    e.result = les(i, "result");
    e.scoreGroupName = les(i, "scoreGroupName");
    e.scoreId = les(i, "scoreId");
    if (i.has(L("scorings"))) {
        e.scorings = QList<DmWSScoring>();
        for (const SoapValue &sc : elementer(i.member(L("scorings"))))
            e.scorings->append(scoringFra(sc));
    }
    e.xml = les(i, "xml");
    e.zone = les(i, "zone");
    e.response = les(i, "response");
    return e;
}

} // namespace

// Built at the first call and then shared by the instances. The language runs the initialiser once
// even when threads meet here, and the reference stays valid until the program ends.
const SoapService &DecisionMakerWebServices3::Beskrivelse()
{
    static const SoapService s = lagBeskrivelse();
    return s;
}

// Joins the shared description to the address and HTTP client of one instance, and supplies the
// soap object, hemmelig and resultat used below.
struct DecisionMakerWebServices3::Private : TSoapTjeneste
{
    Private(const QString &url, platform::net::HttpClient &http)
        : TSoapTjeneste(Beskrivelse(), url, http)
    {
    }
};

DecisionMakerWebServices3::DecisionMakerWebServices3(const QString &url,
                                                     platform::net::HttpClient &http)
    : d(std::make_unique<Private>(url, http))
{
}

// Defined here, where Private is complete; unique_ptr cannot delete a type that is only declared.
DecisionMakerWebServices3::~DecisionMakerWebServices3() = default;

// Runs an operation by name and gives back the whole answer. It goes past retur, so neither the
// password step nor the pick of the "Return" element takes place.
SoapValue DecisionMakerWebServices3::call(const QString &operation, const SoapValue &parameters)
{
    return d->soap.call(operation, parameters);
}

namespace {

// The parameter stays present in the call as an explicit nil, where sett would leave an unset
// field out.
SoapValue nilOm(const QString &t)
{
    return t.isEmpty() ? SoapValue::nil() : SoapValue(t);
}

// Calls an operation, the password kept out of the log, and gives its "<op>Return"
// element, or none when the service answered without one or with nil.
std::optional<SoapValue> retur(TSoapTjeneste &tjeneste, const char *op, const SoapValue &p,
                               const QString &passord)
{
    // The password has to be registered before the call that could log it.
    tjeneste.hemmelig(passord);
    // The suffix is joined to the operation name, so "scoreX" is answered under "scoreXReturn".
    return tjeneste.resultat(L(op), p, L("Return"));
}

// Keeps a missing result apart from one without responses: the first gives nullopt, the second a
// record whose list is unset or empty.
std::optional<DmWSResponse> svarAv(const std::optional<SoapValue> &r)
{
    if (!r)
        return std::nullopt;
    return DecisionMakerWebServices3::responseFromSoap(*r);
}

// The sign-in members every operation of the kind starts with.
SoapValue innlogget(const QString &user, const QString &passWord)
{
    // Both are sent as given, so an empty user or password goes out as empty text and not as nil.
    SoapValue p = SoapValue::structure();
    p[L("user")] = user;
    p[L("passWord")] = passWord;
    return p;
}

} // namespace

// Empty userRef, requestId and handlerName go as nil, while unset fields of the applicant are left
// out, so both forms of absence occur in one call.
std::optional<DmWSResponse>
DecisionMakerWebServices3::getInformation(const QString &user, const QString &passWord,
                                          const QString &userRef, const QString &requestId,
                                          const DmWSApplicant &applicant,
                                          const QString &handlerName)
{
    SoapValue p = innlogget(user, passWord);
    p[L("userRef")] = nilOm(userRef);
    p[L("requestId")] = nilOm(requestId);
    p[L("applicant")] = toSoap(applicant);
    p[L("handlerName")] = nilOm(handlerName);
    return svarAv(retur(*d, "getInformation", p, passWord));
}

// Here the sign-in lies inside the request, so the password is taken from there for retur to
// register; an unset one gives an empty text.
std::optional<DmWSResponse> DecisionMakerWebServices3::scoreX(const DmWSRequest &request)
{
    SoapValue p = SoapValue::structure();
    p[L("request")] = toSoap(request);
    return svarAv(retur(*d, "scoreX", p, request.passWord.value_or(QString())));
}

// Gives one answer, not a list: the "scoreReturn" element is itself a DmWSSingleResponse, so it
// goes straight to enkeltsvarFra and not through svarAv.
std::optional<DmWSSingleResponse>
DecisionMakerWebServices3::score(const QString &user, const QString &passWord,
                                 const QString &userRef, const QString &requestId,
                                 const DmWSApplicant &applicant, const QString &productName)
{
    SoapValue p = innlogget(user, passWord);
    p[L("userRef")] = nilOm(userRef);
    p[L("requestId")] = nilOm(requestId);
    p[L("applicant")] = toSoap(applicant);
    p[L("productName")] = nilOm(productName);
    const std::optional<SoapValue> r = retur(*d, "score", p, passWord);
    if (!r)
        return std::nullopt;
    return enkeltsvarFra(*r);
}

// scoreId is sent as it stands, even when empty, while an empty requestId goes as nil. extended is
// sent also when false.
std::optional<DmWSResponse>
DecisionMakerWebServices3::getScoreInformationById(const QString &user, const QString &passWord,
                                                   const QString &requestId,
                                                   const QString &scoreId, bool extended)
{
    SoapValue p = innlogget(user, passWord);
    p[L("requestId")] = nilOm(requestId);
    p[L("scoreId")] = scoreId;
    p[L("extended")] = extended;
    return svarAv(retur(*d, "getScoreInformationById", p, passWord));
}

// An empty decision or decisionCause goes as nil, but scoreId goes unchanged.
std::optional<DmWSResponse> DecisionMakerWebServices3::updateScoreDecisionById(
    const QString &user, const QString &passWord, const QString &requestId,
    const QString &scoreId, const QString &decision, const QString &decisionCause)
{
    SoapValue p = innlogget(user, passWord);
    p[L("requestId")] = nilOm(requestId);
    p[L("scoreId")] = scoreId;
    p[L("decision")] = nilOm(decision);
    p[L("decisionCause")] = nilOm(decisionCause);
    return svarAv(retur(*d, "updateScoreDecisionById", p, passWord));
}

// Takes the same request record as scoreX and differs in the operation alone.
std::optional<DmWSResponse> DecisionMakerWebServices3::getInformationX(const DmWSRequest &request)
{
    SoapValue p = SoapValue::structure();
    p[L("request")] = toSoap(request);
    return svarAv(retur(*d, "getInformationX", p, request.passWord.value_or(QString())));
}

// Sends no sign-in, so the structure is empty and retur gets an empty password. nullopt means no
// result; a result may still have either version unset.
std::optional<DmWSVersion> DecisionMakerWebServices3::getVersion()
{
    const std::optional<SoapValue> r =
        retur(*d, "getVersion", SoapValue::structure(), QString());
    if (!r)
        return std::nullopt;
    return DmWSVersion{les(*r, "dmVersion"), les(*r, "wsVersion")};
}

// Sends no sign-in and picks the items out of the whole answer itself. An answer without
// getStatusReturn gives an empty list, so a missing result and a result without items look alike
// to the caller.
QList<DmWSSingleResponse> DecisionMakerWebServices3::getStatus(const QString &dmVersion,
                                                               const QString &wsVersion)
{
    SoapValue p = SoapValue::structure();
    p[L("dmVersion")] = nilOm(dmVersion);
    p[L("wsVersion")] = nilOm(wsVersion);
    const SoapValue svar = d->soap.call(L("getStatus"), p);
    QList<DmWSSingleResponse> l;
    for (const SoapValue &i : elementer(svar.member(L("getStatusReturn")))) {
        DmWSSingleResponse e = enkeltsvarFra(i);
        // Only an entry with the base name is renamed. One that enkeltsvarFra has already called
        // DmWSError, because it had an errorCode, keeps that name, as does an entry the service
        // named itself.
        if (e.Type == QLatin1String("DmWSSingleResponse"))
            e.Type = L("DmWSStatus");
        l.append(e);
    }
    return l;
}
