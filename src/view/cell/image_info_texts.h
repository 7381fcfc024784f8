#pragma once

// std
#include <cstdint>
#include <vector>

class CImageInfoLayoutList;
class CMyDicomDS;
struct IMAGE_TEXT;
struct _INSTANCE_ATTRIBUTE_INFO_;

// The corner texts of an image, made once when its record is read: one text item per tag of
// the layout chosen for the image's modality, in layout order, so that the lines of a corner
// keep their places. Live values (window, zoom, mirroring, filters, histogram) are stored as
// placeholders, the pseudo tag's code in decimal, which the cell fills in when it draws.
//
// Pure functions over the list and the data set: safe on the loading worker while the
// user-interface thread paints, as long as nobody edits the list meanwhile.

// Appends the four corner lists of the record (the display set, or the print set when
// displaySet is false). False, and the record untouched, without a data set, a record or a
// layout; the caller passes a record whose lists are empty.
bool BuildImageTexts(const CImageInfoLayoutList &layouts, CMyDicomDS *dataSet, _INSTANCE_ATTRIBUTE_INFO_ *record,
                     bool displaySet);

// Appends exactly one item per tag to out. prefixType: 0 the value alone, 1 the dictionary
// name before it, 2 the abbreviation of the tag-label table before it; any other value
// counts as 0. A tag the data set lacks, of a value too long or of no text (a sequence)
// gives the item " " (with its prefix).
void FormatCornerTags(CMyDicomDS *dataSet, const _INSTANCE_ATTRIBUTE_INFO_ &record,
                      const std::vector<std::uint32_t> &tags, int prefixType, std::vector<IMAGE_TEXT> *out);

// Makes every record read from now on build its display texts from layouts, which must
// outlive the reading (the configuration's display list). Null: records get no texts.
void InstallImageTextBuilder(const CImageInfoLayoutList *layouts);
