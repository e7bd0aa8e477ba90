// A stand-in for how Windows compares file names, for the names of the tests: only a-z fold.
#pragma once

#include <cstddef>
#include <string_view>

inline bool SameAscii(std::u16string_view one, std::u16string_view other) {
    const auto fold = [](char16_t unit) {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    };
    if (one.size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (fold(one[i]) != fold(other[i])) {
            return false;
        }
    }
    return true;
}
