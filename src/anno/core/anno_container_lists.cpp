// CAnnoContainer: the two lists in their text form, and copies between containers. Kept apart
// from the tool and selection half because this is where nothing may be lost.
#include "anno/core/anno_container.h"

// Qt
#include <QLoggingCategory>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_record.h"

Q_DECLARE_LOGGING_CATEGORY(lcAnnoContainer)

namespace {

QString saveList(const std::vector<std::unique_ptr<CAnno>> &list, const QStringList &kept)
{
    QString text;
    for (const auto &a : list)
        text += a->ToString() + annorecord::kRecordSeparator;
    for (const QString &record : kept)
        text += record + annorecord::kRecordSeparator;
    return text;
}

// A short form of a record for the log: the user's texts stay out of it.
QString recordHead(const QString &record)
{
    return record.section(annorecord::kFieldSeparator, 0, 0).left(16);
}

} // namespace

QString CAnnoContainer::SaveAnnotations() const
{
    return saveList(Annotations, KeptAnnotations);
}

QString CAnnoContainer::SaveShutters() const
{
    return saveList(Shutters, KeptShutters);
}

void CAnnoContainer::bindLoaded(CAnno &annotation)
{
    annotation.SetPixelSpacing(SpacingX, SpacingY);
    annotation.SetViewData(&ViewData);
    annotation.SetLengthUnit(PropertyData.LengthUnit);
}

void CAnnoContainer::LoadAnnotations(const QString &list)
{
    for (const QString &record : annorecord::splitList(list)) {
        int type = 0;
        annorecord::Reader reader(record);
        if (!reader.readInt(&type)) {
            qCWarning(lcAnnoContainer, "Annotation record without a type id kept as written");
            KeptAnnotations.append(record);
            continue;
        }
        if (type == CAnno::AnnoCobbAngle) {
            loadOldCobbAngle(record);
            continue;
        }
        std::unique_ptr<CAnno> annotation = CAnnoTypeRegistry::Create(type, AnnoListKind::Annotation);
        if (!annotation) {
            qCWarning(lcAnnoContainer, "No annotation class reads type %d; its record is kept as written", type);
            KeptAnnotations.append(record);
            continue;
        }
        if (!annotation->FromString(record)) {
            qCWarning(lcAnnoContainer, "Unreadable annotation record \"%s...\" kept as written",
                      qPrintable(recordHead(record)));
            KeptAnnotations.append(record);
            continue;
        }
        bindLoaded(*annotation);
        AddAnnotation(std::move(annotation));
    }
}

void CAnnoContainer::loadOldCobbAngle(const QString &record)
{
    std::unique_ptr<CAnno> old = CAnnoTypeRegistry::Create(CAnno::AnnoCobbAngle, AnnoListKind::Annotation);
    std::unique_ptr<CAnno> cobb = CAnnoTypeRegistry::Create(CAnno::AnnoCobbAngleEx, AnnoListKind::Annotation);
    if (!old || !cobb || !old->ParseRecord(record) || old->GetPointCount() < 5) {
        qCWarning(lcAnnoContainer, "An old Cobb angle record could not be converted; it is kept as written");
        KeptAnnotations.append(record);
        return;
    }
    old->SetPixelSpacing(SpacingX, SpacingY);
    cobb->SetPixelSpacing(SpacingX, SpacingY);
    cobb->CopyFrom(*old);
    cobb->SetType(CAnno::AnnoCobbAngleEx);
    cobb->ClearPoints();
    // The old class stored the point it derives as its fifth; the new one derives it as its
    // third while its first four points are placed.
    for (int i = 0; i < 4; ++i)
        cobb->AddImagePoint(old->GetPoint(i)->x(), old->GetPoint(i)->y());
    if (QPoint *derived = cobb->GetPoint(2))
        *derived = *old->GetPoint(4);
    cobb->SetState(CAnno::StateIdle);
    bindLoaded(*cobb);
    AddAnnotation(std::move(cobb));
}

void CAnnoContainer::LoadShutters(const QString &list)
{
    for (const QString &record : annorecord::splitList(list)) {
        int type = 0;
        annorecord::Reader reader(record);
        std::unique_ptr<CAnno> shutter;
        if (reader.readInt(&type))
            shutter = CAnnoTypeRegistry::Create(type, AnnoListKind::Shutter);
        if (!shutter || !shutter->FromString(record)) {
            qCWarning(lcAnnoContainer, "Shutter record \"%s...\" has no class to read it; kept as written",
                      qPrintable(recordHead(record)));
            KeptShutters.append(record);
            continue;
        }
        bindLoaded(*shutter);
        AddShutter(std::move(shutter));
    }
}

