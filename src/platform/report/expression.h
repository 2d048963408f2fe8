#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform::report {

// Where a field reference of an expression reads: the detail row (by column, from a
// snapshot, so that footers see the last row of their group) or a live field.
struct FieldRef
{
    int detailColumn = -1;
    std::function<QVariant()> live;
};

using FieldResolver = std::function<FieldRef(const QString &dataset, const QString &field)>;

class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    virtual QVariant detailValue(int column) const = 0;
};

// The small expression language of the report forms: literals, field references
// ("FIELD" or "DATASET.FIELD"), arithmetic, comparison, AND/OR/NOT and a fixed list
// of functions. Nothing else parses, so a form can only read and compute.
class Expression
{
public:
    // Raises platform::Error with a Norwegian message naming the expression.
    Expression(const QString &text, const FieldResolver &resolver);
    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

    QString text() const { return m_text; }
    QVariant evaluate(const ExpressionContext &ctx) const;
    bool hasAggregates() const;
    // Adds the current detail row to every aggregate (SUM, COUNT, MIN, MAX, AVG).
    void accumulate(const ExpressionContext &ctx);
    void resetAggregates();
    // A lone field reference: its live field, for type-driven display formats.
    bool isFieldReference() const;

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    std::vector<Node *> m_aggregates;
};

} // namespace platform::report
