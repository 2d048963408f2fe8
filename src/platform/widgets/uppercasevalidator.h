#pragma once

#include <QValidator>

namespace platform {

// Keeps a line edit's text in upper case as it is typed (codes and numbers that are
// always upper case).
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace platform
