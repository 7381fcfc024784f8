/*
 * Checks the built-in image text layouts for several modalities, the list that holds them, and
 * small tables keyed by modality. AddMissingBuiltInLayouts completes a list, and FindLayout then
 * looks a modality up in it, with the Default entry as the fallback. The interpolation and view
 * mode sets work in two steps: Entries is filled first, and Rebuild derives the Lookup map from
 * it.
 */
#include "app/image_layouts.h"

#include <gtest/gtest.h>

namespace {

// Reduces a list to its modality names in stored order, so one comparison covers content, order
// and count.
QStringList modalities(const CImageInfoLayoutList &list)
{
    QStringList out;
    for (const _IMAGE_INFO_LAYOUT_ &layout : list.Layouts())
        out << layout.Modality;
    return out;
}

} // namespace

TEST(ImageInfoLayouts, BuiltInCornersPerModality)
{
    // Corner sizes on screen; print drops the trailing zoom of the window corner.
    const struct {
        const char *modality;
        size_t leftTop, leftBottom, rightTop, rightBottom;
        std::uint32_t firstTag;
    } expected[] = {
        {"Default", 7, 3, 4, 3, 0x00100010},
        {"MR", 11, 11, 4, 3, 0x00100010},
        {"CT", 7, 8, 4, 3, 0x00100010},
        {"MG", 9, 5, 0, 0, 0x00185101},
    };
    for (const auto &row : expected) {
        SCOPED_TRACE(row.modality);
        const _IMAGE_INFO_LAYOUT_ screen = BuiltInImageInfoLayout(QLatin1String(row.modality), true);
        const _IMAGE_INFO_LAYOUT_ print = BuiltInImageInfoLayout(QLatin1String(row.modality), false);
        EXPECT_EQ(screen.LayoutName, QStringLiteral("Default"));
        EXPECT_EQ(screen.PrefixType, 2);
        EXPECT_EQ(screen.LeftTop.size(), row.leftTop);
        EXPECT_EQ(screen.LeftBottom.size(), row.leftBottom);
        EXPECT_EQ(screen.RightTop.size(), row.rightTop);
        EXPECT_EQ(screen.RightBottom.size(), row.rightBottom);
        EXPECT_EQ(screen.LeftTop.front(), row.firstTag);

        // MG has no tags in its right corners, so its window and zoom tags sit at the left bottom,
        // and a rightBottom of 0 selects that corner. For CT the corner shrinks from 3 tags on
        // screen to 2 in print, for MG from 5 to 4.
        const auto &zoomCorner = row.rightBottom ? screen.RightBottom : screen.LeftBottom;
        const auto &printCorner = row.rightBottom ? print.RightBottom : print.LeftBottom;
        EXPECT_EQ(zoomCorner.back(), pseudo_tag::DisplayZoom);
        EXPECT_EQ(printCorner.size() + 1, zoomCorner.size());
        // Together with the size check this shows that the tag dropped was the zoom at the end and
        // not one before it.
        EXPECT_EQ(printCorner.back(), pseudo_tag::WindowWidth);
    }
    // Patient's Name is stored as 1048592 in the layout files.
    EXPECT_EQ(BuiltInImageInfoLayout(QStringLiteral("CT"), true).LeftTop.front(), 1048592u);
    const auto mr = BuiltInImageInfoLayout(QStringLiteral("MR"), true);
    EXPECT_EQ(mr.LeftTop.back(), 0x00180087u);
    // MR carries this tag twice, as the last of its 11 left top tags and as the eighth of its 11
    // left bottom tags.
    EXPECT_EQ(mr.LeftBottom[7], 0x00180087u);
}

TEST(ImageInfoLayouts, MissingBuiltInsAreAddedInOrder)
{
    CImageInfoLayoutList empty;
    AddMissingBuiltInLayouts(empty, true);
    EXPECT_EQ(modalities(empty), (QStringList{"Default", "MR", "CT", "MG"}));

    // "ct" covers CT; a non-empty list gets no Default.
    CImageInfoLayoutList lowerCt;
    _IMAGE_INFO_LAYOUT_ own;
    own.Modality = QStringLiteral("ct");
    own.LayoutName = QStringLiteral("Mine");
    lowerCt.AddTail(own);
    AddMissingBuiltInLayouts(lowerCt, false);
    // The existing entry keeps its spelling and its place at the front; the missing ones follow in
    // built-in order.
    EXPECT_EQ(modalities(lowerCt), (QStringList{"ct", "MR", "MG"}));
}

