/*
 * Parses a formula into a tree of nodes once, when an Expression is constructed, and then walks
 * that tree for each evaluation. Parser descends one method per precedence level, from OR down to
 * single operands, and resolves field names as it goes, so bad input raises an Error before a
 * value is computed. Aggregate nodes stay in the tree but are also listed by plain pointer in
 * m_aggregates; accumulate() feeds them one row at a time and evaluate() reads the running result.
 * A caller therefore resets at the start of a group, accumulates once per row and evaluates
 * afterwards.
 */
#include "expression.h"

#include "platform/clock.h"
#include "platform/data/field.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace platform::report {

// Nodes own their operands through unique_ptr, so an address stays valid while subtrees are moved
// during parsing. The aggregate list relies on that.
struct Expression::Node
{
    enum Kind { Literal, FieldValue, Unary, Binary, Call, Aggregate } kind = Literal;
    QVariant value;
    // For a field this holds the name as written, with "DATASET." in front when one was given.
    QString op; // operator or function name (upper case)
    FieldRef ref;
    std::vector<std::unique_ptr<Node>> args;
    // Aggregate state
    double sum = 0;
    // Rows that contributed: those with a non-null argument, or every accumulated row when COUNT
    // has no argument.
    qint64 count = 0;
    // Invalid until the first non-null value arrives, which is also what MIN and MAX yield for an
    // empty group.
    QVariant min, max;
};

namespace {

// Decides by stored type, not by content: the text '5' is no number, so '5' + 3 joins to "53".
// Booleans are left out as well.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Separates exact 64-bit arithmetic from floating point in arithmetic(), ABS and unary minus.
bool isInteger(const QVariant &v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Turns a value of whatever type into a condition. Null is false, a number is true unless zero,
// and other values are true when their text is not empty, so the text '0' counts as true.
bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    return !v.toString().isEmpty();
}

// Returns a negative, zero or positive number. Numbers compare as doubles, a date on the left
// selects date comparison, and other pairs compare as text without regard to case, so 'abc' =
// 'ABC' holds. Null reads as empty text there and equals ''.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// The names that may be called. A new one also needs a range in checkArity(), where an unlisted
// name gets 0 to 0 arguments, and a branch in call(), which otherwise yields null.
const QStringList &functions()
{
    static const QStringList f = {"IF",     "UPPER",    "LOWER", "TRIM", "STR",
                                  "FORMAT", "ROUND",    "ABS",   "LEN",  "COPY",
                                  "ISNULL", "COALESCE", "DATE",  "NOW",  "INT"};
    return f;
}

// Kept apart from functions() because these become Aggregate nodes, which read accumulated state
// instead of computing from their arguments when evaluated.
const QStringList &aggregates()
{
    static const QStringList a = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
    return a;
}

// Recursive descent over a copy of the text. The resolver and the aggregate list are held by
// reference and must outlive the parser.
class Parser
{
public:
    Parser(const QString &text, const FieldResolver &resolver,
           std::vector<Expression::Node *> &aggs)
        : m_s(text), m_resolver(resolver), m_aggs(aggs)
    {}

    // Text left over after a complete expression is an error, so "1 2" is refused instead of being
    // read as 1.
    std::unique_ptr<Expression::Node> parse()
    {
        skip();
        if (m_pos >= m_s.size())
            fail(QStringLiteral("uttrykket er tomt"));
        auto n = parseOr();
        skip();
        if (m_pos < m_s.size())
            fail(QStringLiteral("uventet tegn «%1»").arg(m_s.mid(m_pos, 1)));
        return n;
    }

    // Public because the Expression constructor reports its own check with the same wording.
    [[noreturn]] void fail(const QString &why) const
    {
        throw Error(
            QStringLiteral("Uttrykket «%1» i rapporten kan ikke brukes: %2.").arg(m_s, why));
    }

private:
    using NodeP = std::unique_ptr<Expression::Node>;

