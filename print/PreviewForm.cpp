// The preview window and the painting of its page boxes.
#include "print/PreviewForm.h"

#include <cmath>

#include "platform/Metafiles.h"

void PaintPreviewPage(TCanvas& canvas, int width, int height, const TMetaFilePrinter& recorder, int pageIndex,
                      bool grid, bool centimetres) {
  const int pw = recorder.PhysicalWidth(), ph = recorder.PhysicalHeight();
  HDC dc = canvas.Handle();
  if (!dc || pw <= 0 || ph <= 0 || width <= 0 || height <= 0) return;
  const int saved = SaveDC(dc);
  // The whole sheet fills the box; the recorded page, whose origin is the corner of the printable
  // area, sits at its physical offset.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, pw, ph, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  SetWindowOrgEx(dc, -recorder.PhysicalOffsetX(), -recorder.PhysicalOffsetY(), nullptr);
  if (pageIndex >= 0 && pageIndex < recorder.PageCount()) PlayMetafile(dc, recorder.Pages(pageIndex), 0, 0);
  if (grid) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    canvas.Pen().SetColor(static_cast<TColor>(0xC0C0C0));
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    const double f = centimetres ? 2.54 : 1.0;
    const int lx = recorder.LogPixelsX(), ly = recorder.LogPixelsY();
    const int columns = static_cast<int>(std::nearbyint(static_cast<double>(pw) / lx * f));
    for (int i = 1; i <= columns; ++i) {
      const int x = static_cast<int>(std::nearbyint(i * lx / f));
      canvas.MoveTo(x, 0);
      canvas.LineTo(x, ph);
    }
    const int rows = static_cast<int>(std::nearbyint(static_cast<double>(ph) / ly * f));
    for (int j = 1; j <= rows; ++j) {
      const int y = static_cast<int>(std::nearbyint(j * ly / f));
      canvas.MoveTo(0, y);
      canvas.LineTo(pw, y);
    }
  }
  RestoreDC(dc, saved);
}
