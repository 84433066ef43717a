/*
 * Measures, draws and edits text through HarfBuzz and Qt directly, behind small classes that keep
 * their library objects in a private TImpl between calls. The raw shaping class takes its face
 * from a device context, while the toolkit classes build their own fonts, images and documents.
 * The document class is filled in order at one shared cursor: a paragraph, then its runs and
 * images, with a stack for tables being filled. Its later edits find their place by paragraph
 * number and offset through cursors of their own. Layout in Qt is lazy, so methods that must
 * include its cost or result ask for the document size, which completes it.
 */
#include "platform/graphics/TextPeers.h"

#include <hb-ot.h>
#include <hb.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "platform/graphics/GdiInternal.h"

// A handle that does not resolve, or a context without a font, makes this a no-op.
void ForgetGlyphImages(HDC dc) {
  TDeviceContext* c = DCLookup(dc);
  if (const TFontInstance* font = c ? c->Font() : nullptr) font->ForgetGlyphs();
}

// Owns one font and one buffer for the life of the peer. The buffer is reused by each Shape call,
// so glyph arrays read from it are valid only until the next one.
struct TRawShapingPeer::TImpl {
  hb_font_t* Font = nullptr;
  hb_buffer_t* Buffer = hb_buffer_create();
  // Turns the font's design units into the widths of the context's font, horizontal stretch
  // included.
  double Scale = 1;
  ~TImpl() {
    hb_buffer_destroy(Buffer);
    if (Font) hb_font_destroy(Font);
  }
  // The calls the device layer makes for one segment.
  void Shape(const char16_t* s, int n, bool arabic) {
    // A value of 0 over the range 0 to ~0u turns a feature off for the whole text. Kerning and
    // ligatures are off for the Latin case only; Arabic passes no list, so the shaper's default
    // features, which joining depends on, stay in force.
    static const hb_feature_t plain[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                         {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                         {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
    // Clearing drops the previous text together with its direction and script, which is why both
    // are set again for each segment.
    hb_buffer_clear_contents(Buffer);
    // Clusters are numbered by UTF-16 unit from the start of s; Carets uses them directly as
    // indexes into its array.
    hb_buffer_add_utf16(Buffer, reinterpret_cast<const uint16_t*>(s), n, 0, n);
    hb_buffer_set_direction(Buffer, arabic ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(Buffer, arabic ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN);
    // At this level marks are not merged with their base beforehand, so more characters keep a
    // cluster, and thus a caret, of their own. Values still run in one direction along the line.
    hb_buffer_set_cluster_level(Buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // The count 3 must follow the length of the plain array.
    hb_shape(Font, Buffer, arabic ? nullptr : plain, arabic ? 0 : 3);
  }
};

TRawShapingPeer::TRawShapingPeer(HDC dc) : F(std::make_unique<TImpl>()) {
  TDeviceContext* c = DCLookup(dc);
  const TFontInstance* font = c ? c->Font() : nullptr;
  if (!font) return;
  // Only the first face is used; fallback faces play no part in these measurements.
  const TFontFace& face = font->Face(0);
  hb_blob_t* blob = hb_blob_create_from_file(face.File.c_str());
  // The mask keeps the low 16 bits, the number of the face within a collection file.
  hb_face_t* hf = hb_face_create(blob, static_cast<unsigned>(face.Index) & 0xFFFF);
  F->Font = hb_font_create(hf);
  // The font holds its own reference to the face, and the face to the blob, so the local
  // references can be dropped here.
  hb_face_destroy(hf);
  hb_blob_destroy(blob);
  // With the scale equal to the em size, HarfBuzz reports advances in whole design units, and the
  // only scaling is the one by F->Scale.
  hb_font_set_scale(F->Font, face.UnitsPerEm, face.UnitsPerEm);
  hb_ot_font_set_funcs(F->Font);
  F->Scale = font->Ppem / face.UnitsPerEm * font->XScale;
}

TRawShapingPeer::~TRawShapingPeer() = default;

// Shapes the text anew and returns its advance width as a whole number; empty text gives 0.
int TRawShapingPeer::Measure(const char16_t* s, int n, bool arabic) {
  F->Shape(s, n, arabic);
  unsigned count = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(F->Buffer, &count);
  double pen = 0;
  // The sum stays fractional and is rounded once at the end: three advances of 5.4 give 16.2 and
  // so 16, where rounding each first would give 15.
  for (unsigned g = 0; g < count; ++g) pen += pos[g].x_advance * F->Scale;
  return static_cast<int>(std::lround(pen));
}

// Needs room for n + 1 entries. A character that starts no cluster, such as the second half of a
// ligature, keeps -1, so callers must expect gaps.
void TRawShapingPeer::Carets(const char16_t* s, int n, bool arabic, int* carets) {
  F->Shape(s, n, arabic);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(F->Buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(F->Buffer, &count);
  for (int i = 0; i <= n; ++i) carets[i] = -1;
  double pen = 0;
  // Glyphs come in visual order, left to right, for both directions. Arabic glyphs with clusters
  // 1, 0 and advances 7, 5 give carets[1] = 7 and carets[0] = 12, and the end caret is 0.
  for (unsigned g = 0; g < count; ++g) {
    const int x = static_cast<int>(std::lround(pen));
    pen += pos[g].x_advance * F->Scale;
    // A cluster's leading edge: its left in left-to-right text, its right in right-to-left.
    const unsigned c = info[g].cluster;
    // When several glyphs share a cluster, the last write wins here and leaves the rightmost edge;
    // the left-to-right branch keeps the first write, the leftmost edge.
    if (arabic)
      carets[c] = static_cast<int>(std::lround(pen));
    else if (carets[c] < 0)
      carets[c] = x;
  }
  carets[n] = arabic ? 0 : static_cast<int>(std::lround(pen));
}

struct TToolkitRulerPeer::TImpl {
  QFont Font;
  QImage Image;
};

TToolkitRulerPeer::TToolkitRulerPeer(const std::u16string& family, int pixelSize, int width, int height)
    : F(std::make_unique<TImpl>()) {
  F->Font = QFont(QString::fromStdU16String(family));
  F->Font.setPixelSize(pixelSize);
  F->Image = QImage(width, height, QImage::Format_RGB32);
}

TToolkitRulerPeer::~TToolkitRulerPeer() = default;

// Draws over what the image already holds; nothing is cleared first.
void TToolkitRulerPeer::Draw(const std::vector<TRect>& rects,
                             const std::vector<std::pair<TPoint, std::u16string>>& labels) {
  QPainter p(&F->Image);
  p.setFont(F->Font);
  p.setPen(Qt::black);
  const QFontMetrics m(F->Font);
  // Right and Bottom are exclusive: Left 10 and Right 11 fill one column of pixels.
  for (const TRect& r : rects) p.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Qt::black);
  for (const auto& l : labels) {
    const QString text = QString::fromStdU16String(l.second);
    // The label's point is the middle of its top edge. Qt draws from the left end of the baseline,
    // hence half the width is taken off and the ascent added.
    p.drawText(QPoint(l.first.X - m.horizontalAdvance(text) / 2, l.first.Y + m.ascent()), text);
  }
}

struct TToolkitTextPeer::TImpl {
  QFont Font;
  QImage Image;
  // Held by pointer because QFontMetricsF has no default constructor and must be made after the
  // font has its pixel size.
  std::unique_ptr<QFontMetricsF> Metrics;
};

TToolkitTextPeer::TToolkitTextPeer(const std::u16string& family, int pixelSize, int width, int height)
    : F(std::make_unique<TImpl>()) {
  F->Font = QFont(QString::fromStdU16String(family));
  F->Font.setPixelSize(pixelSize);
  F->Metrics = std::make_unique<QFontMetricsF>(F->Font);
  F->Image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  F->Image.fill(Qt::white);
}

TToolkitTextPeer::~TToolkitTextPeer() = default;

// The width stays fractional, unlike the raw shaping peer's rounded one.
double TToolkitTextPeer::Measure(const char16_t* s, int n) {
  return F->Metrics->horizontalAdvance(QString(reinterpret_cast<const QChar*>(s), n));
}

// Fills n + 1 positions from a layout made for this call. The line is given no width, so the text
// is not wrapped.
void TToolkitTextPeer::Carets(const char16_t* s, int n, double* carets) {
  QTextLayout layout(QString(reinterpret_cast<const QChar*>(s), n), F->Font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  for (int i = 0; i <= n; ++i) carets[i] = line.cursorToX(i);
}

void TToolkitTextPeer::Draw(const std::vector<std::u16string>& lines, int lineHeight, double pixelSize) {
  QFont font = F->Font;
  // A pixel size can only be set as an integer, so a fractional one goes through points: 13.5
  // pixels at 96 dpi become 10.125 points. Zero or less keeps the constructor's size.
  if (pixelSize > 0) font.setPointSizeF(pixelSize * 72.0 / F->Image.logicalDpiY());
  QPainter p(&F->Image);
  p.setFont(font);
  p.setPen(Qt::black);
  // Here y is a baseline, not a top: a line height of 20 puts the lines at 20, 40, 60.
  int y = lineHeight;
  for (const auto& l : lines) {
    p.drawText(QPointF(5, y), QString::fromStdU16String(l));
    y += lineHeight;
  }
}

struct TToolkitDocumentPeer::TImpl {
  QTextDocument Doc;
  QImage View;
  // Must stay declared after Doc, since it is initialised from it and has to be destroyed before
  // it.
  QTextCursor Cursor{&Doc};
  // True while the cursor stands in a block that exists but has not been used: in a new document,
  // a cell just entered, or after a table.
  bool FirstBlock = true;
  // Place and length of the latest insertion by Type or TypeEach, for RemoveTyped; -1 means there
  // is none.
  int TypedPos = -1, TypedLen = 0;
  std::vector<QTextTable*> Tables;  // the tables being filled, innermost last
};

TToolkitDocumentPeer::TToolkitDocumentPeer() : F(std::make_unique<TImpl>()) {
  // Without a margin, the sizes and offsets of the document are those of its content alone.
  F->Doc.setDocumentMargin(0);
  // Building the document leaves no undo history; SetUndoRedoEnabled turns it on for later edits.
  F->Doc.setUndoRedoEnabled(false);
}

TToolkitDocumentPeer::~TToolkitDocumentPeer() = default;

void TToolkitDocumentPeer::AddParagraph(int leftIndent, int firstIndent, bool justify, TList list,
                                        const std::vector<int>& tabs, int spaceBefore, int spaceAfter) {
  QTextBlockFormat bf;
  bf.setLeftMargin(leftIndent);
  bf.setTextIndent(firstIndent);
  bf.setAlignment(justify ? Qt::AlignJustify : Qt::AlignLeft);
  bf.setTopMargin(spaceBefore);
  bf.setBottomMargin(spaceAfter);
  if (!tabs.empty()) {
    QList<QTextOption::Tab> stops;
    for (int t : tabs) stops.append(QTextOption::Tab(t, QTextOption::LeftTab));
    bf.setTabPositions(stops);
  }
  // Qt provides an empty block at the start of a document, cell or table's successor. Formatting
  // it in place avoids a stray empty paragraph before the first real one.
  if (F->FirstBlock) {
    F->Cursor.setBlockFormat(bf);
    F->FirstBlock = false;
  } else {
    F->Cursor.insertBlock(bf);
  }
  if (list != tlNone) {
    QTextListFormat lf;
    lf.setStyle(list == tlBullets ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    lf.setIndent(1);
    F->Cursor.createList(lf);
  }
}

// Inserts at the shared cursor, which moves past the text, so runs appear in call order. A line
// feed in the text starts a new block and so shifts later paragraph numbers.
void TToolkitDocumentPeer::AddRun(const TRun& run) {
  QTextCharFormat cf;
  QFont font(QString::fromStdU16String(run.Family));
  font.setPointSizeF(run.PointSize);
  font.setBold(run.Bold);
  font.setItalic(run.Italic);
  font.setUnderline(run.Underline);
  cf.setFont(font);
  F->Cursor.insertText(QString::fromStdU16String(run.Text), cf);
}

void TToolkitDocumentPeer::AddImage(int width, int height) {
  QTextImageFormat img;
  const QString name = QStringLiteral("image%1x%2").arg(width).arg(height);
  // The name is made from the size alone, so all images of 40 by 30 share one grey bitmap named
  // image40x30.
  if (!F->Doc.resource(QTextDocument::ImageResource, QUrl(name)).isValid()) {
    QImage pixels(width, height, QImage::Format_RGB32);
    pixels.fill(Qt::gray);
    F->Doc.addResource(QTextDocument::ImageResource, QUrl(name), pixels);
  }
  img.setName(name);
  img.setWidth(width);
  img.setHeight(height);
  F->Cursor.insertImage(img);
}

std::string TToolkitDocumentPeer::ToHtml() const { return F->Doc.toHtml().toStdString(); }

// Lays out the whole document even when the width is unchanged, and returns its height.
double TToolkitDocumentPeer::Layout(int width) {
  if (F->Doc.textWidth() != width) F->Doc.setTextWidth(width);
  // Everything is laid out again, as a full format does.
  F->Doc.markContentsDirty(0, F->Doc.characterCount());
  return F->Doc.documentLayout()->documentSize().height();
}

// Replaces the entire content, so tables from AddTable do not outlive it; do not call it between
// AddTable and EndTable.
double TToolkitDocumentPeer::SetHtmlAndLayout(const std::u16string& html, int width) {
  F->Doc.setHtml(QString::fromUtf16(html.data(), static_cast<qsizetype>(html.size())));
  F->Doc.setTextWidth(width);
  return F->Doc.documentLayout()->documentSize().height();
}

// Setting a page size makes Qt break the layout into pages. Marking everything dirty forces a full
// pass even if the size is the same.
int TToolkitDocumentPeer::Paginate(int width, int height) {
  const QSizeF size(width, height);
  if (F->Doc.pageSize() != size) F->Doc.setPageSize(size);
  F->Doc.markContentsDirty(0, F->Doc.characterCount());
  return F->Doc.pageCount();
}

// Expects Paginate to have run with the same width and height, since the page count comes from the
// document while the offsets come from the arguments. Returns the total bytes of the recordings.
std::size_t TToolkitDocumentPeer::RecordPages(int width, int height) {
  std::size_t bytes = 0;
  const int pages = F->Doc.pageCount();
  for (int p = 0; p < pages; ++p) {
    QPicture picture;
    QPainter painter(&picture);
    // Pages lie one below another in document coordinates: with a height of 800, page index 2 is
    // moved up by 1600.
    painter.translate(0, -static_cast<double>(p) * height);
    F->Doc.drawContents(&painter, QRectF(0, static_cast<double>(p) * height, width, height));
    // The recording must be ended before its size is read.
    painter.end();
    bytes += picture.size();
  }
  return bytes;
}

// Pages count from 1 here, while RecordPages counts from 0 internally.
void TToolkitDocumentPeer::PaintPage(int page, int width, int height, double scale) {
  // Fractions are cut off, where Paint rounds: 333 at scale 1.5 gives 499 here and 500 there.
  const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
  if (F->View.width() != w || F->View.height() != h) F->View = QImage(w, h, QImage::Format_RGB32);
  F->View.fill(Qt::white);
  QPainter painter(&F->View);
  // Scaling comes before the shift so that the shift is in document units.
  painter.scale(scale, scale);
  const double top = static_cast<double>(page - 1) * height;
  painter.translate(0, -top);
  F->Doc.drawContents(&painter, QRectF(0, top, width, height));
}

double TToolkitDocumentPeer::Type(int paragraph, int offset, const std::u16string& text) {
  const QTextBlock block = F->Doc.findBlockByNumber(paragraph);
  QTextCursor c(&F->Doc);
  // A block's length includes its separator, so length - 1 is the last place inside it: for "abc"
  // the length is 4 and an offset of 9 becomes 3.
  c.setPosition(block.position() + std::min(offset, block.length() - 1));
  // Noted before the insertion, because inserting moves the cursor to the end of the new text.
  F->TypedPos = c.position();
  F->TypedLen = static_cast<int>(text.size());
  c.insertText(QString::fromStdU16String(text));
  return F->Doc.documentLayout()->documentSize().height();
}

// At offset 0 this removes the preceding paragraph break and so joins the two paragraphs. Layout
// is not requested here.
void TToolkitDocumentPeer::DeletePrevious(int paragraph, int offset) {
  const QTextBlock block = F->Doc.findBlockByNumber(paragraph);
  QTextCursor c(&F->Doc);
  c.setPosition(block.position() + std::min(offset, block.length() - 1));
  c.deletePreviousChar();
}

// Shows a window of the document starting at top, in document units, regardless of pages. The
// bitmap is made again only when its size changes.
void TToolkitDocumentPeer::Paint(int top, int width, int height, double scale) {
  const int w = static_cast<int>(std::lround(width * scale)), h = static_cast<int>(std::lround(height * scale));
  if (F->View.width() != w || F->View.height() != h) F->View = QImage(w, h, QImage::Format_RGB32);
  F->View.fill(Qt::white);
  QPainter painter(&F->View);
  if (scale != 1) painter.scale(scale, scale);
  painter.translate(0, -top);
  F->Doc.drawContents(&painter, QRectF(0, top, width, height));
}

// Takes back the latest Type or TypeEach once. The stored position is absolute, so it holds only
// if nothing before it has changed in between.
void TToolkitDocumentPeer::RemoveTyped() {
  if (F->TypedPos < 0) return;
  QTextCursor c(&F->Doc);
  c.setPosition(F->TypedPos);
  c.setPosition(F->TypedPos + F->TypedLen, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  F->TypedPos = -1;
  // Called for its effect: it completes the layout after the removal.
  F->Doc.documentLayout()->documentSize();
}

// Turning it off also empties Qt's undo history.
void TToolkitDocumentPeer::SetUndoRedoEnabled(bool enabled) { F->Doc.setUndoRedoEnabled(enabled); }

// This table is not put on the Tables stack, so EnterCell and EndTable do not reach it.
void TToolkitDocumentPeer::InsertTable(int paragraph, int offset, int rows, int cols) {
  const QTextBlock block = F->Doc.findBlockByNumber(paragraph);
  QTextCursor c(&F->Doc);
  c.setPosition(block.position() + std::min(offset, block.length() - 1));
  c.insertTable(rows, cols);
}

void TToolkitDocumentPeer::TypeEach(int paragraph, int offset, const std::u16string& text) {
  const QTextBlock block = F->Doc.findBlockByNumber(paragraph);
  QTextCursor c(&F->Doc);
  c.setPosition(block.position() + std::min(offset, block.length() - 1));
  F->TypedPos = c.position();
  F->TypedLen = static_cast<int>(text.size());
  // The characters go in one by one, but the edit block makes them a single undo step and holds
  // back the layout update until its end.
  c.beginEditBlock();
  for (char16_t ch : text) c.insertText(QString(QChar(ch)));
  c.endEditBlock();
}

// Opens a table at the shared cursor, inside the current cell if one was entered. Counts below 1
// are raised to 1 because Qt makes no table for them and the stack would hold a null pointer.
void TToolkitDocumentPeer::AddTable(int rows, int cols) {
  F->Tables.push_back(F->Cursor.insertTable(std::max(1, rows), std::max(1, cols)));
}

// Addresses the innermost open table. The cell already has an empty block, so the next
// AddParagraph formats that one.
void TToolkitDocumentPeer::EnterCell(int row, int col) {
  if (F->Tables.empty()) return;
  F->Cursor = F->Tables.back()->cellAt(row, col).firstCursorPosition();
  F->FirstBlock = true;
}

void TToolkitDocumentPeer::EndTable() {
  if (F->Tables.empty()) return;
  F->Cursor = F->Tables.back()->lastCursorPosition();
  // From the last position in the table, the next block is the one after it; for a nested table
  // that block is still in the outer cell.
  F->Cursor.movePosition(QTextCursor::NextBlock);
  F->Tables.pop_back();
  // The block after the table takes the next paragraph.
  F->FirstBlock = true;
}

// Returns the size written, or 0 on failure, in which case Bytes is left as it was. Bytes may be
// null when only the size matters.
std::size_t TToolkitDocumentPeer::WriteOdf(std::string* Bytes) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QTextDocumentWriter writer(&out, "odf");
  if (!writer.write(&F->Doc)) return 0;
  if (Bytes) Bytes->assign(out.data().constData(), static_cast<std::size_t>(out.size()));
  return static_cast<std::size_t>(out.size());
}

// Removes the content as an edit through a cursor, so it can be undone when undo is enabled.
void TToolkitDocumentPeer::RemoveAll() {
  QTextCursor c(&F->Doc);
  c.select(QTextCursor::Document);
  c.removeSelectedText();
}

void TToolkitDocumentPeer::MergeBoldIntoAll() {
  QTextCursor c(&F->Doc);
  c.select(QTextCursor::Document);
  QTextCharFormat bold;
  // Only the weight is set, so merging leaves family, size and other properties of the text alone.
  bold.setFontWeight(QFont::Bold);
  c.mergeCharFormat(bold);
}

void TToolkitDocumentPeer::SetParagraphFormats(const std::vector<int>& paragraphs, const TRun& format, int spaceBefore,
                                               int spaceAfter) {
  QTextCharFormat cf;
  QFont font(QString::fromStdU16String(format.Family));
  font.setPointSizeF(format.PointSize);
  font.setBold(format.Bold);
  font.setItalic(format.Italic);
  font.setUnderline(format.Underline);
  cf.setFont(font);
  QTextCursor c(&F->Doc);
  // Groups the changes to all listed paragraphs into one undo step.
  c.beginEditBlock();
  for (int p : paragraphs) {
    const QTextBlock block = F->Doc.findBlockByNumber(p);
    if (!block.isValid()) continue;
    c.setPosition(block.position());
    // The selection stops before the separator: a block "abc" at position 10 is selected from 10
    // to 13, without touching the next paragraph.
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    c.setCharFormat(cf);
    // Starting from the block's present format keeps its indents, alignment, tabs and list; only
    // the spacing changes.
    QTextBlockFormat bf = block.blockFormat();
    bf.setTopMargin(spaceBefore);
    bf.setBottomMargin(spaceAfter);
    c.setBlockFormat(bf);
  }
  c.endEditBlock();
}

// Splits the paragraph at the offset, or adds an empty one when the offset is at or past its end,
// and returns the height after layout.
double TToolkitDocumentPeer::PressEnter(int paragraph, int offset) {
  const QTextBlock block = F->Doc.findBlockByNumber(paragraph);
  QTextCursor c(&F->Doc);
  c.setPosition(block.position() + std::min(offset, block.length() - 1));
  c.insertBlock();
  return F->Doc.documentLayout()->documentSize().height();
}

// Deleting before the first character joins the paragraph to the one before; for paragraph 0 there
// is nothing to delete.
double TToolkitDocumentPeer::PressBackspaceAtStart(int paragraph) {
  QTextCursor c(&F->Doc);
  c.setPosition(F->Doc.findBlockByNumber(paragraph).position());
  c.deletePreviousChar();
  return F->Doc.documentLayout()->documentSize().height();
}

// Returns the number of replacements. An empty What finds nothing and gives 0, and matches do not
// span paragraphs.
int TToolkitDocumentPeer::ReplaceAll(const std::u16string& What, const std::u16string& With, bool MatchCase) {
  const QString what = QString::fromUtf16(What.data(), static_cast<qsizetype>(What.size()));
  const QString with = QString::fromUtf16(With.data(), static_cast<qsizetype>(With.size()));
  const QTextDocument::FindFlags flags = MatchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
  // This cursor only holds the edit block open, so that one Undo reverts all the replacements.
  QTextCursor block(&F->Doc);
  block.beginEditBlock();
  int count = 0;
  QTextCursor at(&F->Doc);
  for (;;) {
    QTextCursor found = F->Doc.find(what, at, flags);
    if (found.isNull()) break;
    found.insertText(with);
    // The cursor now stands after the inserted text, so that text is not searched again: replacing
    // "a" with "aa" still ends.
    at = found;
    ++count;
  }
  block.endEditBlock();
  return count;
}

// False means there was nothing to undo; no layout is requested here.
bool TToolkitDocumentPeer::Undo() {
  if (!F->Doc.isUndoAvailable()) return false;
  F->Doc.undo();
  return true;
}

bool TToolkitDocumentPeer::Redo() {
  if (!F->Doc.isRedoAvailable()) return false;
  F->Doc.redo();
  return true;
}

void TToolkitDocumentPeer::ClearUndoRedo() { F->Doc.clearUndoRedoStacks(); }

// Completes only the layout still pending after edits, whereas Layout marks everything dirty
// first.
double TToolkitDocumentPeer::UpdateLayout() { return F->Doc.documentLayout()->documentSize().height(); }

int TToolkitDocumentPeer::ParagraphCount() const { return F->Doc.blockCount(); }

// Block separators are counted too, so an empty document gives 1.
int TToolkitDocumentPeer::CharacterCount() const { return F->Doc.characterCount(); }

// Counts the lines made by the latest layout, so the layout must be complete for the number to be
// current.
int TToolkitDocumentPeer::LineCount() const {
  int lines = 0;
  for (QTextBlock b = F->Doc.begin(); b.isValid(); b = b.next())
    if (const QTextLayout* l = b.layout()) lines += l->lineCount();
  return lines;
}

int TToolkitDocumentPeer::HitTest(double x, double y) const {
  // A fuzzy hit gives the nearest position for a point outside the text, where an exact one would
  // give -1.
  return F->Doc.documentLayout()->hitTest(QPointF(x, y), Qt::FuzzyHit);
}

// ---- a table in the toolkit's document ----------------------------------------------------------

struct TToolkitTablePeer::TImpl {
  QTextDocument Doc;
  QImage View;
  // Owned by Doc; it is set once, in the constructor.
  QTextTable* Table = nullptr;
};

TToolkitTablePeer::TToolkitTablePeer(int Rows, int Cols, const std::vector<std::u16string>& Texts,
                                     const std::u16string& Family, double PointSize)
    : F(std::make_unique<TImpl>()) {
  F->Doc.setDocumentMargin(0);
  // Filling the cells stays out of the undo history; the first edit turns recording on, so Undo
  // cannot take the table itself apart.
  F->Doc.setUndoRedoEnabled(false);
  QFont font(QString::fromStdU16String(Family));
  font.setPointSizeF(PointSize);
  F->Doc.setDefaultFont(font);
  QTextCursor c(&F->Doc);
  QTextTableFormat tf;
  tf.setCellPadding(1);
  tf.setCellSpacing(2);
  tf.setBorder(0);
  // A width of 100 percent makes the table follow the text width that Layout sets.
  tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextTable* table = c.insertTable(Rows, Cols, tf);
  F->Table = table;
  for (int r = 0; r < Rows; ++r)
    for (int k = 0; k < Cols; ++k) {
      // Texts are given row by row: with 3 columns, row 2 and column 1 take entry 7. Cells beyond
      // the end of the list stay empty.
      const std::size_t i = static_cast<std::size_t>(r) * Cols + k;
      if (i < Texts.size()) table->cellAt(r, k).firstCursorPosition().insertText(QString::fromStdU16String(Texts[i]));
    }
}

TToolkitTablePeer::~TToolkitTablePeer() = default;

double TToolkitTablePeer::Layout(int width) {
  if (F->Doc.textWidth() != width) F->Doc.setTextWidth(width);
  F->Doc.markContentsDirty(0, F->Doc.characterCount());
  return F->Doc.documentLayout()->documentSize().height();
}

double TToolkitTablePeer::TypeInCell(int row, int col, const std::u16string& text) {
  if (!F->Doc.isUndoRedoEnabled()) F->Doc.setUndoRedoEnabled(true);
  QTextCursor c = F->Table->cellAt(row, col).lastCursorPosition();
  c.insertText(QString::fromStdU16String(text));
  return F->Doc.documentLayout()->documentSize().height();
}

bool TToolkitTablePeer::Undo() {
  if (!F->Doc.isUndoAvailable()) return false;
  F->Doc.undo();
  return true;
}

// Completes the layout once with the new row and once after the undo. Returns the row count in
// between, so a table of 4 rows gives 5 and has 4 again afterwards.
int TToolkitTablePeer::InsertRowAndUndo(int row) {
  if (!F->Doc.isUndoRedoEnabled()) F->Doc.setUndoRedoEnabled(true);
  F->Table->insertRows(row, 1);
  F->Doc.documentLayout()->documentSize();
  const int n = F->Table->rows();
  F->Doc.undo();
  F->Doc.documentLayout()->documentSize();
  return n;
}

int TToolkitTablePeer::MergeAndUndo(int row, int col, int rows, int cols) {
  if (!F->Doc.isUndoRedoEnabled()) F->Doc.setUndoRedoEnabled(true);
  F->Table->mergeCells(row, col, rows, cols);
  F->Doc.documentLayout()->documentSize();
  // Read while the merge stands, so it reports the rows actually joined; the undo then splits the
  // cell again.
  const int n = F->Table->cellAt(row, col).rowSpan();
  F->Doc.undo();
  F->Doc.documentLayout()->documentSize();
  return n;
}

void TToolkitTablePeer::Paint(int top, int width, int height) {
  if (F->View.width() != width || F->View.height() != height) F->View = QImage(width, height, QImage::Format_RGB32);
  F->View.fill(Qt::white);
  QPainter painter(&F->View);
  painter.translate(0, -top);
  F->Doc.drawContents(&painter, QRectF(0, top, width, height));
}

// Parses into a temporary document and returns its number of blocks, without asking for a layout.
int ToolkitReadHtml(const std::string& Utf8Page) {
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(Utf8Page.data(), static_cast<qsizetype>(Utf8Page.size())));
  return doc.blockCount();
}

void ToolkitPrintPlainTextToPdf(const std::u16string& Text, const std::u16string& Family, double PointSize,
                                const std::string& File, int Dpi, const double MarginsMM[4]) {
  QTextDocument doc;
  doc.setDefaultFont(QFont(QString::fromUtf16(Family.data(), static_cast<qsizetype>(Family.size())),
                           static_cast<int>(PointSize)));
  doc.setPlainText(QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())));
  QPdfWriter writer(QString::fromStdString(File));
  writer.setResolution(Dpi);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(MarginsMM[0], MarginsMM[1], MarginsMM[2], MarginsMM[3]),
                                   QPageLayout::Millimeter));
  // The document has no page size of its own, so print breaks it into pages to suit the writer.
  doc.print(&writer);
}