std::unique_ptr<CAnno> CAnnoContainer::CloneAnnotation(const CAnno &annotation) const
{
    return CAnnoTypeRegistry::CloneOf(annotation);
}

std::unique_ptr<CAnno> CAnnoContainer::copyForList(const CAnno &annotation, AnnoListKind kind, QStringList *kept)
{
    std::unique_ptr<CAnno> copy = CloneAnnotation(annotation);
    if (!copy) {
        // No clone for the type: a copy through the record, or the record itself.
        copy = CAnnoTypeRegistry::Create(annotation.GetType(), kind);
        const QString record = annotation.ToString();
        if (!copy || !copy->FromString(record)) {
            kept->append(record);
            return nullptr;
        }
    }
    copy->SetViewData(&ViewData);
    return copy;
}

void CAnnoContainer::CloneAnnotationsFrom(const CAnnoContainer &other)
{
    if (&other == this)
        return;
    EndTextEdit();
    cloneList(other.Annotations, other.KeptAnnotations, AnnoListKind::Annotation);
}

void CAnnoContainer::CloneShuttersFrom(const CAnnoContainer &other)
{
    if (&other == this)
        return;
    cloneList(other.Shutters, other.KeptShutters, AnnoListKind::Shutter);
}

void CAnnoContainer::cloneList(const std::vector<std::unique_ptr<CAnno>> &from, const QStringList &fromKept,
                               AnnoListKind kind)
{
    const bool shutters = kind == AnnoListKind::Shutter;
    if (Current && !OwnedCurrent)
        Current = nullptr; // it may be one of the entries replaced here
    (shutters ? Shutters : Annotations).clear();
    QStringList &kept = shutters ? KeptShutters : KeptAnnotations;
    kept = fromKept;
    for (const auto &a : from) {
        if (std::unique_ptr<CAnno> copy = copyForList(*a, kind, &kept)) {
            if (shutters)
                AddShutter(std::move(copy));
            else
                AddAnnotation(std::move(copy));
        }
    }
}

void CAnnoContainer::CopyFrom(const AnnoContainerInterface &other)
{
    if (&other == this)
        return;
    const auto *container = dynamic_cast<const CAnnoContainer *>(&other);
    if (!container) {
        DeleteAll();
        LoadShutters(other.SaveShutters());
        LoadAnnotations(other.SaveAnnotations());
        return;
    }
    PropertyData = container->PropertyData;
    ViewData = container->ViewData;
    EditMode = container->EditMode;
    ButtonDown = container->ButtonDown;
    RightPress = container->RightPress;
    Locked = container->Locked;
    KeepTextEdit = container->KeepTextEdit;
    KeepSelection = container->KeepSelection;
    Tool = container->Tool;
    SpacingX = container->SpacingX;
    SpacingY = container->SpacingY;
    Scale = container->Scale;
    CreatorName = container->CreatorName;
    CloneAnnotationsFrom(*container);
    CloneShuttersFrom(*container);
}

void CAnnoContainer::SetDefaultProperties(const AnnoPropertyDefaults &d)
{
    const _ANNO_PROPERTY_DATA_ defaults;
    const auto checked = [](const char *name, int value, bool ok, int fallback) {
        if (ok)
            return value;
        qCWarning(lcAnnoContainer, "Annotation %s %d is out of range; %d is used", name, value, fallback);
        return fallback;
    };
    PropertyData.AnchorSize = checked("anchor size", d.AnchorSize, d.AnchorSize > 0, defaults.AnchorSize);
    PropertyData.AnchorColor = unsigned(d.Color) & 0xFFFFFFu;
    PropertyData.AnchorTransparency
        = checked("anchor transparency", d.Transparency, d.Transparency >= 0 && d.Transparency <= 100,
                  defaults.AnchorTransparency);
    PropertyData.AnchorShape = checked("anchor shape", d.Shape, d.Shape == 0 || d.Shape == 1, defaults.AnchorShape);
    PropertyData.LengthUnit = checked("length unit", d.Unit, d.Unit >= 0 && d.Unit <= 2, defaults.LengthUnit);
}
