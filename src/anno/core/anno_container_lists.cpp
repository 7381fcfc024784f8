// CAnnoContainer: the two lists in their text form, and copies between containers. Kept apart
// from the tool and selection half because this is where nothing may be lost.
#include "anno/core/anno_container.h"

// std
#include <algorithm>
#include <climits>
// Qt
#include <QLoggingCategory>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_record.h"

Q_DECLARE_LOGGING_CATEGORY(lcAnnoContainer)

namespace {

// The live records in list order with each kept record back at its place among them: a list
// read and saved without a change comes out as it was read.
QString saveList(const std::vector<std::unique_ptr<CAnno>> &list, const QStringList &kept,
                 const std::vector<int> &places, const CAnno *skipped = nullptr)
{
    QString text;
    int written = 0;
    qsizetype k = 0;
    // The kept records whose place has come, or all that are left.
    const auto writeKept = [&](bool all) {
        for (; k < kept.size() && (all || (size_t(k) < places.size() ? places[size_t(k)] : INT_MAX) <= written);
             ++k, ++written)
            text += kept[k] + annorecord::kRecordSeparator;
    };
    for (const auto &a : list) {
        // A class that keeps nothing (the vertex square) writes no record and gets no entry.
        const QString record = a.get() != skipped ? a->RecordToWrite() : QString();
        if (record.isEmpty())
            continue;
        writeKept(false);
        text += record + annorecord::kRecordSeparator;
        ++written;
    }
    writeKept(true);
    return text;
}

// A short form of a record for the log: the user's texts stay out of it.
QString recordHead(const QString &record)
{
    return record.section(annorecord::kFieldSeparator, 0, 0).left(16);
}

// The annotation of a record whose class reads it; null, with the reason logged, when the
// record does not read or holds what its type cannot stand on (too few or too many points,
// a coordinate off any image): the caller keeps such a record as written.
std::unique_ptr<CAnno> readRecord(std::unique_ptr<CAnno> annotation, const QString &record)
{
    if (!annotation->FromString(record)) {
        qCWarning(lcAnnoContainer, "Unreadable annotation record \"%s...\" kept as written",
                  qPrintable(recordHead(record)));
        return nullptr;
    }
    const QString refusal = annotation->CheckRecord();
    if (!refusal.isEmpty()) {
        qCWarning(lcAnnoContainer, "A record of type %d (%s) refused, kept as written: %s", annotation->GetType(),
                  qPrintable(annotation->GetOwnTypeName()), qPrintable(refusal));
        return nullptr;
    }
    return annotation;
}

} // namespace

QString CAnnoContainer::SaveAnnotations() const
{
    // Written while a text is typed: the record carries what is typed so far, and a text that
    // is still empty, which the end of the edit would delete, is not written.
    const CAnno *skipped = nullptr;
    if (TextEditor && TextEditor->window()) {
        TextEditor->commitText();
        if (TextEditor->isTextEmpty())
            skipped = TextEditor->annotation();
    }
    const QString text = saveList(Annotations, KeptAnnotations, KeptAnnotationPlaces, skipped);
    return !LoadedAnnotationsWritten.isNull() && text == LoadedAnnotationsWritten ? LoadedAnnotations : text;
}

QString CAnnoContainer::SaveShutters() const
{
    const QString text = saveList(Shutters, KeptShutters, KeptShutterPlaces);
    return !LoadedShuttersWritten.isNull() && text == LoadedShuttersWritten ? LoadedShutters : text;
}

void CAnnoContainer::keepRecord(AnnoListKind kind, const QString &record)
{
    const bool shutters = kind == AnnoListKind::Shutter;
    QStringList &kept = shutters ? KeptShutters : KeptAnnotations;
    std::vector<int> &places = shutters ? KeptShutterPlaces : KeptAnnotationPlaces;
    places.resize(size_t(kept.size()), INT_MAX);
    places.push_back(int((shutters ? Shutters : Annotations).size()) + int(kept.size()));
    kept.append(record);
}

int CAnnoContainer::keptRecordsWithContent() const
{
    const auto withContent = [](const QStringList &kept) {
        return std::count_if(kept.begin(), kept.end(), [](const QString &record) { return !record.isEmpty(); });
    };
    return int(withContent(KeptAnnotations) + withContent(KeptShutters));
}

