/*
 * Turns a filter text into a tree of nodes and tests that tree against one record at a time, and
 * holds the value comparison the tree relies on. The constructor runs a parser that first splits
 * the whole text into tokens and then builds the tree by recursive descent, so a malformed text
 * raises an error before any record is tested. After that the tree is only read: matches walks it
 * from the root and asks the caller's resolver for each field value it needs. Comparisons in the
 * tree go through compareValues, which picks number, time or text order from the types of the two
 * values.
 */
#include "filterexpression.h"

#include "platform/errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <vector>

namespace platform {

namespace {

// Booleans count as numbers here, so a true field compares equal to 1, the value the parser stores
// for the word true.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isTemporal(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDateTime || t == QMetaType::QDate;
}

} // namespace

int compareValues(const QVariant &a, const QVariant &b, bool ci, bool *comparable)
{
    if (comparable)
        *comparable = true;
    // A null sorts before every other value, and two nulls give 0. The comparable flag turns false
    // when exactly one side is null.
    if (a.isNull() || b.isNull()) {
        if (comparable)
            *comparable = a.isNull() && b.isNull();
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    }
    // One number is enough to try a numeric comparison, the other side being read as a number if
    // its text allows. The number 9 against the text "10" gives -1, while the two texts "9" and
    // "10" are compared as text and give 1. Text that is no number falls through to the later
    // rules.
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = true, okB = true;
        const double x = isNumeric(a) ? a.toDouble() : a.toString().trimmed().toDouble(&okA);
        const double y = isNumeric(b) ? b.toDouble() : b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A plain date stands for the start of its day, so it equals a date and time at that moment.
    // If either side gives no valid time, both are compared as text.
    if (isTemporal(a) || isTemporal(b)) {
        const QDateTime x =
            a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y =
            b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c =
        QString::compare(a.toString(), b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool sameValue(const QVariant &a, const QVariant &b, bool ci, bool partial)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // A partial match asks whether a begins with b: "Hansen" matches "Han", but not the other way
    // round. A numeric b skips this and must be equal in full, so 12 does not match 1.
    if (partial && !isNumeric(b))
        return a.toString().startsWith(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    bool comparable = false;
    return compareValues(a, b, ci, &comparable) == 0 && comparable;
}

// One node of the parsed tree, which owns its children. Or, And, Like and Compare use both
// children; Not, IsNull and IsNotNull use left alone; Field and Literal are leaves. Only Compare
// fills op.
struct FilterExpression::Node
{
    enum Kind { Or, And, Not, Compare, IsNull, IsNotNull, Like, Field, Literal } kind;
    QString op;
    QString name;
    QVariant value;
    std::unique_ptr<Node> left, right;

    // Meant for the leaves: the parser puts nothing but Field and Literal nodes below a
    // comparison, a like or a null test.
    QVariant eval(const Resolver &r) const
    {
        if (kind == Field)
            return r(name);
        return value;
    }

    bool test(const Resolver &r, bool ci) const
    {
        // Every condition comes out as plain true or false, with no third state for unknown. With
        // a null in field a, "a = 1" is false and "not a = 1" is therefore true. Or and And stop
        // at the left side when it decides, so the resolver may not be asked for the fields on the
        // right.
        switch (kind) {
        case Or:
            return left->test(r, ci) || right->test(r, ci);
        case And:
            return left->test(r, ci) && right->test(r, ci);
        case Not:
            return !left->test(r, ci);
        case IsNull:
            return left->eval(r).isNull();
        case IsNotNull:
            return !left->eval(r).isNull();
        case Like: {
            const QVariant v = left->eval(r);
            if (v.isNull())
                return false;
            // The pattern is rebuilt as a regular expression, character by character, with
            // everything but the two wildcards escaped. The pattern a_c% becomes ^a.c.*$, where
            // the anchors make it cover the whole text rather than a part of it.
            QString pattern;
            for (const QChar ch : right->eval(r).toString()) {
                if (ch == QLatin1Char('%'))
                    pattern += QLatin1String(".*");
                else if (ch == QLatin1Char('_'))
                    pattern += QLatin1Char('.');
                else
                    pattern += QRegularExpression::escape(QString(ch));
            }
            QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                  ci ? QRegularExpression::CaseInsensitiveOption
                                     : QRegularExpression::NoPatternOption);
            return re.match(v.toString()).hasMatch();
        }
        case Compare: {
            const QVariant a = left->eval(r), b = right->eval(r);
            if (a.isNull() || b.isNull())
                return false; // as SQL: a comparison with null is not true
            bool comparable = false;
            const int c = compareValues(a, b, ci, &comparable);
            if (op == QLatin1String("="))
                return c == 0;
            if (op == QLatin1String("<>"))
                return c != 0;
            if (op == QLatin1String("<"))
                return c < 0;
            if (op == QLatin1String(">"))
                return c > 0;
            if (op == QLatin1String("<="))
                return c <= 0;
            // The tokenizer lets through six operators once != is folded into <>, so what remains
            // here is >=.
            return c >= 0;
        }
        case Field:
        case Literal: {
            // An operand standing alone as a condition: null is false, anything else follows the
            // variant's conversion to bool.
            const QVariant v = eval(r);
            return !v.isNull() && v.toBool();
        }
        }
        return false;
    }
};

namespace {

struct Token
{
    enum Kind { Ident, Number, String, Op, LParen, RParen, End } kind;
    QString text;
};

// Works for a single pass: the constructor fills the token list and parse moves m_pos through it
// once. Each level of precedence has its own method, which calls the next tighter one, from or
// through and and not to comparison. Thus "a = 1 or b = 2 and c = 3" groups as a = 1 or (b = 2 and
// c = 3).
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) { tokenize(); }

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto n = parseOr();
        // Tokens left over mean the text went on after a complete expression, as in "a = 1 b", and
        // the whole filter is refused.
        if (peek().kind != Token::End)
            fail();
        return n;
    }

private:
    using NodePtr = std::unique_ptr<FilterExpression::Node>;

    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Ugyldig filter: %1").arg(m_text));
    }

    void tokenize()
    {
        const int n = int(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('(')) {
                m_tokens.push_back({Token::LParen, c});
                ++i;
            } else if (c == QLatin1Char(')')) {
                m_tokens.push_back({Token::RParen, c});
                ++i;
            } else if (c == QLatin1Char('\'')) {
                QString s;
                ++i;
                for (;;) {
                    if (i >= n)
                        fail();
                    if (m_text.at(i) == QLatin1Char('\'')) {
                        // Two quotes in a row inside a text stand for one quote, so 'it''s' gives
                        // it's. A single quote ends the text, and reaching the end of the filter
                        // first is an error.
                        if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    s += m_text.at(i++);
                }
                m_tokens.push_back({Token::String, s});
            } else if (c.isDigit() ||
                       (c == QLatin1Char('-') && i + 1 < n && m_text.at(i + 1).isDigit() &&
                        (m_tokens.empty() || m_tokens.back().kind == Token::Op ||
                         m_tokens.back().kind == Token::LParen))) {
                // A minus belongs to the number only at the start, after an operator or after an
                // opening parenthesis; elsewhere it matches no token and fails. Points are
                // collected without counting, so 1.2.3 becomes one token that parseOperand
                // refuses.
                int j = i + 1;
                while (j < n && (m_text.at(j).isDigit() || m_text.at(j) == QLatin1Char('.')))
                    ++j;
                m_tokens.push_back({Token::Number, m_text.mid(i, j - i)});
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
                if (c == QLatin1Char('[')) {
                    // A bracketed name is taken as it stands, spaces included: in "[Order no] = 3"
                    // the brackets are at 0 and 9, and the eight characters between them become
                    // the name.
                    const int end = int(m_text.indexOf(QLatin1Char(']'), i));
                    if (end < 0)
                        fail();
                    m_tokens.push_back({Token::Ident, m_text.mid(i + 1, end - i - 1)});
                    i = end + 1;
                    continue;
                }
                int j = i + 1;
                while (j < n &&
                       (m_text.at(j).isLetterOrNumber() || m_text.at(j) == QLatin1Char('_')))
                    ++j;
                m_tokens.push_back({Token::Ident, m_text.mid(i, j - i)});
                i = j;
            } else {
                // The two-character operators must come before the single ones, or <= would be
                // read as < followed by a stray =.
                static const char *ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
                bool found = false;
                for (const char *op : ops) {
                    const QLatin1String o(op);
                    if (QStringView(m_text).mid(i).startsWith(o)) {
                        m_tokens.push_back({Token::Op, o == QLatin1String("!=")
                                                           ? QStringLiteral("<>")
                                                           : QString(o)});
                        i += int(o.size());
                        found = true;
                        break;
                    }
                }
                if (!found)
                    fail();
            }
        }
        m_tokens.push_back({Token::End, {}});
    }

    // The closing End token keeps this index valid. Code that may take End, in parseOperand and at
    // a closing parenthesis, fails at once instead of reading on.
    const Token &peek() const { return m_tokens[m_pos]; }
    // Keywords are ordinary Ident tokens, recognised only where the grammar looks for them and in
    // any letter case.
    bool keyword(const char *word) const
    {
        return peek().kind == Token::Ident &&
               peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    Token take() { return m_tokens[m_pos++]; }

    NodePtr make(FilterExpression::Node::Kind k, NodePtr l = {}, NodePtr r = {})
    {
        auto n = std::make_unique<FilterExpression::Node>();
        n->kind = k;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    NodePtr parseOr()
    {
        auto l = parseAnd();
        while (keyword("or")) {
            take();
            // The node built so far becomes the left child, so a chain groups from the left: a or
            // b or c is (a or b) or c.
            l = make(FilterExpression::Node::Or, std::move(l), parseAnd());
        }
        return l;
    }

    NodePtr parseAnd()
    {
        auto l = parseNot();
        while (keyword("and")) {
            take();
            l = make(FilterExpression::Node::And, std::move(l), parseNot());
        }
        return l;
    }

    NodePtr parseNot()
    {
        if (keyword("not")) {
            take();
            return make(FilterExpression::Node::Not, parseNot());
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        if (peek().kind == Token::LParen) {
            take();
            // Parentheses hold a whole condition, not an operand: "(a) = 1" is refused, because
            // the = is left over when the group returns.
            auto n = parseOr();
            if (take().kind != Token::RParen)
                fail();
            return n;
        }
        auto l = parseOperand();
        if (keyword("is")) {
            take();
            bool negated = false;
            if (keyword("not")) {
                take();
                negated = true;
            }
            if (!keyword("null"))
                fail();
            take();
            return make(negated ? FilterExpression::Node::IsNotNull
                                : FilterExpression::Node::IsNull,
                        std::move(l));
        }
        if (keyword("like")) {
            take();
            return make(FilterExpression::Node::Like, std::move(l), parseOperand());
        }
        if (peek().kind == Token::Op) {
            auto n = make(FilterExpression::Node::Compare, std::move(l));
            // The operator has to be taken before parseOperand runs, since both read from the same
            // position.
            n->op = take().text;
            n->right = parseOperand();
            return n;
        }
        return l;
    }

    NodePtr parseOperand()
    {
        const Token t = take();
        auto n = std::make_unique<FilterExpression::Node>();
        switch (t.kind) {
        case Token::Number: {
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            if (!ok)
                fail();
            n->kind = FilterExpression::Node::Literal;
            // Without a decimal point the literal is stored as a whole number, so 5 is a long long
            // and 5.0 a double.
            n->value =
                t.text.contains(QLatin1Char('.')) ? QVariant(d) : QVariant(t.text.toLongLong());
            break;
        }
        case Token::String:
            n->kind = FilterExpression::Node::Literal;
            n->value = t.text;
            break;
        case Token::Ident:
            if (t.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
                // The value stays unset and so reads as null. "a = null" is then false for every
                // record; "a is null" is the test that finds nulls.
                n->kind = FilterExpression::Node::Literal;
            } else if (t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                       t.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->kind = FilterExpression::Node::Literal;
                n->value = t.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            } else {
                n->kind = FilterExpression::Node::Field;
                n->name = t.text;
            }
            break;
        default:
            fail();
        }
        return n;
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

FilterExpression::FilterExpression(const QString &text) : m_root(Parser(text).parse()) {}

// Defined here, where Node is complete, because the unique_ptr must be able to delete it.
FilterExpression::~FilterExpression() = default;

bool FilterExpression::matches(const Resolver &fieldValue, bool ci) const
{
    return m_root->test(fieldValue, ci);
}

} // namespace platform
