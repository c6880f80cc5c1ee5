#pragma once
// A grid whose window keeps no layout of it ("Grid.ini"): SaveGridLayouts and RestoreGridLayouts
// (DataGrid.h) pass it by; its own SaveLayout/RestoreLayout still work when called.
//
//     SetGridLayoutKept(grid, false);

class DataGrid;

void SetGridLayoutKept(DataGrid* grid, bool kept);
bool GridLayoutKept(const DataGrid* grid);
