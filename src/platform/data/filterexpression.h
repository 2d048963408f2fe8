#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {

// The filter expressions of datasets: field names, numbers, 'text', null,
// comparisons (= <> < > <= >=, "is [not] null", like with % and _), and, or, not
// and parentheses. Parsed once; raises platform::Error with a Norwegian text on
// a malformed expression.
class FilterExpression
{
public:
    explicit FilterExpression(const QString &text);
    ~FilterExpression();
    using Resolver = std::function<QVariant(const QString &fieldName)>;
    bool matches(const Resolver &fieldValue, bool caseInsensitive) const;
    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// How the layer compares values (locate, lookup, filters): nulls equal only
// nulls, numbers as numbers, text case-insensitively on request.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive, bool *comparable);
bool sameValue(const QVariant &a, const QVariant &b, bool caseInsensitive, bool partial = false);

} // namespace platform
