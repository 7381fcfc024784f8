/*
 * Builds fixed tables of corner texts, one for an MR sample and one for a CT sample, for tests to
 * compare with. Each table is an array of four vectors, one per corner, and the order of the
 * entries in a vector is part of the value. Both tables are made afresh on each call, entry by
 * entry, through one small helper.
 */
#pragma once

// The corner texts of the sample medium's MR and of CT_small as their display layouts make them
// (the tags of the MR and CT layouts, the values the images give them, the live values as their
// placeholders).
// std
#include <array>
#include <cstdint>
#include <vector>
// Local
#include "model/instance_attribute_info.h"

namespace cornersamples {

using Corners = std::array<std::vector<IMAGE_TEXT>, 4>;

// Sets just the tag and the text; the tag is group and element in one number, so 0x00100010 is
// (0010,0010).
inline IMAGE_TEXT line(std::uint32_t tag, const char *value)
{
    IMAGE_TEXT t;
    t.Tag = tag;
    t.Value = QString::fromUtf8(value);
    return t;
}

inline Corners mrCorners()
{
    // The entries holding a single space keep their place, so the first corner has 11 entries, not
    // 10. Tag 0x00180087 stands in two corners, so a tag alone does not identify an entry.
    return {{{line(0x00100010, "Doe Peter"), line(0x00101010, "45Y"), line(0x00100040, "M"),
              line(0x00100020, "98890234"), line(0x00080023, "2003-05-05"), line(0x00080033, "05:08:29"),
              line(0x00185100, "HFS"), line(0x00181310, "Mat 256 x 256"), line(0x00180020, "GR"),
              line(0x00180022, " "), line(0x00180087, "FS 1.50")},
             {line(0x00201041, "SP 0.00"), line(0x00180050, "SL 10.00"), line(0x00180088, " "),
              line(0x00180094, "100.00"), line(0x00180080, "TR 16.00"), line(0x00180081, "TE 3.70"),
              line(0x00181314, "FA 20.00"), line(0x00180087, "FS 1.50"), line(0x00181250, " "),
              line(0x00081030, "Carotids"), line(0x0008103E, "FAST LOCALIZER")},
             {line(0x00080080, " "), line(0x00081090, "Eclipse 1.5T"), line(0x00200011, "Srs 1"),
              line(0x00200013, "Img 1")},
             {line(0x11110001, "L 286326785"), line(0x11110002, "W 286326786"), line(0x11110003, "Z 286326787")}}};
}

inline Corners ctCorners()
{
    // Prefixes differ from the MR table for the same tag: 0x00201041 reads "SL" here and "SP"
    // there.
    return {{{line(0x00100010, "CompressedSamples^CT1"), line(0x00101010, " "), line(0x00100040, "O"),
              line(0x00100020, "1CT1"), line(0x00080023, "2004-01-19"), line(0x00080033, "11:30:08"),
              line(0x00185100, "FFS")},
             {line(0x00201041, "SL -77.20"), line(0x00180050, "ST 5.00"), line(0x00180088, " "),
              line(0x00181120, "GT 0.00"), line(0x00180094, " "), line(0x00181150, "ET 1000"),
              line(0x00180060, "KVP 120.00"), line(0x00181152, "MAS 240")},
             {line(0x00080080, "JFK IMAGING CENTER"), line(0x00081090, "RHAPSODE"), line(0x00200011, "Srs 1"),
              line(0x00200013, "Img 1")},
             {line(0x11110001, "L 286326785"), line(0x11110002, "W 286326786"), line(0x11110003, "Z 286326787")}}};
}

} // namespace cornersamples
