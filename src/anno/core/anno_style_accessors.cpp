/*
 * Accessors sit in one process-wide map keyed by type and property together, filled by Register
 * and searched by Find.
 */
#include "anno/core/anno_style_accessors.h"

// std
#include <map>

namespace {

std::map<std::pair<int, int>, CAnnoStyleAccessors::Accessor> &table()
{
    static std::map<std::pair<int, int>, CAnnoStyleAccessors::Accessor> accessors;
    return accessors;
}

} // namespace

void CAnnoStyleAccessors::Register(int type, int property, Accessor accessor)
{
    table()[{type, property}] = std::move(accessor);
}

const CAnnoStyleAccessors::Accessor *CAnnoStyleAccessors::Find(int type, int property)
{
    const auto it = table().find({type, property});
    // The pointer outlives later registrations of other pairs, since map nodes don't move.
    return it == table().end() ? nullptr : &it->second;
}
