// CAnnoContainer: the paint pass over an image's annotations and the choice of each one's
// drawing from the mouse-side state. Apart from anno_container.cpp (tools, queries, deletion,
// the image changing under the annotations) because it is the one part every paint runs.
#include "anno/core/anno_container.h"

// std
#include <algorithm>
#include <optional>
// Qt
#include <QByteArray>
#include <QHash>
#include <QTimer>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_cell_placement.h"
#include "anno/core/anno_kept_pictures.h"
#include "anno/core/anno_ex.h"
#include "anno/core/anno_paint_key.h"
#include "platform/qpainter_graphics.h"
#include "view/cell/ui_instance_base.h"

void CAnnoContainer::Draw(platform::Graphics &graphics, const platform::Rect &imageArea,
                          const platform::Rect &imageRect)
{
    if (Locked)
        return;
    ViewData.DisplayRect = imageArea;
    ViewData.ImageRect = imageRect;
    // The pass owns the recorded segments: the annotations reach them through the view record
    // while it runs, and nothing of them outlives it.
    std::vector<QPointF> recorded;
    ViewData.RecordedPoints = &recorded;
    std::vector<std::function<void(platform::Graphics &)>> labels;
    ViewData.DeferredLabels = &labels;
    // What the cell writes on itself, and every label as it is placed: the labels of the pass
    // keep off all of it. Where a pass of the cell as it shows now has had to leave values out,
    // the room where the cell says so is kept free of them too. A note is written for the reader
    // as the corner lines are: the values keep off it as well.
    const QRect area = ViewData.ShownArea.toQRect();
    HiddenNoteReserved = !HiddenNoteRoom.isEmpty() && HiddenNoteArea == area && HiddenNoteAt == HiddenNoteRoom;
    std::vector<QRectF> written = ViewData.WrittenBoxes;
    if (HiddenNoteReserved)
        written.emplace_back(HiddenNoteRoom);
    for (const auto &a : Annotations) {
        const QRectF note = a ? a->WrittenBox(imageArea, imageRect) : QRectF();
        if (!note.isEmpty())
            written.push_back(graphics.transform().mapRect(note));
    }
    AnnoCellPlacement placement(written);
    ViewData.CellPlacement = &placement;
    const struct EndOfPass {
        _ANNO_VIEW_DATA_ &view;
        ~EndOfPass()
        {
            view.RecordedPoints = nullptr;
            view.DeferredLabels = nullptr;
            view.CellPlacement = nullptr;
        }
    } endOfPass {ViewData};

    for (const auto &shutter : Shutters)
        DrawAnnotation(graphics, imageArea, imageRect, shutter.get());
    // Pictures are kept of what a painter on an image shows; other surfaces record or measure.
    auto *surface = dynamic_cast<platform::QPainterGraphics *>(&graphics);
    AnnoKeptPictures *pictures = surface ? &AnnoKeptPictures::of(this) : nullptr;
    if (pictures) {
        ++pictures->pass;
        surface->beginKeptGroups(pictures->groups);
    }
    // A selected object follows the mouse while the button is down and in the edit mode; every
    // other complete object is drawn as at rest.
    const bool atRest = !EditMode && !ButtonDown;
    // What lies under the annotation being drawn, as a print: what the surface had under the
    // annotations, then each one drawn so far by its paint key (a drawing is what its key says).
    // None once something without a key was drawn: a picture drawn over the pixels then checks
    // them.
    std::optional<quint64> under = surface && Shutters.empty() ? surface->underPrint() : std::nullopt;
    const auto drawnOver = [&under](const QByteArray *key) {
        if (under && key)
            under = qHash(*key, size_t(*under));
        else
            under.reset();
    };

    // The paint key of an object at rest, the state a drawing reads set first as DrawAnnotation
    // sets it; false for one that tells none.
    const auto paintKey = [&](CAnno *object, QByteArray &key) {
        if (atRest)
            HandleDragLatch = false;
        object->SetScale(Scale);
        object->SetAnchorPoint(TrackPoints[0].x(), TrackPoints[0].y());
        const auto *keyed = dynamic_cast<const CAnnoEx *>(object);
        key.reserve(2048); // most keys fit: one allocation, not one per doubling
        if (!keyed || !keyed->AppendPaintKey(key))
            return false;
        annokey::appendAll(key, imageArea, imageRect, ViewData.ShownArea, ViewData.ImageWidth, ViewData.ImageHeight,
                           ViewData.ShowResultPanels, ViewData.ShowLabels, ViewData.NumberColor);
        return true;
    };
    const auto entryOf = [&](CAnno *object) {
        std::unique_ptr<AnnoKeptPictures::Entry> &slot = pictures->entries[object];
        if (!slot)
            slot = std::make_unique<AnnoKeptPictures::Entry>();
        slot->pass = pictures->pass;
        return slot.get();
    };
    // Its labels' places depend on what the cell held where they looked for room when it was
    // last drawn: while that stays, so do they, and the drawing keeps its pictures. The key
    // holds the placing.
    const auto placingOf = [&](AnnoKeptPictures::Entry *kept, QByteArray &key) {
        const bool sameRoom
            = kept->lastFigure == key && (kept->looked.isNull() || placement.Print(kept->looked) == kept->lookedPrint);
        if (!sameRoom) {
            kept->lastFigure = key;
            ++kept->placing;
        }
        annokey::append(key, kept->placing);
        return sameRoom;
    };
    // What the labels drawn since `before` put on the cell, and where they looked for room.
    const auto took = [&](AnnoKeptPictures::Entry *kept, size_t before, size_t hiddenBefore) {
        kept->hiddenLabels = placement.Hidden() - hiddenBefore;
        kept->looked = placement.TakeLooked();
        kept->placedBoxes.assign(placement.Count() > before ? size_t(placement.Count() - before) : 0, QRectF());
        for (size_t i = before; i < placement.Count(); ++i)
            kept->placedBoxes[i - before] = placement.At(i);
        // What the cell held there as this annotation began, which the next paint compares.
        placement.Truncate(before);
        kept->lookedPrint = placement.Print(kept->looked);
        for (const QRectF &box : kept->placedBoxes)
            placement.Add(box);
    };

    // A selected figure's values take their room first, drawn in its turn where they were
    // placed: selecting a figure shows the values a crowded cell left out, others giving way.
    // While its drawing and the room it took stay, its labels stand where they stood, from its
    // pictures, and nothing of it is drawn again.
    struct PlacedFirst {
        CAnnoEx *ex = nullptr;
        AnnoKeptPictures::Entry *kept = nullptr; // with a key: drawn in its turn as one at rest
        QByteArray key;
    };
    std::vector<PlacedFirst> placedFirst;
    if (atRest && Annotations.size() > 1) {
        for (const auto &annotation : Annotations) {
            auto *ex = dynamic_cast<CAnnoEx *>(annotation.get());
            if (!ex || !ex->IsSelected() || ex->IsIncomplete() || !ex->DrawsValueLabels())
                continue;
            PlacedFirst first;
            first.ex = ex;
            placement.TakeLooked();
            const size_t before = placement.Count();
            const size_t hiddenBefore = placement.Hidden();
            if (pictures && !ex->PaintsOverPixels() && paintKey(ex, first.key)) {
                first.kept = entryOf(ex);
                annokey::append(first.key, true); // placed first: not the places of a paint in its turn
                if (placingOf(first.kept, first.key) && surface->blendsKept(first.kept->body, first.key)) {
                    for (const QRectF &box : first.kept->placedBoxes)
                        placement.Add(box);
                    placement.Hide(first.kept->hiddenLabels);
                    placedFirst.push_back(std::move(first));
                    continue;
                }
            }
            ex->SetScale(Scale);
            ex->SetAnchorPoint(TrackPoints[0].x(), TrackPoints[0].y());
            ex->PlaceValuesFirst(graphics, imageArea, imageRect);
            if (first.kept)
                took(first.kept, before, hiddenBefore);
            placedFirst.push_back(std::move(first));
        }
    }
    const struct EndPlacedFirst {
        const std::vector<PlacedFirst> &placed;
        ~EndPlacedFirst()
        {
            for (const PlacedFirst &first : placed)
                first.ex->EndValuesPlacedFirst();
        }
    } endPlacedFirst {placedFirst};
    // A listed annotation is drawn as DrawAnnotation draws it; one at rest that tells its paint
    // key, from the pictures kept of it while the key holds.
    const auto drawListed = [&](CAnno *object) {
        const auto placed = std::find_if(placedFirst.begin(), placedFirst.end(),
                                         [object](const PlacedFirst &first) { return first.ex == object; });
        const PlacedFirst *first = placed != placedFirst.end() ? &*placed : nullptr;
        if (first ? !first->kept : !object || !surface || object->IsIncomplete() || (!atRest && object->IsSelected())) {
            DrawAnnotation(graphics, imageArea, imageRect, object);
            drawnOver(nullptr);
            return;
        }
        QByteArray key;
        AnnoKeptPictures::Entry *kept = nullptr;
        if (first) {
            // Its labels took their room already.
            key = first->key;
            kept = first->kept;
        } else {
            if (!paintKey(object, key)) {
                DrawAnnotation(graphics, imageArea, imageRect, object);
                drawnOver(nullptr);
                return;
            }
            kept = entryOf(object);
            placingOf(kept, key);
            placement.TakeLooked();
        }
        const size_t before = placement.Count();
        const size_t hiddenBefore = placement.Hidden();
        const auto tookInTurn = [&] {
            if (!first)
                took(kept, before, hiddenBefore);
        };
        // A picture is made of what was drawn twice alike: a state that changes at every paint (a
        // row followed by the mouse, two views painting in turn) is drawn as it always was, and
        // what the annotation's drawing leaves for its hit tests is that of the view in question.
        if (kept->lastKey != key) {
            kept->lastKey = key;
            kept->body.clear();
            kept->labels.clear();
            kept->labelPaints.clear();
            DrawAnnotation(graphics, imageArea, imageRect, object);
            tookInTurn();
            drawnOver(&key);
            return;
        }
        std::vector<std::function<void(platform::Graphics &)>> own;
        bool drawn = false;
        const auto draw = [&](platform::Graphics &into) {
            drawn = true;
            own.clear();
            // A picture may run the drawing more than once (its bounds, then its pixels): each
            // run places its labels on the cell as the first did.
            placement.Truncate(before);
            placement.ForgetHiddenAfter(hiddenBefore);
            placement.TakeLooked();
            std::vector<std::function<void(platform::Graphics &)>> *const pass = ViewData.DeferredLabels;
            ViewData.DeferredLabels = &own;
            DrawAnnotation(into, imageArea, imageRect, object);
            ViewData.DeferredLabels = pass;
        };
        const auto *keyed = dynamic_cast<const CAnnoEx *>(object);
        if (keyed->PaintsOverPixels())
            surface->drawKeptOver(kept->body, key, draw, under);
        else
            surface->drawKept(kept->body, key, draw);
        drawnOver(&key);
        if (drawn) {
            kept->labelPaints = std::move(own); // the same labels while the key holds
            tookInTurn();
        } else if (!first) {
            // Drawn from its picture: its labels stand where they stood, on the cell as well.
            for (const QRectF &box : kept->placedBoxes)
                placement.Add(box);
            placement.Hide(kept->hiddenLabels);
        }
        // The labels in the place the annotation's own would take: after every line of the image,
        // from their picture, or drawn again when it cannot be kept.
        ViewData.DeferredLabels->push_back([kept, key](platform::Graphics &into) {
            const auto paint = [kept](platform::Graphics &g) {
                for (const auto &label : kept->labelPaints)
                    label(g);
            };
            if (auto *keeping = dynamic_cast<platform::QPainterGraphics *>(&into))
                keeping->drawKept(kept->labels, key, paint);
            else
                paint(into);
        });
    };
    for (const auto &annotation : Annotations)
        drawListed(annotation.get());
    for (const auto &copy : FadedCopies)
        drawFadedCopy(graphics, imageArea, imageRect, copy.get());

    const QPoint last = TrackPoints[0];
    if (ButtonDown) {
        if ((Tool < 0 || Tool > 3) && Current) {
            Current->DrawTrackingPoint(graphics, last.x(), last.y(), imageArea, imageRect);
            if (Current->GetType() == CAnno::AnnoFragmentLasso)
                followLassoTrail(last, imageArea, imageRect, false);
        }
    } else if ((Tool < 0 || Tool > 3) && Current) {
        Current->DrawTrackingPoint(graphics, last.x(), last.y(), imageArea, imageRect);
    }

    HiddenValueCount = placement.Hidden();
    if (HiddenValueCount > 0 && !HiddenNoteReserved && !HiddenNoteRoom.isEmpty()) {
        // The next pass keeps the note's room free, for as long as the cell shows the same (the
        // cell paints again for it).
        HiddenNoteArea = area;
        HiddenNoteAt = HiddenNoteRoom;
    }

    // Kept for a notice about the cell, which keeps off them.
    ShownBoxes.resize(placement.Count());
    for (size_t i = 0; i < placement.Count(); ++i)
        ShownBoxes[i] = placement.At(i);

    // The values last, over every line and handle of the image.
    ViewData.DeferredLabels = nullptr;
    for (const auto &paint : labels)
        paint(graphics);
    if (pictures) {
        surface->endKeptGroups();
        // The pictures of annotations not drawn lately (gone, or off the list) go.
        const quint64 pass = pictures->pass;
        std::erase_if(pictures->entries, [pass](const auto &entry) {
            return entry.second->pass + AnnoKeptPictures::kKeptPasses < pass;
        });
    }
}

