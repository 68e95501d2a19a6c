/*
 * Finds each run of more than 96 non-space characters and rebuilds the text around it, copying
 * what lies between such runs unchanged.
 */
#include "desktop/controls/ReasonLabel.h"

#include <QChar>
#include <QLabel>
#include <QRegularExpression>

namespace orv {

namespace {

// The longest word shown whole, and how much of a longer one's start is kept.
constexpr qsizetype kLongestWordShown = 96;
constexpr qsizetype kWordHeadShown = 32;

} // namespace

QString elideLongWords(const QString& text)
{
    static const QRegularExpression longWord(QStringLiteral("\\S{%1,}").arg(kLongestWordShown + 1));
    QString shown;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : longWord.globalMatch(text)) {
        const QString word = m.captured();
        shown += text.mid(from, m.capturedStart() - from);
        // Head, ellipsis and tail make exactly kLongestWordShown characters: a word of 200 keeps
        // its first 32 and last 63, and 32 + 1 + 63 = 96.
        shown += word.left(kWordHeadShown) + QChar(0x2026) + word.right(kLongestWordShown - kWordHeadShown - 1);
        from = m.capturedEnd();
    }
    return shown + text.mid(from);
}

void showReason(QLabel* label, const QString& text)
{
    label->setWordWrap(true);
    const QString shown = elideLongWords(text);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace orv
