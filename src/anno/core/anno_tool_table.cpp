// Self
#include "anno/core/anno_tool_table.h"

// std
#include <array>
#include <cstddef>
#include <utility>

namespace annotools {

const ToolRow &toolRow(int tool)
{
    // The tool number is the index, so the 96 rows cover 0 to 95. The lambda runs once, at the
    // first call. A tool that no list names, such as 62 or 74, keeps the default row: no creation,
    // nothing at release.
    static const std::array<ToolRow, 96> rows = [] {
        std::array<ToolRow, 96> t {};
        // Writes the whole row with argument 0, so a number listed twice would take the later
        // call's values. The index is unchecked: an id above 95 would write past the array.
        const auto set = [&t](std::initializer_list<int> tools, Creation c, Release r) {
            for (int tool : tools)
                t[std::size_t(tool)] = ToolRow {c, r, 0};
        };
        using C = Creation;
        using R = Release;
        set({4, 5, 6, 9, 10, 11}, C::Point, R::PointOrDiscard);
        set({7}, C::EmptyNoCollect, R::Angle);
        set({8}, C::Text, R::Text);
        set({12}, C::Empty, R::AddOnly);
        set({13, 14, 16, 17, 20, 23, 24, 25, 34, 35, 36, 37, 38, 39, 47, 52, 53, 55, 56, 57, 58, 59,
             60, 61, 63, 64, 65, 67, 68, 69, 70, 71, 72, 73, 75, 76, 77, 78, 79, 81, 82, 85, 94, 95},
            C::Empty, R::UntilRequired);
        set({40, 41, 42, 43}, C::Immediate, R::UntilRequired);
        set({15}, C::Empty, R::PointTool);
        set({18, 19}, C::PointWhenIdle, R::WholeLine);
        set({21, 33, 44, 45, 46}, C::Empty, R::AddAndSelect);
        set({22}, C::Immediate, R::Nothing);
        set({26, 27, 28, 29, 30, 31, 48, 49, 50, 51, 84}, C::Empty, R::UntilRequiredQuiet);
        set({32}, C::Empty, R::ExactCount);
        set({54}, C::Empty, R::SpineLabel);
        set({66}, C::Empty, R::AlwaysHandled);
        set({80, 83}, C::Empty, R::OfOwnType);
        set({86}, C::Empty, R::DiagonalEllipse);
        set({87}, C::PolygonFragment, R::AddAndSelect);
        set({88}, C::Point, R::FreeDraw);
        set({89}, C::EmptyAlways, R::Lasso);
        set({90, 91}, C::Point, R::Shutter);
        set({92}, C::PolygonShutter, R::AddAndSelect);
        set({93}, C::EmptyAlways, R::Shutter);
        // Must follow the set calls, which would put the argument back to 0. Tool 28 already has
        // Empty and UntilRequiredQuiet and gains 5 here, while 84, from the same list, stays at 0.
        for (const auto &[tool, argument] : {std::pair {24, 1},
                                             {26, 2},
                                             {27, 3},
                                             {28, 5},
                                             {29, 2},
                                             {30, 3},
                                             {31, 5},
                                             {48, 2},
                                             {49, 3},
                                             {50, 5},
                                             {51, 8}})
            t[std::size_t(tool)].argument = argument;
        return t;
    }();
    static const ToolRow none;
    // The test for negatives comes before the cast, which would turn -1 into a huge index.
    return tool >= 0 && tool < int(rows.size()) ? rows[std::size_t(tool)] : none;
}

} // namespace annotools
