#pragma once

class CInstance;
struct KIMAGESTATEInfoEx;
struct _REVIEW_IMAGE_INFO_;

// The review-file record of one image: its keys, the program id, the display state (window,
// orientation, invert, the cell's zoom and pan when it has a cell, height, calibration, colour
// and filter lists) and its shutter and annotation records, of any length. False for a null
// argument. User-interface thread.
bool CollectImageViewState(const CInstance *instance, KIMAGESTATEInfoEx *state);

// The keys and the four texts of an image state into a review record. False for a null
// argument.
bool CopyImageStateToReview(const KIMAGESTATEInfoEx *state, _REVIEW_IMAGE_INFO_ *review);
