#pragma once

// Qt
#include <QString>
// std
#include <array>
#include <functional>

class CMyPropertyPage;
class PresetPageHost;

// Makes one page of the "Presets" sheet; the sheet owns what it returns (null: no page).
using PresetPageFactory = std::function<CMyPropertyPage *(PresetPageHost *host)>;

// One row of the sheet's page table: the caption (English, translated when the page is made),
// the page's class and how to make it. A row without a factory stays empty in the sheet.
struct PresetPageRow {
    const char *caption;
    const char *className;
    PresetPageFactory create;
};

inline constexpr int kPresetPageCount = 10;

// The ten pages in their fixed order; only the first (About) is shown. Each page class fills
// its row when it exists. Tests may swap a factory for the time of a test.
std::array<PresetPageRow, kPresetPageCount> &PresetPageTable();
