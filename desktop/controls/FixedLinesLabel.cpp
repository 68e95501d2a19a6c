/*
 * Wraps a label's plain text to its present width and paints no more than a set number of lines,
 * at a height that follows from the font and not from the text. One wrapping routine serves both
 * the painted lines and the test for text left out, so the two agree. Nothing is cached: painting
 * and tool tip checks wrap the text again, while the height is set at construction and after a
 * font change.
 */
#include "desktop/controls/FixedLinesLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

namespace orv {

FixedLinesLabel::FixedLinesLabel(int lines, QWidget* parent) : QLabel(parent), lines_(qMax(1, lines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fixHeight();
}

void FixedLinesLabel::fixHeight()
{
    const QMargins margins = contentsMargins();
    setFixedHeight(lines_ * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin());
}

// Stops at limit + 1 lines, as one line too many already proves that the text does not fit: with
// limit 2, a long text gives 3 lines and the rest is never laid out.
QStringList FixedLinesLabel::wrapped(int width, int limit) const
{
    QStringList lines;
    QString text = this->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (lines.size() > limit) {
            break;
        }
        // An empty paragraph still takes up a line. Without a usable width there is nothing to
        // wrap to, so the paragraph stays whole.
        if (paragraph.isEmpty() || width <= 0) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font());
        QTextOption option;
        // A path longer than the width breaks where it must.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && lines.size() <= limit;
             line = layout.createLine()) {
            line.setLineWidth(width);
            // The blank at which a line broke still belongs to that line; trimming drops it.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

QStringList FixedLinesLabel::shownLines() const
{
    const int width = contentsRect().width() - 2 * margin();
    QStringList lines = wrapped(width, lines_);
    // Past this check there are lines_ + 1 entries, so index lines_ is valid below, and the
    // constructor's minimum of 1 keeps lines_ - 1 valid.
    if (lines.size() <= lines_) {
        return lines;
    }
    // The last line runs on into what is not shown, and says so with its "…".
    const QString last = lines[lines_ - 1] + QLatin1Char(' ') + lines[lines_];
    lines = lines.mid(0, lines_);
    lines.back() = fontMetrics().elidedText(last, Qt::ElideRight, qMax(0, width));
    return lines;
}

bool FixedLinesLabel::cutShort() const
{
    return wrapped(contentsRect().width() - 2 * margin(), lines_).size() > lines_;
}

QSize FixedLinesLabel::sizeHint() const
{
    // The text is not consulted, so a longer one never asks the layout for more width.
    return {fontMetrics().averageCharWidth() * 60, height()};
}

QSize FixedLinesLabel::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 10, height()};
}

void FixedLinesLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int lineHeight = fontMetrics().lineSpacing();
    int top = area.top();
    for (const QString& line : shownLines()) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), lineHeight),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, palette(), isEnabled(), line,
                              foregroundRole());
        top += lineHeight;
    }
}

void FixedLinesLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The height is fixed in pixels, so a larger font would otherwise have its lower lines cut
        // off.
        fixHeight();
    }
}

bool FixedLinesLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && cutShort()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

} // namespace orv
