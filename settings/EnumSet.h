#pragma once
// A small set over the ordinals of an enumeration: member n is bit 1u << n. (QFlags expects mask
// values and could never hold a member whose ordinal is 0.)

#include <cstdint>
#include <initializer_list>

template <typename E>
class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> Members)
    {
        for (E Member : Members)
            include(Member);
    }

    static constexpr TEnumSet FromBits(uint32_t Bits)
    {
        TEnumSet Result;
        Result.FBits = Bits;
        return Result;
    }
    constexpr uint32_t Bits() const { return FBits; }

    constexpr bool contains(E Member) const { return (FBits & Bit(Member)) != 0; }
    constexpr bool empty() const { return FBits == 0; }
    constexpr TEnumSet& include(E Member)
    {
        FBits |= Bit(Member);
        return *this;
    }
    constexpr TEnumSet& exclude(E Member)
    {
        FBits &= ~Bit(Member);
        return *this;
    }

    constexpr bool operator==(const TEnumSet&) const = default;
    constexpr TEnumSet& operator|=(TEnumSet Other)
    {
        FBits |= Other.FBits;
        return *this;
    }
    friend constexpr TEnumSet operator|(TEnumSet A, TEnumSet B) { return A |= B; }
    friend constexpr TEnumSet operator|(TEnumSet A, E Member) { return A.include(Member); }
    friend constexpr TEnumSet operator&(TEnumSet A, TEnumSet B)
    {
        return FromBits(A.FBits & B.FBits);
    }
    // The members of A that are not in B.
    friend constexpr TEnumSet operator-(TEnumSet A, TEnumSet B)
    {
        return FromBits(A.FBits & ~B.FBits);
    }

private:
    static constexpr uint32_t Bit(E Member) { return 1u << static_cast<unsigned>(Member); }

    uint32_t FBits = 0;
};
