// Peers for the benchmarks of the controls: the toolkit's own text-editing widget doing what a
// control of ours does, so that a benchmark can set the two side by side in one run. Nothing in
// the program uses these.
#pragma once

#include <memory>
#include <string>

// The toolkit's rich-text editing widget of width x height pixels, showing a document read from
// HTML with the toolkit's own reader. The widget lays out what it shows first and the rest of a
// long document afterwards, from its event loop.
class TToolkitTextEditPeer {
 public:
  TToolkitTextEditPeer(int width, int height);
  ~TToolkitTextEditPeer();
  // Replaces the document by the page and paints the widget from the document's start onto an
  // image of its size: what a person waits for between opening a file and seeing its first page.
  void OpenHtmlAndPaint(const std::u16string& html);
  // Lays out what the widget left for later, as its event loop would.
  void FinishLayout();
  // Scrolls one page step down (the vertical bar's page step) and paints the widget onto the
  // image; false when the view was at the document's end already (it goes back to the start).
  bool PageDownAndPaint();
  // The cursor at the start of the line at Fraction (0 to 1) of the laid-out document's height,
  // scrolled into view, and the widget painted onto the image.
  void PlaceCursorAndPaint(double Fraction);
  // The Page Down key given to the widget (it moves the cursor a page and scrolls) and the widget
  // painted onto the image.
  void PageDownKeyAndPaint();
  // The height of the document, laid out as far as the widget has.
  int DocumentHeight() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

// The toolkit's tab bar of width x height pixels holding Tabs captioned tabs with close buttons,
// the peer of the document tab strip.
class TToolkitTabBarPeer {
 public:
  TToolkitTabBarPeer(int width, int height, int Tabs);
  ~TToolkitTabBarPeer();
  // Paints the bar onto an image of its size.
  void Paint();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
