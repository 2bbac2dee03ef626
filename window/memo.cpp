#include "window/memo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace roz::window {

QString PlatformLineBreak() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString NormaliseLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += u"\r\n";
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

qsizetype CharacterCount(const QString& text) {
    // A surrogate pair is one character: count every code unit but the low halves
    // that follow a high half.
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) --count;
    }
    return count;
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString TMemo::Text() const {
    // A block's text is the document's own text, without the conversions of
    // toPlainText(); only the breaks between blocks are written here.
    QString out;
    const QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) out += u"\r\n";
        out += block.text();
    }
    return out;
}

void TMemo::SetText(const QString& text) {
    if (capacity_ > 0 && CharacterCount(text) > capacity_) throw TTextCapacityError();
    // The document splits at CR LF, CR and LF (and at U+2029, which a box never
    // hands out) and keeps every other character as it is.
    setPlainText(text);
}

void TMemo::SetTextAsEdit(const QString& text) {
    if (capacity_ > 0 && CharacterCount(text) > capacity_) throw TTextCapacityError();
    // insertText splits lines as setPlainText does (setPlainText inserts its
    // text through a cursor too); inside one edit block the removal and the
    // insertion are one undo step.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(QTextCursor(document()));
}

QString TMemo::SelectedText(const QString& lineBreak) const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return {};
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString out;
    const QTextDocument* doc = document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const int blockStart = block.position();
        if (blockStart > start) out += lineBreak;
        const QString text = block.text();
        const int from = std::max(start - blockStart, 0);
        const int to = std::min(end - blockStart, static_cast<int>(text.size()));
        if (to > from) out += QStringView(text).mid(from, to - from);
    }
    return out;
}

void TMemo::CopySelection() {
    if (!textCursor().hasSelection()) return;
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    mime->setText(SelectedText(PlatformLineBreak()));
    return mime;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly() && event->matches(QKeySequence::InsertLineSeparator)) {
        QTextCursor cursor = textCursor();
        cursor.insertBlock();
        setTextCursor(cursor);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace roz::window
