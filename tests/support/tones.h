// The suite's sounds as the fake speaker records them: (frequency in Hz, ticks) a tone.
// The numbers are the sounds' own, written here once for every test.
#pragma once
#include <utility>
#include <vector>

namespace karv::test {

using Tone = std::pair<int, int>;
using Tones = std::vector<Tone>;

inline const Tone kShortTone{100, 1};  // the one tone of BeepShort
inline const Tones kBeepShort = {kShortTone};
inline const Tones kBeepError = {{75, 4}, {55, 5}};
inline const Tones kBeepDone = {{400, 1}, {600, 1}, {810, 1}};

}  // namespace karv::test
