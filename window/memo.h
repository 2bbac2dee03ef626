// A multi-line text box whose text comes in and goes out exactly as typed or pasted.
//
// Qt's plain-text getters turn non-breaking spaces into spaces and line or
// paragraph separators into line feeds. This box reads its document block by
// block instead: the only change on the way out is that the box's own line
// breaks (the breaks between its blocks) become CR LF for the program, or the
// platform's line break on the clipboard. A non-breaking space, an emoji or a
// pasted U+2028 stays what it is.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <stdexcept>

namespace roz::window {

// The line break written to the clipboard: "\n", or "\r\n" on Windows.
QString PlatformLineBreak();

// A CR LF pair stays; every other CR and every other LF becomes CR LF:
//   NormaliseLineBreaks("a\nb") == "a\r\nb", NormaliseLineBreaks("a\n\rb") == "a\r\n\r\nb"
QString NormaliseLineBreaks(const QString& text);

// Number of characters (code points) in `text`; CR and LF count one each.
qsizetype CharacterCount(const QString& text);

// Raised when a box is given more text than its capacity.
class TTextCapacityError : public std::runtime_error {
public:
    TTextCapacityError() : std::runtime_error("Text exceeds memo capacity") {}
};

class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent);

    // The whole text: lines joined by CR LF, nothing added at the end, no
    // breaks where a long line merely wraps on screen.
    QString Text() const;

    // Replaces the whole text. CR LF pairs (and any other CR or LF) become the
    // box's line breaks; every other character is kept. Throws
    // TTextCapacityError, leaving the box as it was, when the text has more
    // characters than Capacity().
    void SetText(const QString& text);

    // The same as an edit of the box's text rather than a new document: the
    // whole text is replaced in one step of the box's undo history, so that
    // Ctrl+Z brings back the text it held before and Ctrl+Shift+Z this one
    // again (SetText, like Qt's setPlainText and clear, wipes the history).
    // The cursor goes to the start, as after SetText.
    void SetTextAsEdit(const QString& text);

    // The selected text with `lineBreak` between lines; empty without a selection.
    QString SelectedText(const QString& lineBreak) const;

    // Places the selection on the clipboard as plain text with the platform's
    // line breaks; with nothing selected the clipboard keeps what it had.
    void CopySelection();

    // Most characters SetText accepts; 0 means no limit (the default).
    qsizetype Capacity() const { return capacity_; }
    void SetCapacity(qsizetype characters) { capacity_ = characters; }

protected:
    // Copy, cut, drag and the X11 selection all take the selection from here.
    QMimeData* createMimeDataFromSelection() const override;
    // Shift+Enter starts a new line, as Enter does, rather than inserting a
    // line separator inside the paragraph.
    void keyPressEvent(QKeyEvent* event) override;

private:
    qsizetype capacity_ = 0;
};

}  // namespace roz::window
