// An image's records copied out to another container and back, by each way the program copies
// them (the real-size window's copy of the image and its commit, the clones of a study switch or
// a layout change), are the same records: one read as another version writes it (its numbers as
// "010", a time of one decimal) saves back byte for byte, alone or beside a record the user
// edited.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "annotation_copy_paths.h"

namespace {

using annocopies::kPaths;
using annocopies::Path;

// X and the shutter as another version writes them; Y, a text and a record no class reads as
// this one does.
const QString kX = QStringLiteral("2|0|45123.5|admin|2|60|Segoe UI|16777215|1|16777215|010|30|100|090|");
const QString kY = QStringLiteral("2|0|45124.500000|admin|2|60|Segoe UI|16777215|1|16777215|200|30|300|90|");
const QString kText = QStringLiteral("5|0|45125.25|admin|1|60|Segoe UI|0|1|16777215|50|60|a note|");
const QString kUnknown = QStringLiteral("999|x|");
const QString kAnnotations = kX + u';' + kY + u';' + kText + u';' + kUnknown + u';';
const QString kShutters = QStringLiteral("100|0|45126.5|admin|2|60|F|0|1|0|01|2|300|4|;");

void roundTrip(const Path &path, CAnnoContainer &image)
{
    if (!path.out)
        return;
    CAnnoContainer other;
    path.out(other, image);
    // The other container shows them: nothing the user did.
    other.SetDisplayRect(platform::Rect(0, 0, 800, 600));
    other.SetImageRect(platform::Rect(0, 0, 400, 300));
    path.back(image, other);
}

TEST(AnnoCopyKeepsRecords, EveryCopyOutAndBackSavesTheListAsRead)
{
    // The lists as another version writes them, and the same without their last separator, which
    // only the list's own text as read gives back: each record written as read still ends with
    // one.
    const struct {
        const char *name;
        QString annotations;
        QString shutters;
    } lists[] = {
        {"each record ended", kAnnotations, kShutters},
        {"the last record unended", kAnnotations.chopped(1), kShutters.chopped(1)},
    };
    for (const auto &list : lists) {
        for (const Path &path : kPaths) {
            SCOPED_TRACE(std::string(list.name) + ", " + path.name);
            CAnnoContainer image;
            image.LoadShutters(list.shutters);
            image.LoadAnnotations(list.annotations);
            ASSERT_EQ(image.GetAnnotationCount(), 3);
            ASSERT_EQ(image.GetShutterCount(), 1);
            roundTrip(path, image);
            EXPECT_EQ(image.SaveAnnotations().toStdString(), list.annotations.toStdString());
            EXPECT_EQ(image.SaveShutters().toStdString(), list.shutters.toStdString());
            // Twice: a copy of a copy is still the record as read.
            roundTrip(path, image);
            EXPECT_EQ(image.SaveAnnotations().toStdString(), list.annotations.toStdString());
        }
    }
}

// The user moves Y after the copies: Y is written as this program writes it, every other record
// as it was read.
TEST(AnnoCopyKeepsRecords, AnEditAfterTheCopiesWritesOnlyTheEditedRecord)
{
    for (const Path &path : kPaths) {
        SCOPED_TRACE(path.name);
        CAnnoContainer image;
        image.LoadShutters(kShutters);
        image.LoadAnnotations(kAnnotations);
        roundTrip(path, image);
        ASSERT_EQ(image.GetAnnotationCount(), 3);
        CAnno *y = image.GetAnnotations()[1].get();
        y->MoveByDelta(QPoint(5, 5));
        const QString saved = image.SaveAnnotations();
        EXPECT_EQ(saved.toStdString(),
                  (kX + u';' + y->ToString() + u';' + kText + u';' + kUnknown + u';').toStdString());
        EXPECT_EQ(image.SaveShutters().toStdString(), kShutters.toStdString());
        // Moved back, the list is as read again.
        y->MoveByDelta(QPoint(-5, -5));
        EXPECT_EQ(image.SaveAnnotations().toStdString(), kAnnotations.toStdString());
    }
}

// A paste is a record of the user's own, written as this program writes it.
TEST(AnnoCopyKeepsRecords, APastedCopyWritesItsOwnRecord)
{
    CAnnoContainer image;
    image.LoadAnnotations(kAnnotations);
    CAnnoContainer target;
    const CAnno *pasted = target.PasteAnnotation(*image.GetAnnotations().front());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(target.SaveAnnotations(), pasted->ToString() + u';');
    EXPECT_NE(pasted->ToString(), kX);
}

} // namespace