TEST(ModalityLayouts, AddIfNewIgnoresCaseAndSetAtChecksTheIndex)
{
    std::vector<_DEFAULT_MODALITY_LAYOUT_> layouts;
    _DEFAULT_MODALITY_LAYOUT_ cr;
    cr.Modality = QStringLiteral("CR");
    EXPECT_TRUE(AddIfNew(layouts, cr));
    // Nothing but the letter case changes, so the refusal below must come from a comparison that
    // ignores case.
    cr.Modality = QStringLiteral("cr");
    EXPECT_FALSE(AddIfNew(layouts, cr));
    EXPECT_EQ(layouts.size(), 1u);

    cr.Row = 2;
    // With one entry stored, index 1 is the first invalid one; SetAt reports this with false and
    // does not append.
    EXPECT_FALSE(SetAt(layouts, 1, cr));
    EXPECT_TRUE(SetAt(layouts, 0, cr));
    EXPECT_EQ(layouts[0].Row, 2);

    // Reading past the end gives a default-constructed layout and not the nearest entry: entry 0
    // now has Row 2, while this one has Row 1.
    const _DEFAULT_MODALITY_LAYOUT_ past = GetModalityDefaultLayout(layouts, 1);
    EXPECT_EQ(past, _DEFAULT_MODALITY_LAYOUT_());
    EXPECT_EQ(past.Row, 1);
    EXPECT_EQ(past.SeriesRow, -1);
    EXPECT_EQ(past.Value, 4);

    std::vector<_COMMON_IMAGE_LAYOUT_DATA_> formats;
    EXPECT_TRUE(AddIfNew(formats, {2, 3}));
    // The order of the two numbers counts, so {3, 2} is not a duplicate of {2, 3}.
    EXPECT_TRUE(AddIfNew(formats, {3, 2}));
    EXPECT_FALSE(AddIfNew(formats, {2, 3}));
}

TEST(ModalityLookups, TheFirstEntryOfAModalityWins)
{
    _IMAGE_INTERPOLATION_SET_ interpolation;
    // Three entries give two keys. CT keeps mode 2 from its first entry; a rebuild that overwrote
    // existing keys would leave 1.
    interpolation.Entries = {{"CT", 2}, {"MR", 0}, {"CT", 1}};
    interpolation.Rebuild();
    ASSERT_EQ(interpolation.Lookup.size(), 2u);
    EXPECT_EQ(interpolation.Lookup.at("CT").Mode, 2);

    _DEFAULT_STUDY_VIEW_MODE_SET_ views;
    views.Entries = {{"MG", 60}, {"MG", 0}};
    views.Rebuild();
    EXPECT_EQ(views.Lookup.at("MG").ViewMode, 60);
    views.Reset();
    EXPECT_TRUE(views.Lookup.empty());
}

TEST(ImageInfoLayouts, FindLayoutFallsBackToTheDefaultAndTheDefaultStays)
{
    CImageInfoLayoutList list;
    // An empty list has no Default to fall back on, so the result is null and callers must check
    // for it. The lookups further down can be dereferenced because the built-ins have been added
    // by then.
    EXPECT_EQ(list.FindLayout(QStringLiteral("CT")), nullptr);
    EXPECT_FALSE(list.RemoveLayoutAt(0));
    AddMissingBuiltInLayouts(list, true); // Default, MR, CT, MG
    EXPECT_EQ(list.FindLayout(QStringLiteral("ct"))->Modality, QStringLiteral("CT"));
    EXPECT_EQ(list.FindLayout(QStringLiteral("US"))->Modality, QStringLiteral("Default"));
    EXPECT_EQ(list.FindLayout(QString())->Modality, QStringLiteral("Default"));

    // Index 0 holds Default, which must stay because FindLayout falls back to it. With four
    // entries, index 4 is the first past the end.
    EXPECT_FALSE(list.RemoveLayoutAt(0));
    EXPECT_FALSE(list.RemoveLayoutAt(4));
    EXPECT_FALSE(list.RemoveLayoutAt(-1));
    // Index 2 is CT, so a later lookup of CT ends at Default.
    EXPECT_TRUE(list.RemoveLayoutAt(2));
    EXPECT_EQ(modalities(list), QStringList({"Default", "MR", "MG"}));
    EXPECT_EQ(list.FindLayout(QStringLiteral("CT"))->Modality, QStringLiteral("Default"));
}