void CAnnoContainer::SetWrittenBoxes(const std::vector<QRect> &boxes)
{
    ViewData.WrittenBoxes.assign(boxes.begin(), boxes.end());
}

void CAnnoContainer::followLassoTrail(QPoint pointer, const platform::Rect &display, const platform::Rect &image,
                                      bool every)
{
    if (LassoTrail.empty())
        LassoTrail.push_back(pointer);
    if (!Current || Current->GetType() != CAnno::AnnoFragmentLasso) {
        LassoTrail.clear();
        return;
    }
    // A paint follows a few of the positions waiting and leaves the rest to the paints after
    // it, so that a burst of moves never holds the interface; the release follows them all.
    constexpr size_t kPositionsPerPaint = 8;
    const size_t count = every ? LassoTrail.size() : std::min(LassoTrail.size(), kPositionsPerPaint);
    bool more = false;
    for (size_t i = 0; i < count; ++i)
        more = Current->SeekEdge(LassoTrail[i], LassoBuffer, ViewData.ImageWidth, ViewData.ImageHeight, display, image);
    LassoTrail.erase(LassoTrail.begin(), LassoTrail.begin() + qsizetype(count));
    if ((more || !LassoTrail.empty()) && !every && OwnerWindow) {
        // Another paint goes on where this one stopped, also while the pointer rests.
        QTimer::singleShot(0, OwnerWindow.data(), [cell = OwnerWindow] {
            if (cell)
                cell->update();
        });
    }
}

