#pragma once

// std
#include <functional>
#include <memory>
#include <vector>

class CAnno;

// The list a type's records belong to: an image's annotations or its shutters.
enum class AnnoListKind { Annotation, Shutter };

// Type id -> annotation class, filled by the folders that hold the classes: every loader,
// CAnnoContainer::CloneAnnotation and the conversion of old Cobb angles (type 4 read, then
// built again as 400) create objects only through it, so a type without a registered class is
// kept as text and never dropped (CAnnoContainer).
//
// A class that takes a constructor argument registers the object that the stored records
// mean: 400 and 403 and 404 with 2, 401 with 1. The cloner is the class's copy for cloning
// (CAnnoContainer::CloneAnnotation, the paste and the faded copies go through it): the limb
// deformity analysis registers it for 900 as well as 950; the axis-angle bases 406 to 408 are
// never registered, so they are never cloned. Register at start-up, on the user-interface
// thread, before any list is loaded; the folders' registration functions are called by main
// and by the test mains.
class CAnnoTypeRegistry {
public:
    using Constructor = std::function<std::unique_ptr<CAnno>()>;
    // The object a creating tool makes, with the tool's constructor argument (the number of
    // lines or angles, a variant).
    using ToolConstructor = std::function<std::unique_ptr<CAnno>(int argument)>;
    // A copy of an annotation of the type: the CAnno part (CAnno::CopyFrom), then the class's
    // own fields.
    using Cloner = std::function<std::unique_ptr<CAnno>(const CAnno &)>;

    struct Entry {
        AnnoListKind kind = AnnoListKind::Annotation;
        Constructor create;
        Cloner clone;                  // empty: the type has no clone
        ToolConstructor createForTool; // empty: create() serves the tools too
    };

    // Registers the class of a type, replacing an earlier registration of the id.
    static void Register(int type, AnnoListKind kind, Constructor create, Cloner clone = {});
    static void Unregister(int type);
    // Adds the constructor the creating tools use to a registered type; nothing for a type
    // that is not registered.
    static void RegisterToolConstructor(int type, ToolConstructor create);
    // Null when the id is not registered.
    static const Entry *Find(int type);
    // Every registered id, ascending.
    static std::vector<int> Types();
    // A new object for a record of the given list; null when the type has no class for it.
    static std::unique_ptr<CAnno> Create(int type, AnnoListKind kind);
    // A new object for a creating tool: its tool constructor with the argument, else create();
    // null when the type has no class for the list.
    static std::unique_ptr<CAnno> CreateForTool(int type, AnnoListKind kind, int argument);
    // A copy of the annotation through its type's clone; null when the type has none.
    static std::unique_ptr<CAnno> CloneOf(const CAnno &annotation);
    // The clone of a class that copies nothing beyond what its record keeps: a new object,
    // then CopyThroughRecord.
    static Cloner BaseClone(Constructor create);
    // Makes `copy` (a new object of the class of `from`) a copy of `from`: the class's own state
    // through the record `from` writes, then the CAnno part and the record as read
    // (CAnno::CopyFrom), so that the copy writes what `from` writes. False when the class cannot
    // read that record (the copy then holds the CAnno part alone).
    static bool CopyThroughRecord(CAnno &copy, const CAnno &from);
};
