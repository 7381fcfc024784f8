#pragma once

// std
#include <memory>
#include <vector>
// Qt
#include <QPoint>

class CAnnoSagittalSpineAlignmentAnalysis;

namespace sagittaltest {

// A straight spine tilted by atan(7 / 24) on a 640 x 800 image (image frame): the heads (370, 70)
// (330, 110) (290, 70) and (390, 50) (350, 90) (310, 50) with centres (330, 70) and (350, 50);
// the S1, L1, T1 and C2 endplates 50 px wide and square to the spine, their middles (300, 150),
// (342, 294), (426, 582) and (461, 702): 150, 300 and 125 px apart. The 15th point is where the
// panel stands on its own in a 640 x 800 cell.
const std::vector<QPoint> &FixturePoints();
// An analysis of the fixture, complete.
std::unique_ptr<CAnnoSagittalSpineAlignmentAnalysis> MakeFixture(float spacingX = 0.5f, float spacingY = 0.5f);

} // namespace sagittaltest
