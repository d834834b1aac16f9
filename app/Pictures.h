// The program's own pictures, drawn in code: the toolbar and node pictures of the main window's
// image list and the program icon.
#pragma once

#include "platform/ComCtrls.h"
#include "platform/Graphics.h"

// Number of pictures in the main window's image list: open, back, reload, forward, a spare one,
// print preview, find, then the closed-folder and page pictures of tree nodes (the open folder of
// index 0 also marks an expanded node).
constexpr int ToolbarPictureCount = 9;
// Draws picture index (0 .. ToolbarPictureCount-1) at 16 by 16 pixels on a clFuchsia ground.
void DrawToolbarPicture(int index, TBitmap& target);
// Fills the list with the pictures, clFuchsia as the transparent colour.
void FillImageList(TImageList& list);
// The program icon at size by size pixels (a book with a page of text).
void DrawProgramIcon(TBitmap& target, int size);
