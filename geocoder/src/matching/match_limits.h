#pragma once

#include <cstddef>

namespace pelsund {

// Objects of one answer that lie closer together than these are taken as one place. One
// address mapped at places farther apart than the first is answered at a level they share.
inline constexpr double sameAddressMetres = 250;
inline constexpr double sameStreetMetres = 3000;
inline constexpr double samePostcodeMetres = 20000;
inline constexpr double samePlaceMetres = 5000;
/// A missing number is placed between known neighbours no further apart than this, about a
/// block, so that it is at most half of it off.
inline constexpr double neighbourMetres = 200;
/// The houses and ways of one street stand closer together than this, by the one point that
/// stands for each way; two streets of one name in one town farther apart.
inline constexpr double stretchMetres = 1500;

}  // namespace pelsund
