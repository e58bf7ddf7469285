#pragma once
// The loop info text between the loop's own form (paragraphs of formatted runs and PNG
// pictures) and a QTextDocument: bold, italic, underline, colour, font size, paragraphs,
// line breaks and pictures survive the trip both ways.
#include "formats/RichText.h"

class QTextCursor;
class QTextDocument;
class QImage;

// Replaces the document's contents. Pictures too large to show safely are left out.
void RichTextToDocument(const TRichText& text, QTextDocument& document);
TRichText RichTextFromDocument(const QTextDocument& document);
// Inserts at the cursor (pasted rich text); the text's pictures join the cursor's document.
void InsertRichText(QTextCursor& cursor, const TRichText& text);
// Inserts a picture at the cursor; false when it is empty or too large to keep.
bool InsertPicture(QTextCursor& cursor, const QImage& image, int widthPixels = 0, int heightPixels = 0);

// Font size of text the user types without choosing one, in points.
constexpr double kInfoDefaultPointSize = 10.0;
