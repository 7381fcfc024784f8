// Self
#include "anno/basic/anno_note_registration.h"

// Local
#include "anno/basic/anno_arrow.h"
#include "anno/basic/anno_edit.h"
#include "anno/basic/anno_mark.h"
#include "anno/basic/anno_shutter_box.h"
#include "anno/basic/anno_shutter_poly.h"
#include "anno/basic/anno_text.h"
#include "anno/core/anno_type_registry.h"

namespace {

// Ties type numbers to a constructor and a clone function in CAnnoTypeRegistry. One group of
// classes is cloned by BaseClone over its own constructor; the others by a lambda that builds a
// fresh object and then picks the fullest copy that the real class of the source allows.
// RegisterNoteAnnotations does all the registering and installs the text editor last.
template<class T> void registerPlain(int type, AnnoListKind kind)
{
    const CAnnoTypeRegistry::Constructor create = [] { return std::make_unique<T>(); };
    CAnnoTypeRegistry::Register(type, kind, create, CAnnoTypeRegistry::BaseClone(create));
}

// A copy through the class's own CopyFrom; a stranger of the same type id gets the CAnno part.
template<class T, class Base = T> void registerCopied(int type, AnnoListKind kind)
{
    CAnnoTypeRegistry::Register(
        type, kind, [] { return std::make_unique<T>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<T>();
            // The cast goes by the real class of the source, not its type number, so CopyFrom
            // never reads members the source lacks.
            if (const auto *same = dynamic_cast<const Base *>(&from))
                copy->CopyFrom(*same);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

} // namespace

void RegisterNoteAnnotations()
{
    CAnnoTypeRegistry::Register(
        CAnno::AnnoText, AnnoListKind::Annotation, [] { return std::make_unique<CAnnoText>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<CAnnoText>();
            // The test is for CAnnoBoxText, not CAnnoText, so a CAnnoMark given to this clone
            // still hands over its box part.
            if (const auto *text = dynamic_cast<const CAnnoBoxText *>(&from))
                copy->CopyBoxFrom(*text);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
    registerPlain<CAnnoArrow>(CAnno::AnnoArrow, AnnoListKind::Annotation);
    registerCopied<CAnnoMark>(CAnno::AnnoMark, AnnoListKind::Annotation);
    registerPlain<CAnnoShutterRect>(CAnno::AnnoShutterRect, AnnoListKind::Shutter);
    registerPlain<CAnnoShutterEllipse>(CAnno::AnnoShutterEllipse, AnnoListKind::Shutter);
    registerCopied<CAnnoShutterPolygon>(CAnno::AnnoShutterPolygon, AnnoListKind::Shutter);
    registerPlain<CAnnoShutterFreeDraw>(CAnno::AnnoShutterFreeDraw, AnnoListKind::Shutter);
    InstallAnnoTextEditor();
}
