#pragma once

// Qt
#include <QRect>
#include <QString>

// Where the tag dialog goes once it knows how wide its content is, in screen coordinates: at
// least its own width and wantedWidth, never wider or taller than the free area of its screen,
// its centre kept where the free area allows, and wholly inside it. An empty free area (no
// screen known) only widens the dialog.
QRect FitDialogToContent(const QRect &dialog, int wantedWidth, const QRect &available);

// Whether values of this VR are bytes or words shown as numbers (OB, OD, OF, OL, OV, OW, UN),
// which no reader takes in whole: they do not size the Value column.
bool IsBinaryValueRepresentation(const QString &vr);
