#pragma once

class CMyPropertyGridCtrl;
class QWidget;

// The set-up every property grid of a "Presets" page gets, in whatever folder the page lives:
// named after its control id ("id<n>"), no header, the standard system colours.
CMyPropertyGridCtrl *CreatePresetPageGrid(QWidget *parent, int controlId);
void SetupPresetPageGrid(CMyPropertyGridCtrl &grid, int controlId);
// Group rows show their names across both columns; call after adding them.
void SpanPresetPageGroups(CMyPropertyGridCtrl &grid);
