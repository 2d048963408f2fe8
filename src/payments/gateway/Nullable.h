#pragma once

#include <QString>
#include <utility>

namespace apimodel {
// Raised when a TNullable without a value is read; the text is the one the callers of
// the payment gateway show and log.
[[noreturn]] void throwNoValue();
} // namespace apimodel

// An optional value of the payment gateway models and calls: the value and whether it is
// there. A plain value: copies carry value and flag together.
template <class T> class TNullable
{
public:
    TNullable() = default;
    // Every assignment of a plain value gives a value, the empty text included.
    TNullable(T AValue) : FValue(std::move(AValue)), FHasValue(true) {}

    static TNullable Create(T AValue) { return TNullable(std::move(AValue)); }

    bool HasValue() const noexcept { return FHasValue; }

    const T &Value() const
    {
        if (!FHasValue)
            apimodel::throwNoValue();
        return FValue;
    }
    explicit operator T() const { return Value(); }

    T GetValueOrDefault() const { return FHasValue ? FValue : T(); }

    // Two without a value are equal whatever was stored before.
    friend bool operator==(const TNullable &a, const TNullable &b)
    {
        return a.FHasValue == b.FHasValue && (!a.FHasValue || a.FValue == b.FValue);
    }

private:
    T FValue{};
    bool FHasValue = false;
};
