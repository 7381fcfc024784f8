#pragma once

// Qt
#include <QString>
// std
#include <vector>

namespace testdata {

// One series of one study (new UIDs at each call) in a folder with no DICOMDIR: file s<i> holds
// instance number numbers[i], 32 x 32 pixels of grey 10 x that number. The names sort s0, s1,
// s10, s11, s2, ..., so that the files are read in an order other than the instance numbers'.
bool writeGreySeries(const QString &folder, const std::vector<int> &numbers, const char *patient = "Order^Files");

} // namespace testdata
