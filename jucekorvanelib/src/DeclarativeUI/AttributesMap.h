#pragma once
// Per-class tables of named attributes: type, default, getter, setter, parser and flags.

#include "DeclarativeUI/AttributeValue.h"
#include "DeclarativeUI/AttributesHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace Korvane::JuceKorvaneLib
{

namespace AttributesDetail
{
template <typename T, typename = void>
struct HasPaintRepaint : std::false_type
{
};
template <typename T>
struct HasPaintRepaint<T, std::void_t<decltype(std::declval<T&>().RepaintPaintBounds())>> : std::true_type
{
};

template <typename F>
struct CallableTraits : CallableTraits<decltype(&F::operator())>
{
};
template <typename C, typename R, typename A>
struct CallableTraits<R (C::*)(A) const>
{
    using Arg = A;
};
template <typename C, typename R, typename A>
struct CallableTraits<R (C::*)(A)>
{
    using Arg = A;
};
template <typename C, typename R, typename A>
struct CallableTraits<R (C::*)(A) noexcept>
{
    using Arg = A;
};
template <typename C, typename R, typename A>
struct CallableTraits<R (C::*)(A) const noexcept>
{
    using Arg = A;
};
template <typename C, typename R, typename O, typename A>
struct CallableTraits<R (C::*)(O&, A) const>
{
    using Arg = A;
};
template <typename C, typename R, typename O, typename A>
struct CallableTraits<R (C::*)(O&, A)>
{
    using Arg = A;
};
template <typename R, typename O, typename A>
struct CallableTraits<R (*)(O&, A)>
{
    using Arg = A;
};
} // namespace AttributesDetail

/// The attribute table of one class. Entries own their names; the hash map's keys are views of
/// those names, kept valid because entries never move (they are held by unique pointer) and are
/// rebuilt on copy. Lookups by view allocate nothing.
class AttributesMap
{
public:
    enum AttributeType : int
    {
        Bool = 0,
        Int = 1,
        Unsigned = 2,
        Floating = 3,
        String = 4,
        Colour = 5
    };
    enum Flags : int
    {
        ReadOnly = 1,
        NonCopyable = 2,
        Image = 4
    };

    using Getter = std::function<AttributeValue(const AttributesHolder&)>;
    using Setter = std::function<void(AttributesHolder&, const AttributeValue&)>;
    using Parser = std::function<AttributeValue(const std::string&, const std::string&)>;

    struct Entry
    {
        std::string mName;
        int mType = Bool;
        AttributeValue mDefault {false};
        Getter mGetter;
        Setter mSetter;
        Parser mParser;
        int mFlags = 0;

        /// Takes every field but the name from `other`, which is left empty.
        Entry& Set(Entry&& other);
        bool IsReadOnly() const { return (mFlags & ReadOnly) != 0 || !mSetter; }
    };

    explicit AttributesMap(std::string typeName);
    AttributesMap(std::string typeName, const AttributesMap& base);
    AttributesMap(const AttributesMap& other);
    AttributesMap& operator=(const AttributesMap& other);
    AttributesMap(AttributesMap&&) noexcept = default;
    AttributesMap& operator=(AttributesMap&&) noexcept = default;
    ~AttributesMap();

    const std::string& GetTypeName() const { return mTypeName; }
    /// The entry of the name; throws std::out_of_range "attribute <name> not found.".
    const Entry& GetAttribute(std::string_view name) const;
    /// The entry of the name or null.
    const Entry* Find(std::string_view name) const;
    /// The entry of the name, inserted empty when absent.
    Entry& GetOrAddEntry(std::string_view name);
    std::size_t Size() const { return mEntries.size(); }

    template <typename F>
    void ForEach(F&& f) const
    {
        for (const auto& [key, entry] : mEntries)
            f(*entry);
    }

    /// Type tag of a member or result type.
    template <typename M>
    static constexpr int TypeOf()
    {
        using D = std::decay_t<M>;
        if constexpr (std::is_same_v<D, bool>)
            return Bool;
        else if constexpr (std::is_enum_v<D>)
            return std::is_signed_v<std::underlying_type_t<D>> ? Int : Unsigned;
        else if constexpr (std::is_integral_v<D>)
            return std::is_signed_v<D> ? Int : Unsigned;
        else if constexpr (std::is_floating_point_v<D>)
            return Floating;
        else if constexpr (std::is_same_v<D, juce::Colour>)
            return Colour;
        else
            return String;
    }

    /// Wraps a getter's result: strings returned by reference are borrowed, by value owned.
    template <typename R>
    static AttributeValue ToValue(R&& value)
    {
        using D = std::decay_t<R>;
        if constexpr (std::is_same_v<D, bool>)
            return AttributeValue(static_cast<bool>(value));
        else if constexpr (std::is_enum_v<D>)
        {
            if constexpr (std::is_signed_v<std::underlying_type_t<D>>)
                return AttributeValue(static_cast<int64_t>(value));
            else
                return AttributeValue(static_cast<uint64_t>(value));
        }
        else if constexpr (std::is_integral_v<D>)
        {
            if constexpr (std::is_signed_v<D>)
                return AttributeValue(static_cast<int64_t>(value));
            else
                return AttributeValue(static_cast<uint64_t>(value));
        }
        else if constexpr (std::is_floating_point_v<D>)
            return AttributeValue(static_cast<double>(value));
        else if constexpr (std::is_same_v<D, juce::Colour>)
            return AttributeValue(juce::Colour(value));
        else if constexpr (std::is_lvalue_reference_v<R>)
            return AttributeValue(&value);
        else
            return AttributeValue(std::string(std::move(value)));
    }

    /// Converts a value for a setter parameter or member type.
    template <typename A>
    static decltype(auto) FromValue(const AttributeValue& value)
    {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, bool>)
            return value.AsBool();
        else if constexpr (std::is_enum_v<D>)
        {
            if constexpr (std::is_signed_v<std::underlying_type_t<D>>)
                return static_cast<D>(value.AsInt());
            else
                return static_cast<D>(value.AsUnsigned());
        }
        else if constexpr (std::is_integral_v<D>)
        {
            if constexpr (std::is_signed_v<D>)
                return static_cast<D>(value.AsInt());
            else
                return static_cast<D>(value.AsUnsigned());
        }
        else if constexpr (std::is_same_v<D, float>)
            return value.AsFloat();
        else if constexpr (std::is_same_v<D, double>)
            return value.AsDouble();
        else if constexpr (std::is_same_v<D, std::string_view>)
            return value.AsStringView();
        else if constexpr (std::is_same_v<D, juce::Colour>)
            return value.AsColour();
        else
            return static_cast<const std::string&>(value.AsString());
    }

    /// The holder as the declaring class: a static cast for holders, a checked cast otherwise.
    template <typename T>
    static const T& Cast(const AttributesHolder& holder)
    {
        if constexpr (std::is_base_of_v<AttributesHolder, T>)
            return static_cast<const T&>(holder);
        else
            return dynamic_cast<const T&>(holder);
    }
    template <typename T>
    static T& Cast(AttributesHolder& holder)
    {
        if constexpr (std::is_base_of_v<AttributesHolder, T>)
            return static_cast<T&>(holder);
        else
            return dynamic_cast<T&>(holder);
    }

    template <typename T, typename G>
    static Getter WrapGetter(G getter)
    {
        return [getter](const AttributesHolder& holder) { return ToValue(std::invoke(getter, Cast<T>(holder))); };
    }

    template <typename T, typename A, typename S>
    static Setter WrapSetter(S setter)
    {
        return [setter](AttributesHolder& holder, const AttributeValue& value) {
            T& object = Cast<T>(holder);
            auto&& converted = FromValue<A>(value);
            std::invoke(setter, object, converted);
        };
    }

    /// An attribute stored in a data member; a changed value repaints a component.
    template <typename T, typename M>
    AttributesMap& DefReadWrite(std::string_view name, M T::*member, AttributeValue defaultValue, int flags = 0)
    {
        Entry entry;
        entry.mType = TypeOf<M>();
        entry.mDefault = std::move(defaultValue);
        entry.mGetter = [member](const AttributesHolder& holder) -> AttributeValue {
            const M& field = Cast<T>(holder).*member;
            return ToValue<const M&>(field);
        };
        entry.mSetter = [member](AttributesHolder& holder, const AttributeValue& value) {
            T& object = Cast<T>(holder);
            M converted = static_cast<M>(FromValue<M>(value));
            if (object.*member == converted)
                return;
            object.*member = std::move(converted);
            if constexpr (AttributesDetail::HasPaintRepaint<T>::value)
                object.RepaintPaintBounds();
            else if constexpr (std::is_base_of_v<juce::Component, T>)
                object.repaint();
        };
        entry.mFlags = flags;
        GetOrAddEntry(name).Set(std::move(entry));
        return *this;
    }

    template <typename T, typename M>
    AttributesMap& DefNonCopyable(std::string_view name, M T::*member, AttributeValue defaultValue)
    {
        return DefReadWrite(name, member, std::move(defaultValue), NonCopyable);
    }

    /// An attribute reached through code: a getter (member function or callable on const T&) and
    /// a setter (member function taking one argument, or callable on T& and the argument).
    template <typename T, typename G, typename S>
    AttributesMap& Def(std::string_view name, G getter, S setter, AttributeValue defaultValue, int flags = 0)
    {
        using R = std::invoke_result_t<G, const T&>;
        using A = typename AttributesDetail::CallableTraits<S>::Arg;
        Entry entry;
        entry.mType = TypeOf<R>();
        entry.mDefault = std::move(defaultValue);
        entry.mGetter = WrapGetter<T>(getter);
        entry.mSetter = WrapSetter<T, A>(setter);
        entry.mFlags = flags;
        GetOrAddEntry(name).Set(std::move(entry));
        return *this;
    }

    /// A read-only attribute answering the same value for every holder.
    AttributesMap& DefConstant(std::string_view name, AttributeValue value);

    /// An entry built elsewhere (image attributes of components).
    AttributesMap& DefEntry(std::string_view name, Entry&& entry);

private:
    void Rebuild(const AttributesMap& other);

    std::string mTypeName;
    std::unordered_map<std::string_view, std::unique_ptr<Entry>> mEntries;
};

} // namespace Korvane::JuceKorvaneLib