namespace {

std::unordered_map<const CAnnoContainer *, std::unique_ptr<AnnoKeptPictures>> &keptByContainer()
{
    // Never destroyed, as the pictures' budget: a container that outlives the statics (a study
    // Qt tears down at exit) still forgets its pictures here.
    static auto *const table = new std::unordered_map<const CAnnoContainer *, std::unique_ptr<AnnoKeptPictures>>;
    return *table;
}

} // namespace

AnnoKeptPictures &AnnoKeptPictures::of(const CAnnoContainer *container)
{
    std::unique_ptr<AnnoKeptPictures> &pictures = keptByContainer()[container];
    if (!pictures)
        pictures = std::make_unique<AnnoKeptPictures>();
    return *pictures;
}

void AnnoKeptPictures::forget(const CAnnoContainer *container)
{
    keptByContainer().erase(container);
}


void CAnnoContainer::drawFadedCopy(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image, CAnno *copy)
{
    if (!copy)
        return;
    // For this one call: the faded copies' own handle colour, and drawn as at rest.
    constexpr platform::ColorRef kFadedAnchorColor = 0x00D68F03; // RGB(3, 143, 214)
    const platform::ColorRef anchorColor = copy->GetAnchorColor();
    const int tool = Tool;
    copy->SetAnchorColor(kFadedAnchorColor);
    Tool = 0;
    DrawAnnotation(graphics, display, image, copy);
    Tool = tool;
    copy->SetAnchorColor(anchorColor);
}