int CAnnoContainer::TakeUnshownRecordCount()
{
    const int unshown = keptRecordsWithContent();
    const int told = UnshownTold;
    UnshownTold = unshown;
    return unshown > told ? unshown : 0;
}

void CAnnoContainer::remember(CAnno *added, const QString &record)
{
    if (added)
        added->SetRecordAsRead(record, added->ToString());
}

void CAnnoContainer::bindLoaded(CAnno &annotation)
{
    annotation.SetPixelSpacing(SpacingX, SpacingY);
    annotation.SetViewData(&ViewData);
    annotation.SetLengthUnit(PropertyData.LengthUnit);
}

void CAnnoContainer::LoadAnnotations(const QString &list)
{
    // Only a list loaded into an empty one is the whole list.
    const bool whole = Annotations.empty() && KeptAnnotations.isEmpty();
    LoadedAnnotations = LoadedAnnotationsWritten = QString();
    loadAnnotationRecords(list);
    if (whole) {
        LoadedAnnotationsWritten = saveList(Annotations, KeptAnnotations, KeptAnnotationPlaces);
        LoadedAnnotations = list;
    }
}

void CAnnoContainer::loadAnnotationRecords(const QString &list)
{
    // An empty record holds nothing to show, but keeps its place: an edit then changes only
    // the records it touches.
    for (const QString &record : annorecord::splitList(list, annorecord::EmptyRecords::Keep)) {
        if (record.isEmpty()) {
            keepRecord(AnnoListKind::Annotation, record);
            continue;
        }
        int type = 0;
        annorecord::Reader reader(record);
        if (!reader.readInt(&type)) {
            qCWarning(lcAnnoContainer, "Annotation record without a type id kept as written");
            keepRecord(AnnoListKind::Annotation, record);
            continue;
        }
        if (type == CAnno::AnnoCobbAngle) {
            loadOldCobbAngle(record);
            continue;
        }
        std::unique_ptr<CAnno> annotation = CAnnoTypeRegistry::Create(type, AnnoListKind::Annotation);
        if (!annotation) {
            qCWarning(lcAnnoContainer, "No annotation class reads type %d; its record is kept as written", type);
            keepRecord(AnnoListKind::Annotation, record);
            continue;
        }
        annotation = readRecord(std::move(annotation), record);
        if (!annotation) {
            keepRecord(AnnoListKind::Annotation, record);
            continue;
        }
        bindLoaded(*annotation);
        remember(AddAnnotation(std::move(annotation)), record);
    }
}

