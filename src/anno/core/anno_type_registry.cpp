// Self
#include "anno/core/anno_type_registry.h"

// std
#include <map>
// Local
#include "anno/core/anno.h"

namespace {

std::map<int, CAnnoTypeRegistry::Entry> &entries()
{
    // Built at the first call, so a registration made while other statics are being initialised
    // still finds a constructed map.
    static std::map<int, CAnnoTypeRegistry::Entry> registered;
    return registered;
}

} // namespace

void CAnnoTypeRegistry::Register(int type, AnnoListKind kind, Constructor create, Cloner clone)
{
    // Replaces the whole entry and leaves createForTool empty, so RegisterToolConstructor has to
    // come after Register, and again after each new registration of the type.
    entries()[type] = Entry {kind, std::move(create), std::move(clone), {}};
}

void CAnnoTypeRegistry::RegisterToolConstructor(int type, ToolConstructor create)
{
    const auto it = entries().find(type);
    if (it != entries().end())
        it->second.createForTool = std::move(create);
}

void CAnnoTypeRegistry::Unregister(int type)
{
    entries().erase(type);
}

const CAnnoTypeRegistry::Entry *CAnnoTypeRegistry::Find(int type)
{
    const auto it = entries().find(type);
    // Points into the map: registering other types leaves it valid, unregistering this one ends
    // it.
    return it == entries().end() ? nullptr : &it->second;
}

std::vector<int> CAnnoTypeRegistry::Types()
{
    std::vector<int> types;
    types.reserve(entries().size());
    for (const auto &entry : entries())
        types.push_back(entry.first);
    return types;
}

std::unique_ptr<CAnno> CAnnoTypeRegistry::Create(int type, AnnoListKind kind)
{
    const Entry *entry = Find(type);
    // A type registered as a shutter yields null when asked for as an annotation, even though it
    // has a constructor.
    if (!entry || entry->kind != kind || !entry->create)
        return nullptr;
    return entry->create();
}

std::unique_ptr<CAnno> CAnnoTypeRegistry::CreateForTool(int type, AnnoListKind kind, int argument)
{
    const Entry *entry = Find(type);
    if (!entry || entry->kind != kind)
        return nullptr;
    if (entry->createForTool)
        return entry->createForTool(argument);
    // The argument is dropped here, as create takes none.
    return entry->create ? entry->create() : nullptr;
}

std::unique_ptr<CAnno> CAnnoTypeRegistry::CloneOf(const CAnno &annotation)
{
    const Entry *entry = Find(annotation.GetType());
    if (!entry || !entry->clone)
        return nullptr;
    return entry->clone(annotation);
}

CAnnoTypeRegistry::Cloner CAnnoTypeRegistry::BaseClone(Constructor create)
{
    return [create = std::move(create)](const CAnno &from) -> std::unique_ptr<CAnno> {
        std::unique_ptr<CAnno> copy = create ? create() : nullptr;
        // The result is ignored: when the record can't be read, the caller still gets the copy
        // with its CAnno part.
        if (copy)
            CopyThroughRecord(*copy, from);
        return copy;
    };
}

bool CAnnoTypeRegistry::CopyThroughRecord(CAnno &copy, const CAnno &from)
{
    // The record is the program's own, not input. A class's state beyond CAnno's that its record
    // keeps (a distance's arrow size) is part of the record: a copy without it would write
    // another record.
    const bool read = copy.FromString(from.ToString());
    // Runs last and whatever the read gave, so the CAnno part comes from the source and not from
    // what FromString left.
    copy.CopyFrom(from);
    return read;
}
