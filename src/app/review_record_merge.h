#pragma once

#include <QString>
#include <QStringView>

struct _REVIEW_IMAGE_INFO_;

// One viewer's change to a review record, carried over onto the record as another holds it.
//
// Several viewers save one review file, each starting from what it read. A viewer's change is
// told by two of its own states of a record: `before` (as it read or last stored it) and `after`
// (as it holds it now); only what differs between the two is applied to `onto`, the record as
// the file (or the table) holds it by then, whoever changed it meanwhile. What the viewer did not
// change stays as `onto` has it, text for text. Pure functions, any thread.
//
// An annotation or shutter list is merged record by record. A record is known by its text as
// the viewer read it: one that left the list was deleted, one that came in was placed, and one
// that left while another of the same identity came in (type, creation time and creator, which
// a move or an edit keeps) was edited. Applied to `onto`:
// - a deleted record goes, found by its text; where the other viewer edited it meanwhile, by its
//   identity (the later change, this deletion, stands); already gone, nothing happens;
// - an edited record takes the place of the one of its text, else of the one of its identity (the
//   later save's version stands, never both); where the other viewer deleted it, it comes back;
// - a placed record goes at the end, unless `onto` holds that very text already (a change
//   applied twice adds nothing).
// Records without a creation time (of a kind no class reads, damaged) have no identity: only
// their text finds them.
//
// A view-state text ("|"-joined fields) is merged field by field: each field the viewer changed
// takes its value, every other keeps the one of `onto`. Texts whose field counts differ (another
// version's) are not merged: the viewer's text then stands whole.

// The record list `onto` with the change from `before` to `after` applied. When `onto` is
// `before` (nobody else changed it), the result is `after` exactly.
QString mergeRecordList(QStringView before, QStringView after, QStringView onto);

// The "|"-joined view state `onto` with the fields that differ between `before` and `after` set
// as in `after`.
QString mergeStateFields(QStringView before, QStringView after, QStringView onto);

// The image record `onto` with the viewer's change from `before` to `after` applied: keys from
// `after`, the view state field by field, both lists record by record, the user field from
// `after` where it changed. A null `before`: the viewer had no record (everything in `after` is
// its own); a null `onto`: the other has none (the change is applied to an empty record, whose
// view state is then `after`'s).
void mergeReviewImage(const _REVIEW_IMAGE_INFO_ *before, const _REVIEW_IMAGE_INFO_ &after,
                      const _REVIEW_IMAGE_INFO_ *onto, _REVIEW_IMAGE_INFO_ *merged);

// Whether the viewer's two states of a record differ in anything it stores for the image: its
// view state, shutters or annotations (the keys and the user field are not changes of its own).
bool reviewImageChanged(const _REVIEW_IMAGE_INFO_ &before, const _REVIEW_IMAGE_INFO_ &after);

// The identity of an annotation or shutter record: its type, creation time and creator, as
// written; empty for a record that holds no creation time.
QString reviewRecordIdentity(QStringView record);