void CAnnoContainer::loadOldCobbAngle(const QString &record)
{
    std::unique_ptr<CAnno> old = CAnnoTypeRegistry::Create(CAnno::AnnoCobbAngle, AnnoListKind::Annotation);
    std::unique_ptr<CAnno> cobb = CAnnoTypeRegistry::Create(CAnno::AnnoCobbAngleEx, AnnoListKind::Annotation);
    // Read by the old class itself: its record carries a field of its own before the points.
    if (old)
        old = readRecord(std::move(old), record);
    if (!old || !cobb || old->GetPointCount() < 5) {
        qCWarning(lcAnnoContainer, "An old Cobb angle record could not be converted; it is kept as written");
        keepRecord(AnnoListKind::Annotation, record);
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
    remember(AddAnnotation(std::move(cobb)), record);
}

void CAnnoContainer::LoadShutters(const QString &list)
{
    const bool whole = Shutters.empty() && KeptShutters.isEmpty();
    LoadedShutters = LoadedShuttersWritten = QString();
    loadShutterRecords(list);
    if (whole) {
        LoadedShuttersWritten = saveList(Shutters, KeptShutters, KeptShutterPlaces);
        LoadedShutters = list;
    }
}

void CAnnoContainer::loadShutterRecords(const QString &list)
{
    for (const QString &record : annorecord::splitList(list, annorecord::EmptyRecords::Keep)) {
        if (record.isEmpty()) {
            keepRecord(AnnoListKind::Shutter, record);
            continue;
        }
        int type = 0;
        annorecord::Reader reader(record);
        std::unique_ptr<CAnno> shutter;
        if (reader.readInt(&type))
            shutter = CAnnoTypeRegistry::Create(type, AnnoListKind::Shutter);
        if (!shutter)
            qCWarning(lcAnnoContainer, "Shutter record \"%s...\" has no class to read it; kept as written",
                      qPrintable(recordHead(record)));
        else
            shutter = readRecord(std::move(shutter), record);
        if (!shutter) {
            keepRecord(AnnoListKind::Shutter, record);
            continue;
        }
        bindLoaded(*shutter);
        remember(AddShutter(std::move(shutter)), record);
    }
}

std::unique_ptr<CAnno> CAnnoContainer::CloneAnnotation(const CAnno &annotation)
{
    // The clone's CopyFrom carries the record as read.
    std::unique_ptr<CAnno> copy = CAnnoTypeRegistry::CloneOf(annotation);
    if (copy)
        copy->SetViewData(&ViewData);
    return copy;
}

std::unique_ptr<CAnno> CAnnoContainer::copyForList(const CAnno &annotation, AnnoListKind kind)
{
    std::unique_ptr<CAnno> copy = CloneAnnotation(annotation);
    if (!copy) {
        // No clone for the type: a copy through the record, or the record itself. The record
        // is the program's own, not input: what stood as an object stays one, unchecked.
        copy = CAnnoTypeRegistry::Create(annotation.GetType(), kind);
        const QString record = annotation.ToString();
        if (copy && !CAnnoTypeRegistry::CopyThroughRecord(*copy, annotation))
            copy = nullptr;
        if (!copy) {
            qCWarning(lcAnnoContainer, "An annotation of type %d could not be copied; its record is kept as written",
                      annotation.GetType());
            keepRecord(kind, record);
            return nullptr;
        }
    }
    copy->SetViewData(&ViewData);
    return copy;
}

namespace {

bool isCalibrationType(int type)
{
    return type == CAnno::AnnoCalibrationLine || type == CAnno::AnnoCalibrationCircle;
}

std::vector<const CAnno *> entriesOf(const std::vector<std::unique_ptr<CAnno>> &list, bool selectedOnly,
                                     bool withCalibrations)
{
    std::vector<const CAnno *> out;
    for (const auto &a : list) {
        if (!a || (selectedOnly && !a->IsSelected()) || (!withCalibrations && isCalibrationType(a->GetType())))
            continue;
        out.push_back(a.get());
    }
    return out;
}

} // namespace

void CAnnoContainer::dropAnnotationsFor(const std::vector<const CAnno *> &incoming)
{
    // A calibration that comes back in the new list is not announced as deleted: the receiver
    // would clear the image's calibration under the copy that still carries it.
    const auto returns = [&incoming](int type) {
        return std::any_of(incoming.begin(), incoming.end(), [type](const CAnno *a) { return a->GetType() == type; });
    };
    std::vector<int> ids;
    for (const auto &a : Annotations) {
        if (a)
            ids.push_back(a->Id());
    }
    for (int id : ids) {
        // Looked up for each: a receiver of the notice may change the list.
        const auto it
            = std::find_if(Annotations.begin(), Annotations.end(), [id](const auto &a) { return a && a->Id() == id; });
        if (it == Annotations.end())
            continue;
        if (!returns((*it)->GetType()))
            NotifyDeleted(**it);
        eraseListed(Annotations, id);
    }
    Annotations.clear();
}

int CAnnoContainer::CloneAnnotationsFrom(const CAnnoContainer &other)
{
    if (&other == this)
        return int(FadedCopies.size());
    EndTextEdit();
    dropAnnotationsFor(entriesOf(other.Annotations, false, true));
    cloneList(entriesOf(other.Annotations, false, true), &other, AnnoListKind::Annotation);
    FadedCopies.clear();
    for (const auto &copy : other.FadedCopies) {
        if (std::unique_ptr<CAnno> clone = copy ? CloneAnnotation(*copy) : nullptr)
            FadedCopies.push_back(std::move(clone));
    }
    return int(other.FadedCopies.size());
}

int CAnnoContainer::CloneShuttersFrom(const CAnnoContainer &other)
{
    if (&other != this)
        cloneList(entriesOf(other.Shutters, false, true), &other, AnnoListKind::Shutter);
    return int(other.Shutters.size());
}

int CAnnoContainer::CloneSelectedAnnotationsFrom(const CAnnoContainer &other)
{
    if (&other != this) {
        EndTextEdit();
        const std::vector<const CAnno *> selected = entriesOf(other.Annotations, true, false);
        dropAnnotationsFor(selected);
        cloneList(selected, nullptr, AnnoListKind::Annotation);
    }
    return int(other.Annotations.size());
}

int CAnnoContainer::CloneSelectedShuttersFrom(const CAnnoContainer &other)
{
    if (&other != this)
        cloneList(entriesOf(other.Shutters, true, true), nullptr, AnnoListKind::Shutter);
    return int(other.Shutters.size());
}

CAnno *CAnnoContainer::PasteAnnotation(const CAnno &annotation)
{
    std::unique_ptr<CAnno> clone = CloneAnnotation(annotation);
    if (!clone)
        return nullptr;
    clone->ForgetRecordAsRead();
    // An image has one calibration: the pasted one replaces both kinds.
    if (clone->GetType() == CAnno::AnnoCalibrationLine) {
        DeleteByType(CAnno::AnnoCalibrationCircle);
        DeleteByType(CAnno::AnnoCalibrationLine);
    } else if (clone->GetType() == CAnno::AnnoCalibrationCircle) {
        DeleteByType(CAnno::AnnoCalibrationLine);
        DeleteByType(CAnno::AnnoCalibrationCircle);
    }
    return AddAnnotation(std::move(clone));
}

void CAnnoContainer::PasteShutter(const CAnno &shutter)
{
    std::unique_ptr<CAnno> clone = CloneAnnotation(shutter);
    if (!clone)
        return;
    clone->ForgetRecordAsRead();
    const int type = clone->GetType();
    if (type >= CAnno::AnnoShutterRect && type <= CAnno::AnnoShutterFreeDraw)
        DeleteByType(type);
    AddShutter(std::move(clone));
}

bool CAnnoContainer::ContainsEqual(const CAnno &annotation) const
{
    const auto equal = [&annotation](const std::unique_ptr<CAnno> &a) {
        return a && a.get() != &annotation && a->GetType() == annotation.GetType() && a->IsEqual(annotation);
    };
    return std::any_of(Annotations.begin(), Annotations.end(), equal)
        || std::any_of(Shutters.begin(), Shutters.end(), equal);
}

void CAnnoContainer::OffsetUntilUnique(CAnno &annotation, int step) const
{
    // Without points or a step the loop could never end.
    if (step == 0 || annotation.GetPointCount() == 0)
        return;
    while (ContainsEqual(annotation))
        annotation.OffsetPoints(step);
}

void CAnnoContainer::cloneList(const std::vector<const CAnno *> &from, const CAnnoContainer *keptOf, AnnoListKind kind)
{
    const bool shutters = kind == AnnoListKind::Shutter;
    if (Current && !OwnedCurrent)
        Current = nullptr; // it may be one of the entries replaced here
    (shutters ? Shutters : Annotations).clear();
    QStringList &kept = shutters ? KeptShutters : KeptAnnotations;
    std::vector<int> &places = shutters ? KeptShutterPlaces : KeptAnnotationPlaces;
    kept = keptOf ? (shutters ? keptOf->KeptShutters : keptOf->KeptAnnotations) : QStringList();
    places = keptOf ? (shutters ? keptOf->KeptShutterPlaces : keptOf->KeptAnnotationPlaces) : std::vector<int>();
    // A whole list copied is the list the other read, and saves as it does while nobody edits it.
    QString &loaded = shutters ? LoadedShutters : LoadedAnnotations;
    QString &loadedWritten = shutters ? LoadedShuttersWritten : LoadedAnnotationsWritten;
    loaded = keptOf ? (shutters ? keptOf->LoadedShutters : keptOf->LoadedAnnotations) : QString();
    loadedWritten = keptOf ? (shutters ? keptOf->LoadedShuttersWritten : keptOf->LoadedAnnotationsWritten) : QString();
    for (const CAnno *a : from) {
        if (std::unique_ptr<CAnno> copy = copyForList(*a, kind)) {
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
    ViewData.RecordedPoints = nullptr;          // the other's drawing pass is not this one's
    ViewData.CursorPlacer = CursorPlacer.get(); // and its cell is not this one's
    CloneShuttersFrom(*container);
    CloneAnnotationsFrom(*container);
    // The same image's records: what the other's cell told, this one need not tell again.
    UnshownTold = container->UnshownTold;
    UpdateViewDependentAnnotations();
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
