#pragma once

// The contract of the payment gateway models. A model is a class TapiXxx reached through
// its interface IapiXxx by a counted reference (std::shared_ptr, whose count changes
// atomically: request models are written on a worker thread, answers read on the UI
// thread). Each model is declared from one member table, so that the interface, the
// fields, the reading and the writing all follow the same member order:
//
//   #define TapiVippsErrorModel_MEMBERS(P)
//       P(Text, ErrorCode, "errorCode")
//       P(Text, ErrorMessage, "errorMessage")
//   MOLVEX_API_MODEL(IapiVippsErrorModel, TapiVippsErrorModel);          (header)
//   MOLVEX_API_MODEL_DEFINITION(TapiVippsErrorModel);                    (source)
//
// Every property gets a read operation `Name()` and a write operation `SetName(value)`;
// the kinds below decide the field type, the value of a new model and the JSON rules.

#include "payments/gateway/Nullable.h"
#include "payments/gateway/apijson.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// The lists a model owns: a model holds "no list" (null) until one is read or handed to it.
template <class I> using TapiList = std::vector<std::shared_ptr<I>>;
using TapiTextList = std::vector<TNullable<QString>>;

namespace apimodel {

using apijson::Json;

// Reading fails with these, naming the member and what it held.
[[noreturn]] void throwWrongKind(const char *member, const Json &value, const char *expected);
[[noreturn]] void throwWrongElement(const char *member, const Json &value, const char *expected);
[[noreturn]] void throwEmptyElement(const char *member);

// The text a member of any JSON kind gives when it is read as a text: a text as it is,
// numbers and truth values in their text form, objects and arrays the empty text.
QString textForm(const Json &value);
// The rule of whole-number members: a JSON integer gives its low 32 bits; any other kind
// goes through its text form, and only a whole decimal number there counts; else 0.
std::int32_t wholeNumber(const Json *member);
// False for an absent (null) input, which leaves the model as created; raises for
// anything else that is no object.
bool beginLoad(const Json &input);

template <class F> struct ValueKind
{
    using Field = F;
    using Get = F;
    using Set = F;
    static Get get(const Field &f) { return f; }
    static void set(Field &f, Set v) { f = std::move(v); }
};

struct Text : ValueKind<TNullable<QString>>
{
    static void read(const Json *member, const char *name, Field &f);
    static void write(Json &out, const char *name, const Field &f);
};

struct Integer : ValueKind<std::int32_t>
{
    static void read(const Json *member, const char *, Field &f) { f = wholeNumber(member); }
    static void write(Json &out, const char *name, Field f) { out[name] = f; }
};

// Stored as the ordinal in one byte; ordinals outside the named values are kept.
template <class E> struct Enumeration : ValueKind<E>
{
    static_assert(std::is_enum_v<E> && sizeof(E) == 1);
    static void read(const Json *member, const char *, E &f)
    {
        f = static_cast<E>(static_cast<std::uint8_t>(wholeNumber(member)));
    }
    static void write(Json &out, const char *name, E f)
    {
        out[name] = static_cast<int>(static_cast<std::uint8_t>(f));
    }
};

struct Decimal : ValueKind<double>
{
    static void read(const Json *member, const char *name, Field &f);
    static void write(Json &out, const char *name, Field f);
};

struct Truth : ValueKind<bool>
{
    static void read(const Json *member, const char *name, Field &f);
    static void write(Json &out, const char *name, Field f) { out[name] = f; }
};

struct OptionalTruth : ValueKind<TNullable<bool>>
{
    static void read(const Json *member, const char *name, Field &f);
    static void write(Json &out, const char *name, const Field &f)
    {
        if (f.HasValue())
            out[name] = f.Value();
    }
};

// A nested model, held by shared reference; M is the model class.
template <class M> struct Object : ValueKind<std::shared_ptr<typename M::Interface>>
{
    using Field = std::shared_ptr<typename M::Interface>;
    static void read(const Json *member, const char *name, Field &f)
    {
        if (!member || member->is_null()) {
            f.reset();
            return;
        }
        if (!member->is_object())
            throwWrongKind(name, *member, "et objekt");
        f = M::Deserialize(*member);
    }
    static void write(Json &out, const char *name, const Field &f)
    {
        if (f)
            out[name] = f->Serialize();
    }
};

// A list of nested models, owned by the model; reading it gives the model's own list,
// writing it hands a list over.
template <class M> struct ObjectList
{
    using List = TapiList<typename M::Interface>;
    using Field = std::unique_ptr<List>;
    using Get = List *;
    using Set = std::unique_ptr<List>;
    static Get get(const Field &f) { return f.get(); }
    static void set(Field &f, Set v) { f = std::move(v); }
    static void read(const Json *member, const char *name, Field &f)
    {
        if (!member || member->is_null()) {
            f.reset();
            return;
        }
        if (!member->is_array())
            throwWrongKind(name, *member, "en liste");
        auto list = std::make_unique<List>();
        list->reserve(member->size());
        for (const Json &element : *member) {
            if (element.is_null())
                continue;
            if (!element.is_object())
                throwWrongElement(name, element, "objekter");
            list->push_back(M::Deserialize(element));
        }
        f = std::move(list);
    }
    static void write(Json &out, const char *name, const Field &f)
    {
        if (!f)
            return;
        Json array = Json::array();
        for (const auto &element : *f) {
            if (!element)
                throwEmptyElement(name);
            array.push_back(element->Serialize());
        }
        out[name] = std::move(array);
    }
};

struct TextList
{
    using List = TapiTextList;
    using Field = std::unique_ptr<List>;
    using Get = List *;
    using Set = std::unique_ptr<List>;
    static Get get(const Field &f) { return f.get(); }
    static void set(Field &f, Set v) { f = std::move(v); }
    static void read(const Json *member, const char *name, Field &f);
    static void write(Json &out, const char *name, const Field &f);
};

// The result code of an order-financing answer, where 0 is success. Only a whole number
// is taken as a code: a missing, null or non-numeric member reads as
// ConectoResultCodeUnreadable, so that an unreadable answer never passes for success.
inline constexpr std::int32_t ConectoResultCodeUnreadable = -1;
struct ResultCode : ValueKind<std::int32_t>
{
    static void read(const Json *member, const char *name, Field &f);
    static void write(Json &out, const char *name, Field f) { out[name] = f; }
};

// The member name is the property name with its first letter in lower case.
constexpr bool isMemberNameOf(const char *property, const char *member)
{
    if (property[0] == 0 || property[0] < 'A' || property[0] > 'Z' ||
        member[0] != property[0] - 'A' + 'a')
        return false;
    for (int i = 1;; ++i) {
        if (property[i] != member[i])
            return false;
        if (property[i] == 0)
            return true;
    }
}

} // namespace apimodel