void CAnnoContainer::DrawAnnotation(platform::Graphics &graphics, const platform::Rect &display,
                                    const platform::Rect &image, CAnno *object)
{
    if (!object)
        return;
    const QPoint last = TrackPoints[0];
    const QPoint offset = TrackPoints[2];
    object->SetScale(Scale);
    object->SetAnchorPoint(last.x(), last.y());
    const bool selected = object->IsSelected();
    if (EditMode) {
        if (selected) {
            object->DrawTrackingMove(graphics, offset.x(), offset.y(), display, image);
        } else {
            object->Draw(graphics, display, image);
            object->DrawAnchors(graphics, display, image);
        }
        return;
    }
    if (!ButtonDown) {
        HandleDragLatch = false;
        object->Draw(graphics, display, image);
        // A text being typed shows its editor, not the handles of its box about it.
        const bool edited = TextEditor && TextEditor->window() && TextEditor->annotation() == object;
        if (!object->IsIncomplete() && !edited)
            object->DrawAnchors(graphics, display, image);
        return;
    }
    if (!selected) {
        object->Draw(graphics, display, image);
        if (!object->IsIncomplete())
            object->DrawAnchors(graphics, display, image);
    } else if (Tool == 1) {
        // A press that has not gone past a click's span moves nothing, nor asks the class to.
        if (HandleDragLatch)
            object->DrawTrackingMove(graphics, offset.x(), offset.y(), display, image);
        else
            object->Draw(graphics, display, image);
    } else if (Tool == 2) {
        // Only the object whose handle is pressed follows the pointer: another selected one
        // may still hold the index of a handle it was dragged by long ago.
        if (object != Current) {
            object->Draw(graphics, display, image);
            return;
        }
        if (HandleDragLatch)
            object->DrawTrackingPoint(graphics, last.x(), last.y(), display, image);
        else
            object->Draw(graphics, display, image);
    } else {
        object->Draw(graphics, display, image); // no handles under a rubber band or a new annotation
    }
}

void CAnnoContainer::SetTrackingState(const TrackingState &state)
{
    ButtonDown = state.buttonDown;
    Tool = state.tool;
    TrackPoints[0] = state.lastPoint;
    TrackPoints[2] = state.moveOffset;
    HandleDragLatch = state.dragging;
}