    void skip()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    bool peekChar(QChar c)
    {
        skip();
        return m_pos < m_s.size() && m_s.at(m_pos) == c;
    }
    // Matches a plain prefix, which makes the order of attempts matter wherever one operator
    // begins another.
    bool eat(const QString &tok)
    {
        skip();
        if (m_s.mid(m_pos, tok.size()) == tok) {
            m_pos += tok.size();
            return true;
        }
        return false;
    }
    // Reads a whole word before comparing, so a name such as ORDERS is not taken for OR. On a
    // mismatch the position goes back, leaving the word for another rule.
    bool eatWord(const QString &word)
    {
        skip();
        const qsizetype save = m_pos;
        const QString w = ident();
        if (w.compare(word, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = save;
        return false;
    }
    // Returns an empty string without moving when the word starts with a digit, which keeps
    // numbers out of names. Letters are judged by Unicode, so names may hold æ, ø and å.
    QString ident()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && (m_s.at(m_pos).isLetterOrNumber() || m_s.at(m_pos) == '_'))
            ++m_pos;
        if (start < m_pos && m_s.at(start).isDigit()) {
            m_pos = start;
            return {};
        }
        return m_s.mid(start, m_pos - start);
    }
    static NodeP binary(const QString &op, NodeP a, NodeP b)
    {
        auto n = std::make_unique<Expression::Node>();
        n->kind = Expression::Node::Binary;
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // Lowest precedence. The loop builds to the left: "a OR b OR c" becomes (a OR b) OR c, and
    // since AND is parsed one level down, "a OR b AND c" means a OR (b AND c).
    NodeP parseOr()
    {
        auto a = parseAnd();
        while (eatWord(QStringLiteral("OR")))
            a = binary(QStringLiteral("OR"), std::move(a), parseAnd());
        return a;
    }
    NodeP parseAnd()
    {
        auto a = parseNot();
        while (eatWord(QStringLiteral("AND")))
            a = binary(QStringLiteral("AND"), std::move(a), parseNot());
        return a;
    }
    // Sits above comparison, so "NOT a = b" negates the whole comparison.
    NodeP parseNot()
    {
        if (eatWord(QStringLiteral("NOT"))) {
            auto n = std::make_unique<Expression::Node>();
            n->kind = Expression::Node::Unary;
            n->op = QStringLiteral("NOT");
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    // Takes at most one comparison: "1 < 2 < 3" stops at the second sign and parse() refuses it.
    // Parentheses are needed to compare a comparison.
    NodeP parseCompare()
    {
        auto a = parseAdd();
        // The two-character operators come first; otherwise "<=" would be read as "<" followed by
        // a stray "=".
        static const QStringList ops = {"<>", "<=", ">=", "=", "<", ">"};
        for (const QString &op : ops)
            if (eat(op))
                return binary(op, std::move(a), parseAdd());
        return a;
    }
    // Joining with & has the same rank as + and -, going left to right: 1 + 2 & 3 adds first and
    // gives the text "33".
    NodeP parseAdd()
    {
        auto a = parseMul();
        for (;;) {
            if (eat(QStringLiteral("+")))
                a = binary(QStringLiteral("+"), std::move(a), parseMul());
            else if (eat(QStringLiteral("-")))
                a = binary(QStringLiteral("-"), std::move(a), parseMul());
            else if (eat(QStringLiteral("&")))
                a = binary(QStringLiteral("&"), std::move(a), parseMul());
            else
                return a;
        }
    }
    NodeP parseMul()
    {
        auto a = parseUnary();
        for (;;) {
            if (eat(QStringLiteral("*")))
                a = binary(QStringLiteral("*"), std::move(a), parseUnary());
            else if (eat(QStringLiteral("/")))
                a = binary(QStringLiteral("/"), std::move(a), parseUnary());
            else
                return a;
        }
    }
    // Binds tighter than * and /, and recurses so that repeated signs such as "--1" parse.
    NodeP parseUnary()
    {
        if (eat(QStringLiteral("-"))) {
            auto n = std::make_unique<Expression::Node>();
            n->kind = Expression::Node::Unary;
            n->op = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }
    // Reads one operand: a parenthesis, a quoted text, a number, TRUE or FALSE, a call or a field.
    // Parentheses leave no node of their own, since the inner tree is returned directly.
    NodeP parsePrimary()
    {
        skip();
        if (m_pos >= m_s.size())
            fail(QStringLiteral("uttrykket slutter for tidlig"));
        const QChar c = m_s.at(m_pos);
        auto n = std::make_unique<Expression::Node>();
        if (c == '(') {
            ++m_pos;
            auto inner = parseOr();
            if (!eat(QStringLiteral(")")))
                fail(QStringLiteral("mangler «)»"));
            return inner;
        }
        if (c == '\'' || c == '"') {
            ++m_pos;
            QString lit;
            for (;;) {
                if (m_pos >= m_s.size())
                    fail(QStringLiteral("teksten mangler avsluttende anførselstegn"));
                if (m_s.at(m_pos) == c) {
                    // A doubled quote stands for one quote character inside the text: 'it''s'
                    // gives it's. The other quote type needs no doubling.
                    if (m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == c) {
                        lit += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                lit += m_s.at(m_pos++);
            }
            n->value = lit;
            return n;
        }
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            // Collects digits and points greedily and leaves the judgement to the conversion, so
            // "1.2.3" is reported as an invalid number, as is a whole number beyond 64 bits.
            while (m_pos < m_s.size() && (m_s.at(m_pos).isDigit() || m_s.at(m_pos) == '.'))
                ++m_pos;
            const QString num = m_s.mid(start, m_pos - start);
            bool ok = false;
            // The decimal point decides the type: 2 is an integer and 2.0 a double, which later
            // selects the kind of arithmetic.
            if (num.contains('.'))
                n->value = num.toDouble(&ok);
            else
                n->value = num.toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("ugyldig tall «%1»").arg(num));
            return n;
        }
        const QString name = ident();
        if (name.isEmpty())
            fail(QStringLiteral("uventet tegn «%1»").arg(c));
        const QString upper = name.toUpper();
        if (upper == "TRUE" || upper == "FALSE") {
            n->value = upper == "TRUE";
            return n;
        }
        // A following parenthesis, even after spaces, makes the name a call; otherwise it is a
        // field. A field may thus share its name with a function.
        if (peekChar('(')) {
            ++m_pos;
            const bool agg = aggregates().contains(upper);
            if (!agg && !functions().contains(upper))
                fail(QStringLiteral("funksjonen «%1» er ikke tillatt").arg(name));
            n->kind = agg ? Expression::Node::Aggregate : Expression::Node::Call;
            n->op = upper;
            if (!eat(QStringLiteral(")"))) {
                do
                    n->args.push_back(parseOr());
                while (eat(QStringLiteral(",")));
                if (!eat(QStringLiteral(")")))
                    fail(QStringLiteral("mangler «)»"));
            }
            checkArity(*n);
            // The list borrows the pointer; ownership passes to the tree through the returned
            // node.
            if (agg)
                m_aggs.push_back(n.get());
            return n;
        }
        QString dataset, field = name;
        if (peekChar('.')) {
            ++m_pos;
            skip();
            dataset = name;
            field = ident();
            if (field.isEmpty())
                fail(QStringLiteral("mangler feltnavn etter «%1.»").arg(name));
        }
        n->kind = Expression::Node::FieldValue;
        n->op = dataset.isEmpty() ? field : dataset + '.' + field;
        // Resolving during parsing makes an unknown field fail at construction, provided the
        // resolver throws Error. The message is wrapped so that it names the expression too.
        try {
            n->ref = m_resolver(dataset, field);
        } catch (const Error &e) {
            fail(e.message());
        }
        return n;
    }
    // Runs before a call node is used, which lets call() index its arguments without checking.
    // Both bounds are inclusive.
    void checkArity(const Expression::Node &n) const
    {
        const int a = int(n.args.size());
        static const QHash<QString, QPair<int, int>> arity = {
            {"IF", {3, 3}},    {"UPPER", {1, 1}},  {"LOWER", {1, 1}},  {"TRIM", {1, 1}},
            {"STR", {1, 1}},   {"FORMAT", {2, 2}}, {"ROUND", {1, 2}},  {"ABS", {1, 1}},
            {"LEN", {1, 1}},   {"COPY", {2, 3}},   {"ISNULL", {2, 2}}, {"COALESCE", {1, 9}},
            {"DATE", {0, 0}},  {"NOW", {0, 0}},    {"INT", {1, 1}},    {"SUM", {1, 1}},
            {"COUNT", {0, 1}}, {"MIN", {1, 1}},    {"MAX", {1, 1}},    {"AVG", {1, 1}}};
        const auto r = arity.value(n.op);
        if (a < r.first || a > r.second)
            fail(QStringLiteral("feil antall argumenter til %1").arg(n.op));
    }

    QString m_s;
    qsizetype m_pos = 0;
    const FieldResolver &m_resolver;
    std::vector<Expression::Node *> &m_aggs;
};

QVariant eval(const Expression::Node &n, const ExpressionContext &ctx);

// Joins or calculates. Null makes a calculation null but adds nothing to a text: 5 + null is null,
// while 'a' + null is "a".
QVariant arithmetic(const QString &op, const QVariant &a, const QVariant &b)
{
    if (op == "&" || (op == "+" && (!isNumber(a) || !isNumber(b)) &&
                      (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)))
        return a.toString() + b.toString();
    if (a.isNull() || b.isNull())
        return QVariant();
    // Division leaves the integer path, so 7 / 2 is 3.5, and a zero divisor gives null instead of
    // an infinite value.
    if (op == "/") {
        if (b.toDouble() == 0)
            return QVariant();
        return a.toDouble() / b.toDouble();
    }
    if (isInteger(a) && isInteger(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return op == "+" ? x + y : (op == "-" ? x - y : x * y);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return op == "+" ? x + y : (op == "-" ? x - y : x * y);
}

// Arguments are evaluated when a branch asks for them. IF computes just the chosen side, so IF(X =
// 0, 0, Y / X) skips the division when X is zero.
QVariant call(const Expression::Node &n, const ExpressionContext &ctx)
{
    auto arg = [&](int i) { return eval(*n.args.at(size_t(i)), ctx); };
    const QString &f = n.op;
    if (f == "IF")
        return truthy(arg(0)) ? arg(1) : arg(2);
    if (f == "UPPER")
        return arg(0).toString().toUpper();
    if (f == "LOWER")
        return arg(0).toString().toLower();
    if (f == "TRIM")
        return arg(0).toString().trimmed();
    if (f == "STR")
        return formatValue(arg(0), QString());
    if (f == "FORMAT")
        return formatValue(arg(0), arg(1).toString());
    if (f == "ROUND") {
        const QVariant v = arg(0);
        if (v.isNull())
            return v;
        const int d = n.args.size() > 1 ? arg(1).toInt() : 0;
        // Negative digits round to the left of the point: ROUND(1234, -2) scales to 12.34, rounds
        // to 12 and scales back to 1200. Halves go away from zero, so -2.5 becomes -3.
        const double p = std::pow(10.0, d);
        return std::round(v.toDouble() * p) / p;
    }
    if (f == "ABS") {
        const QVariant v = arg(0);
        if (isInteger(v))
            return qAbs(v.toLongLong());
        return v.isNull() ? v : QVariant(std::fabs(v.toDouble()));
    }
    // Cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
    if (f == "INT") {
        const QVariant v = arg(0);
        return v.isNull() ? v : QVariant(qint64(std::trunc(v.toDouble())));
    }
    if (f == "LEN")
        return qint64(arg(0).toString().size());
    // Positions count from 1: COPY('Report', 2, 3) gives "epo". A start below 1 is read as 1, a
    // negative length as 0, and without a length the rest of the text follows.
    if (f == "COPY") {
        const QString s = arg(0).toString();
        const int start = qMax(1, arg(1).toInt());
        return n.args.size() > 2 ? s.mid(start - 1, qMax(0, arg(2).toInt())) : s.mid(start - 1);
    }
    // Both return the first argument that is neither null nor empty text, so ISNULL(X, 'none')
    // supplies a replacement rather than a yes or no.
    if (f == "ISNULL" || f == "COALESCE") {
        for (size_t i = 0; i < n.args.size(); ++i) {
            const QVariant v = arg(int(i));
            if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                return v;
        }
        return QVariant();
    }
    if (f == "DATE")
        return platform::ShopClock::today();
    if (f == "NOW")
        return platform::ShopClock::now();
    return QVariant();
}

QVariant eval(const Expression::Node &n, const ExpressionContext &ctx)
{
    switch (n.kind) {
    case Expression::Node::Literal:
        return n.value;
    case Expression::Node::FieldValue:
        // A negative column means a live field, in which case the resolver must have set the
        // function.
        return n.ref.detailColumn >= 0 ? ctx.detailValue(n.ref.detailColumn) : n.ref.live();
    case Expression::Node::Unary: {
        const QVariant v = eval(*n.args[0], ctx);
        if (n.op == "NOT")
            return !truthy(v);
        if (v.isNull())
            return v;
        return isInteger(v) ? QVariant(-v.toLongLong()) : QVariant(-v.toDouble());
    }
    case Expression::Node::Binary: {
        // AND and OR stop at the first operand that settles the result and yield a boolean, not
        // the operand itself.
        if (n.op == "AND")
            return truthy(eval(*n.args[0], ctx)) && truthy(eval(*n.args[1], ctx));
        if (n.op == "OR")
            return truthy(eval(*n.args[0], ctx)) || truthy(eval(*n.args[1], ctx));
        const QVariant a = eval(*n.args[0], ctx), b = eval(*n.args[1], ctx);
        if (n.op.size() == 1 && QStringLiteral("+-*/&").contains(n.op))
            return arithmetic(n.op, a, b);
        const int c = compareValues(a, b);
        if (n.op == "=")
            return c == 0;
        if (n.op == "<>")
            return c != 0;
        if (n.op == "<")
            return c < 0;
        if (n.op == ">")
            return c > 0;
        if (n.op == "<=")
            return c <= 0;
        return c >= 0;
    }
    case Expression::Node::Call:
        return call(n, ctx);
    // Reads the state gathered so far without touching the rows. For an empty group COUNT and SUM
    // give 0, while AVG, MIN and MAX give null.
    case Expression::Node::Aggregate:
        if (n.op == "COUNT")
            return n.count;
        if (n.op == "SUM")
            return n.sum;
        if (n.op == "AVG")
            return n.count ? QVariant(n.sum / double(n.count)) : QVariant();
        return n.op == "MIN" ? n.min : n.max;
    }
    return QVariant();
}

} // namespace

// Nesting is checked once the tree is complete: SUM(X) / COUNT() passes, SUM(1 + MAX(X)) is
// refused. The search goes through the whole argument, since the inner aggregate may lie deep
// within it.
Expression::Expression(const QString &text, const FieldResolver &resolver) : m_text(text)
{
    Parser p(text, resolver, m_aggregates);
    m_root = p.parse();
    for (Node *a : m_aggregates)
        for (const auto &arg : a->args) {
            // An aggregate inside an aggregate has no meaning row by row.
            std::function<bool(const Node &)> nested = [&](const Node &x) {
                if (x.kind == Node::Aggregate)
                    return true;
                for (const auto &c : x.args)
                    if (nested(*c))
                        return true;
                return false;
            };
            if (nested(*arg))
                p.fail(QStringLiteral("en sum kan ikke stå inne i en annen"));
        }
}

// Defined here because unique_ptr needs the complete Node type to delete it, and the header merely
// declares it.
Expression::~Expression() = default;

QVariant Expression::evaluate(const ExpressionContext &ctx) const
{
    return eval(*m_root, ctx);
}

bool Expression::hasAggregates() const
{
    return !m_aggregates.empty();
}

// Call once per row, while ctx and the live fields stand on that row. The listed nodes are visited
// directly, so an aggregate in an IF branch that is not chosen still counts.
void Expression::accumulate(const ExpressionContext &ctx)
{
    for (Node *a : m_aggregates) {
        if (a->args.empty()) {
            ++a->count;
            continue;
        }
        const QVariant v = eval(*a->args[0], ctx);
        // Null rows change nothing: the values 4, null and 6 give count 2, sum 10 and average 5.
        if (v.isNull())
            continue;
        ++a->count;
        a->sum += v.toDouble();
        if (!a->min.isValid() || compareValues(v, a->min) < 0)
            a->min = v;
        if (!a->max.isValid() || compareValues(v, a->max) > 0)
            a->max = v;
    }
}

// Clears what accumulate() gathered; without it the next group would continue from the totals of
// the previous one.
void Expression::resetAggregates()
{
    for (Node *a : m_aggregates) {
        a->sum = 0;
        a->count = 0;
        a->min = a->max = QVariant();
    }
}

// Looks at the root alone, so "(PRICE)" qualifies because parentheses leave no node, while
// "-PRICE" does not.
bool Expression::isFieldReference() const
{
    return m_root->kind == Node::FieldValue;
}

} // namespace platform::report