#define MOLVEX_API_DECLARE_PROPERTY(K, Name, JsonName)                                             \
    virtual apimodel::K::Get Name() const = 0;                                                     \
    virtual void Set##Name(apimodel::K::Set value) = 0;

#define MOLVEX_API_IMPLEMENT_PROPERTY(K, Name, JsonName)                                           \
    apimodel::K::Get Name() const override                                                         \
    {                                                                                              \
        return apimodel::K::get(f##Name);                                                          \
    }                                                                                              \
    void Set##Name(apimodel::K::Set value) override                                                \
    {                                                                                              \
        apimodel::K::set(f##Name, std::move(value));                                               \
    }

#define MOLVEX_API_FIELD(K, Name, JsonName) apimodel::K::Field f##Name{};

#define MOLVEX_API_READ(K, Name, JsonName)                                                         \
    static_assert(apimodel::isMemberNameOf(#Name, JsonName),                                       \
                  "a member is named after its property with a lower-case first letter");          \
    apimodel::K::read(apijson::findMember(input, JsonName), JsonName, f##Name);

#define MOLVEX_API_WRITE(K, Name, JsonName) apimodel::K::write(out, JsonName, f##Name);

// The interface and the class of one model, from the member table Tapi##_MEMBERS. Load
// fills the model from a JSON object (null leaves it as created); Serialize gives a new
// JSON object with the members in table order; Deserialize creates a model and loads it,
// and gives no model when a member cannot be read.
// clang-format off
#define MOLVEX_API_MODEL(Iapi, Tapi)                                                               \
    class Iapi                                                                                     \
    {                                                                                              \
    public:                                                                                        \
        virtual ~Iapi() = default;                                                                 \
        Iapi(const Iapi &) = delete;                                                               \
        Iapi &operator=(const Iapi &) = delete;                                                    \
        Tapi##_MEMBERS(MOLVEX_API_DECLARE_PROPERTY)                                                \
        virtual void Load(const apijson::Json &input) = 0;                                         \
        virtual apijson::Json Serialize() const = 0;                                               \
                                                                                                   \
    protected:                                                                                     \
        Iapi() = default;                                                                          \
    };                                                                                             \
    class Tapi final : public Iapi                                                                 \
    {                                                                                              \
    public:                                                                                        \
        using Interface = Iapi;                                                                    \
        static std::shared_ptr<Iapi> Create();                                                     \
        static std::shared_ptr<Iapi> Deserialize(const apijson::Json &input);                      \
        Tapi##_MEMBERS(MOLVEX_API_IMPLEMENT_PROPERTY)                                              \
        void Load(const apijson::Json &input) override;                                            \
        apijson::Json Serialize() const override;                                                  \
                                                                                                   \
    private:                                                                                       \
        Tapi##_MEMBERS(MOLVEX_API_FIELD)                                                           \
    }

#define MOLVEX_API_MODEL_DEFINITION(Tapi)                                                          \
    std::shared_ptr<Tapi::Interface> Tapi::Create() { return std::make_shared<Tapi>(); }           \
    std::shared_ptr<Tapi::Interface> Tapi::Deserialize(const apijson::Json &input)                 \
    {                                                                                              \
        auto model = Create();                                                                     \
        model->Load(input);                                                                        \
        return model;                                                                              \
    }                                                                                              \
    void Tapi::Load(const apijson::Json &input)                                                    \
    {                                                                                              \
        if (!apimodel::beginLoad(input))                                                           \
            return;                                                                                \
        Tapi##_MEMBERS(MOLVEX_API_READ)                                                            \
    }                                                                                              \
    apijson::Json Tapi::Serialize() const                                                          \
    {                                                                                              \
        apijson::Json out = apijson::Json::object();                                               \
        Tapi##_MEMBERS(MOLVEX_API_WRITE)                                                           \
        return out;                                                                                \
    }                                                                                              \
    static_assert(true)
// clang-format on
