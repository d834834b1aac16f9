// The print preview: the recorded pages of a viewer's document shown one or two at a time at a
// chosen zoom, with a grid in inches or centimetres, page navigation, zoom and hand tools, and
// printing of a page range through the print dialog and the status window.
#pragma once

#include "platform/Graphics.h"
#include "platform/MetaFilePrinter.h"

// Paints a recorded page (none: pageIndex outside the recording) filling a box of width by height
// pixels on canvas, the whole physical sheet in the box, and over it the grid when asked for: a
// line every inch, or every centimetre, from the sheet's top-left corner.
void PaintPreviewPage(TCanvas& canvas, int width, int height, const TMetaFilePrinter& recorder, int pageIndex,
                      bool grid, bool centimetres);
