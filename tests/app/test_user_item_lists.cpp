/*
 * Exercises the lists a user builds up: window-level presets, clock faces, free lines and recent
 * studies. The tests cover how entries are matched, which duplicates are refused, what happens at
 * an index outside the list, and how long names and full lists are cut. Out-of-range access
 * differs by list: preset lookup returns a default record, while the clock face and free line
 * calls shown throw std::out_of_range.
 */
#include "app/misc_param.h"
#include "app/user_item_lists.h"

#include <gtest/gtest.h>

namespace {

// The values are matched to the record's fields by position, so reordering those fields would
// silently change what the tests build.
_WINDOW_LEVEL_DATA_ preset(const char *modality, const char *title, int width = 400, int center = 40)
{
    return {QLatin1String(modality), QLatin1String(title), 0, width, center, 0, 0};
}

} // namespace

TEST(WindowLevelPresets, AddUniqueComparesModalityAndTitleIgnoringCase)
{
    _WINDOW_LEVEL_PRESET_LIST_ list;
    ASSERT_EQ(list.AddUnique(preset("ct", "LUNG")), 1);
    // The rows run in order against one growing list: "CT/Lung 2" is added by the third row and
    // therefore refused in the fifth.
    const struct {
        const char *modality, *title;
        int added;
    } cases[] = {
        {"CT", "Lung", 0}, {"Ct", "lung", 0}, {"CT", "Lung 2", 1}, {"MR", "Lung", 1}, {"CT", "Lung 2", 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(k.modality, k.title).toStdString());
        EXPECT_EQ(list.AddUnique(preset(k.modality, k.title)), k.added);
    }
    EXPECT_EQ(list.Presets.size(), 3u);
}

TEST(WindowLevelPresets, ModalityLookups)
{
    _WINDOW_LEVEL_PRESET_LIST_ list;
    // Entries go straight into the vector, since AddUnique() would refuse "ct/ct" as a repeat of
    // "CT/CT".
    for (const char *modality : {"CT", "MR", "ct", "US"})
        list.Presets.push_back(preset(modality, modality));

    QStringList modalities;
    list.GetModalities(modalities);
    EXPECT_EQ(modalities, (QStringList{"CT", "MR", "US"}));

    // False only reports that no preset has this modality; it still becomes the current one, in
    // upper case.
    EXPECT_FALSE(list.SetModality(QStringLiteral("dx")));
    EXPECT_EQ(list.CurrentModality, QStringLiteral("DX"));
    std::vector<_WINDOW_LEVEL_DATA_> found;
    list.GetPresetsOfModality(found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(list.GetWindowLevelPresetAt(0), _WINDOW_LEVEL_DATA_());

    EXPECT_TRUE(list.SetModality(QStringLiteral("Ct")));
    list.GetPresetsOfModality(found);
    ASSERT_EQ(found.size(), 2u);
    // The index counts within the current modality: position 1 is "ct", although it is the third
    // preset of the whole list.
    EXPECT_EQ(list.GetWindowLevelPresetAt(1).Title, QStringLiteral("ct"));
    EXPECT_EQ(list.GetWindowLevelPresetAt(2), _WINDOW_LEVEL_DATA_());

    list.RemovePreset(QStringLiteral("cT"), QStringLiteral("CT"));
    list.RemoveModality(QStringLiteral("us"));
    modalities.clear();
    list.GetModalities(modalities);
    EXPECT_EQ(modalities, (QStringList{"MR"})); // both CT presets match ignoring case

    list.Reset();
    EXPECT_EQ(list, _WINDOW_LEVEL_PRESET_LIST_());
}

TEST(ClockFaces, AddFindAssignAndRemove)
{
    _USER_CLOCK_FACE_DATA_ faces;
    faces.AddFace(QStringLiteral("Lateral View"), 0xFFFFFF, 2, {});
    const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> sectors = {
        {12, 3, 1, QStringLiteral("Left Atrium")}, {3, 3, 5, QStringLiteral("Left Ventricle")}, {6, 6, 1, {}}};
    faces.AddFace(QStringLiteral("Mine"), 0x00FF00, 3, sectors);
    faces.SelectedIndex = 1;

    EXPECT_TRUE(faces.GetUserClockFacePropertyAt(0).Sectors.empty());
    EXPECT_EQ(faces.FindByName(QStringLiteral("mine")).Sectors, sectors);

    _USER_CLOCK_FACE_DATA_ copy;
    copy = faces;
    EXPECT_EQ(copy.SelectedIndex, 1);
    EXPECT_EQ(copy, faces);

    // With two faces, index 2 is one past the last.
    EXPECT_THROW(faces.RemoveAt(2), std::out_of_range);
    faces.RemoveAt(0);
    EXPECT_EQ(faces.GetUserClockFacePropertyAt(0).Name, QStringLiteral("Mine"));
    // The copy keeps both faces after the source has lost one, so assignment must not share the
    // list.
    EXPECT_EQ(copy.GetUserItemListCount(), 2);
}

TEST(FreeLines, NamesKeepAtMost126Units)
{
    _USER_FREE_LINE_DATA_ lines;
    lines.Add(QString(200, u'x'), 0x1814FF, 2);
    EXPECT_EQ(lines.GetUserFreeLinePropertyAt(0).Name.size(), 126);
    EXPECT_EQ(_USER_FREE_LINE_PROPERTY_().Name, QStringLiteral("White"));
    EXPECT_THROW(lines.GetUserFreeLinePropertyAt(1), std::out_of_range);
}

TEST(RecentStudies, MostRecentRule)
{
    _RECENT_STUDY_LIST_ recent;
    for (int key = 1; key <= 16; ++key) {
        _RECENT_STUDY_INFO_ study;
        study.StudyKey = key;
        study.StudyKeyText = QString::number(key);
        recent.AddRecent(study);
    }
    ASSERT_EQ(recent.Studies.size(), 15u);
    // The sixteenth study exceeds the limit of 15 and pushes out the oldest, key 1, leaving key 2
    // in front.
    EXPECT_EQ(recent.Studies.front().StudyKey, 2);

    _RECENT_STUDY_INFO_ again;
    again.StudyKey = 5;
    again.StudyKeyText = QStringLiteral("5");
    recent.AddRecent(again);
    EXPECT_EQ(recent.Studies.size(), 15u);
    EXPECT_EQ(recent.Studies.back().StudyKey, 5);
    // Adding key 5 again moves it to the end instead of storing it twice. The order is now 2, 3,
    // 4, 6 and so on up to 16, then 5, so position 3 holds key 6.
    EXPECT_EQ(recent.Studies[3].StudyKey, 6);

    recent.MarkRead(QStringLiteral("5"), true);
    EXPECT_EQ(recent.Studies.back().Read, 1);
    EXPECT_EQ(recent.Studies.front().Read, 0);
}
